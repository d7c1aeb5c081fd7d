#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/uOsMemory.h"

namespace {

TEST(TransferBuffer, IsAlignedToAHugePageAndWritable) {
  os::TTransferBuffer Buffer(3 * 4096 + 1);
  ASSERT_NE(Buffer.Data(), nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(Buffer.Data()) % os::TransferBufferAlignment, 0u);
  EXPECT_EQ(Buffer.Size(), 3 * 4096 + 1u);
  std::memset(Buffer.Data(), 1, Buffer.Size());
  os::TTransferBuffer Moved(std::move(Buffer));
  EXPECT_EQ(Buffer.Data(), nullptr);
  EXPECT_EQ(static_cast<std::uint8_t*>(Moved.Data())[3 * 4096], 1);
}

// More than the address space holds: no buffer, and the call that refused is named.
TEST(TransferBuffer, AFailedAllocationSaysWhy) {
  const os::TTransferBuffer Buffer(std::size_t(1) << 62);
  EXPECT_EQ(Buffer.Data(), nullptr);
  EXPECT_EQ(Buffer.Size(), 0u);
  EXPECT_FALSE(Buffer.Status());
  EXPECT_EQ(Buffer.Status().Error(), ENOMEM);
  EXPECT_STREQ(Buffer.Status().Call(), "mmap");
}

}  // namespace
