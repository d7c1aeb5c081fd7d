#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "app/engine/uMemoryFill.h"
#include "platform/uOsMemory.h"

namespace {

constexpr std::uint8_t Outside = 0x5A;
constexpr std::size_t Margin = 64;

struct TFillCase {
  std::size_t Size;
  std::size_t Offset;  // from a 2 MiB boundary: the start's alignment
};

// A transfer buffer of Outside bytes with room for the case's range and a
// margin on each side; Check tests every byte of the range and the margins.
class TFillArea {
 public:
  explicit TFillArea(const TFillCase& ACase) : Case(ACase), Buffer(Margin + ACase.Offset + ACase.Size + Margin) {
    if (Bytes()) std::memset(Bytes(), Outside, Buffer.Size());
  }
  std::uint8_t* Bytes() const { return static_cast<std::uint8_t*>(Buffer.Data()); }
  std::uint8_t* Start() const { return Bytes() + Margin + Case.Offset; }

  void Check(std::uint8_t Value) const {
    std::uint8_t* End = Start() + Case.Size;
    EXPECT_TRUE(std::all_of(Bytes(), Start(), [](std::uint8_t Byte) { return Byte == Outside; }));
    const std::uint8_t* Wrong = std::find_if(Start(), End, [Value](std::uint8_t Byte) { return Byte != Value; });
    EXPECT_EQ(Wrong, End) << "byte " << (Wrong - Start()) << " is " << int(*Wrong) << ", not " << int(Value);
    EXPECT_TRUE(std::all_of(End, Bytes() + Buffer.Size(), [](std::uint8_t Byte) { return Byte == Outside; }));
  }

 private:
  TFillCase Case;
  os::TTransferBuffer Buffer;
};

void CheckFill(const TFillCase& Case, std::uint8_t Value) {
  TFillArea Area(Case);
  ASSERT_NE(Area.Bytes(), nullptr);
  FillMemory(Area.Start(), Case.Size, Value);
  Area.Check(Value);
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

struct TBlocksCase {
  TFillCase Area;
  std::int64_t First, End;
};

// After blocks First .. End - 1 the range holds the last block's number mod
// 256 throughout: a byte that one of the fills skipped keeps the number of
// an earlier block (or Outside), since consecutive numbers differ.
void CheckBlocks(const TBlocksCase& Case) {
  SCOPED_TRACE(testing::Message() << "size " << Case.Area.Size << " offset " << Case.Area.Offset << " blocks "
                                  << Case.First << " to " << Case.End);
  TFillArea Area(Case.Area);
  ASSERT_NE(Area.Bytes(), nullptr);
  FillMemoryBlocks(Area.Start(), Case.Area.Size, Case.First, Case.End);
  Area.Check(std::uint8_t(Case.End - 1));
}

// Sizes on both sides of each change of method (a few bytes, four vectors of
// 64 bytes, 32 KiB), whole and odd, at aligned and unaligned starts; block
// numbers that wrap past 255 and that pass 32 bits.
TEST(FillMemoryBlocks, LeavesEveryByteOfTheRangeAtTheLastBlocksNumber) {
  const TBlocksCase Cases[] = {
      {{1, 0}, 0, 2},          {{7, 5}, 254, 258},
      {{127, 0}, 1, 3},        {{255, 1}, 0, 3},
      {{256, 0}, 0, 3},        {{256, 13}, 255, 257},
      {{257, 0}, 10, 12},      {{300, 63}, 0, 4},
      {{4096, 0}, 0, 300},     {{4097, 3}, 1000, 1003},
      {{5000, 32}, 7, 9},      {{32768, 0}, 0, 2},
      {{32767, 1}, 0, 3},      {{32769, 0}, 511, 513},
      {{65536 + 9, 40}, 0, 2}, {{4096, 0}, (std::int64_t(1) << 40) + 5, (std::int64_t(1) << 40) + 7},
  };
  for (const TBlocksCase& Case : Cases) CheckBlocks(Case);
}

TEST(FillMemoryBlocks, StreamingBlocksLeaveTheLastNumber) {
  CheckBlocks({{StreamingFillThreshold() + 4097, 17}, 3, 5});
}

TEST(FillMemoryBlocks, NoBlocksLeaveTheBufferAlone) {
  for (std::size_t Size : {std::size_t(100), std::size_t(4096)}) {
    TFillArea Area({Size, 0});
    ASSERT_NE(Area.Bytes(), nullptr);
    FillMemoryBlocks(Area.Start(), Size, 9, 9);
    Area.Check(Outside);
  }
}

}  // namespace
