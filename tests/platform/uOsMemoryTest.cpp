#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "FileContent.h"
#include "TestSupport.h"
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

// The caches as sysfs lists them, in the order of its folders, which is not the
// levels'; an instruction cache, a folder of another kind and an entry without
// a size are left out.
TEST(DataCaches, LevelsInOrderWithoutInstructionCaches) {
  const TTempFolder Folder;
  const std::vector<std::vector<std::string>> Entries = {
      {"index3", "3", "Unified", "32768K"}, {"index0", "1", "Data", "48K"}, {"index1", "1", "Instruction", "32K"},
      {"index2", "2", "Unified", "2048K"},  {"index4", "4", "Unified", ""}, {"power", "5", "Unified", "1M"}};
  for (const std::vector<std::string>& Entry : Entries) {
    std::filesystem::create_directory(Folder / Entry[0]);
    WriteFileBytes(Folder / (Entry[0] + "/level"), Entry[1] + "\n");
    WriteFileBytes(Folder / (Entry[0] + "/type"), Entry[2] + "\n");
    WriteFileBytes(Folder / (Entry[0] + "/size"), Entry[3] + "\n");
  }
  const std::vector<os::TCacheLevel> Expected = {{1, 48 << 10}, {2, 2 << 20}, {3, 32 << 20}};
  EXPECT_EQ(os::DataCaches(Folder.Path), Expected);
  EXPECT_TRUE(os::DataCaches(Folder / "missing").empty());
}

}  // namespace
