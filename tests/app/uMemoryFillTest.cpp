#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/uMemoryFill.h"
#include "platform/uOsMemory.h"

namespace {

constexpr std::uint8_t Outside = 0x5A;
constexpr std::size_t Margin = 64;

struct TFillCase {
  std::size_t Size;
  std::size_t Offset;  // from a 2 MiB boundary: the start's alignment
};

// Fills Size bytes at Offset inside a buffer of Outside bytes and checks every
// byte of the range and of a margin on each side.
void CheckFill(const TFillCase& Case, std::uint8_t Value) {
  const std::size_t Total = Margin + Case.Offset + Case.Size + Margin;
  os::TTransferBuffer Buffer(Total);
  ASSERT_NE(Buffer.Data(), nullptr);
  auto* Bytes = static_cast<std::uint8_t*>(Buffer.Data());
  std::memset(Bytes, Outside, Total);
  std::uint8_t* Start = Bytes + Margin + Case.Offset;
  FillMemory(Start, Case.Size, Value);
  EXPECT_TRUE(std::all_of(Bytes, Start, [](std::uint8_t Byte) { return Byte == Outside; }));
  EXPECT_TRUE(std::all_of(Start, Start + Case.Size, [Value](std::uint8_t Byte) { return Byte == Value; }));
  EXPECT_TRUE(std::all_of(Start + Case.Size, Bytes + Total, [](std::uint8_t Byte) { return Byte == Outside; }));
}

TEST(FillMemory, SetsExactlyTheRangeForEverySizeAndAlignment) {
  const TFillCase Cases[] = {{0, 0}, {1, 0}, {1, 63}, {31, 1}, {64, 0}, {4097, 0}, {4097, 3}, {4097, 33}};
  for (const TFillCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << "size " << Case.Size << " offset " << Case.Offset);
    CheckFill(Case, 0xA7);
  }
}

// Beyond the threshold the streaming path with its unaligned head and tail.
TEST(FillMemory, StreamingFillSetsExactlyTheRange) { CheckFill({StreamingFillThreshold() + 4097, 17}, 0x00); }

}  // namespace
