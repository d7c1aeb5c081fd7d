/*
 * Drives the io_uring wrapper through its cycle: RingAvailable decides whether a test runs, Init
 * sizes the queue, RegisterBuffer and RegisterFile can register the buffer and handle, QueueRead
 * and QueueWrite stage tagged requests, Submit hands them to the kernel and Reap collects
 * completions. ReapAll repeats the reaping until every submitted request is accounted for. A
 * completion's Result is a byte count or a negated errno, and FailRingSetupForTest injects a setup
 * error that stays in force until it is called with 0.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "FileContent.h"
#include "TestSupport.h"
#include "platform/uOsError.h"
#include "platform/uOsFile.h"
#include "platform/uOsMemory.h"
#include "platform/uOsRing.h"

namespace {

// Every transfer is one block of this size, so each offset and length used below is a multiple of
// it.
constexpr std::uint32_t BlockSize = 4096;

// A ring on this machine, or the test is skipped with the reason.
#define REQUIRE_RING()                                                                        \
  do {                                                                                        \
    const os::TOsStatus Available = os::RingAvailable();                                      \
    if (!Available) GTEST_SKIP() << "no io_uring here: " << os::ErrorText(Available.Error()); \
  } while (false)

// Waits out every request in flight; the completions by tag.
std::vector<os::TRingCompletion> ReapAll(os::TRing& Ring, int InFlight) {
  // Batch takes at most 4 completions per call, so a Depth 32 batch needs at least eight calls; a
  // failed Reap is recorded and ends the loop, returning what was collected so far.
  std::vector<os::TRingCompletion> Done;
  os::TRingCompletion Batch[4];
  while (InFlight > 0) {
    const os::TOsResult<int> Taken = Ring.Reap(Batch, 4, true);
    EXPECT_TRUE(Taken) << os::ErrorText(Taken.Error());
    if (!Taken) break;
    Done.insert(Done.end(), Batch, Batch + Taken.Value());
    InFlight -= Taken.Value();
  }
  return Done;
}

// Depth is the queue size given to Init; FixedBuffer and FixedFile register the transfer buffer
// and the handle before any request is queued.
struct TRingCase {
  unsigned Depth;
  bool FixedBuffer;
  bool FixedFile;
};

class RingTransfers : public testing::TestWithParam<TRingCase> {};

// Blocks written in reverse order land at their offsets, and read back whole,
// with each completion carrying its own tag.
TEST_P(RingTransfers, WritesAndReadsLandAtTheirOffsets) {
  REQUIRE_RING();
  const TRingCase Case = GetParam();
  // With Depth 8, Count is 17, submitted as 8, 8 and 1, so the last batch is smaller than the
  // queue.
  const int Count = int(Case.Depth) * 2 + 1;  // more than one submission's worth
  TTempFolder Folder;
  const std::string Name = Folder / "ring.bin";
  const os::TOsResult<int> Handle = os::OpenFile(Name, os::faReadWrite, true, os::FILE_FLAG_NO_BUFFERING);
  ASSERT_TRUE(Handle) << os::ErrorText(Handle.Error());
  os::TTransferBuffer Buffer(std::size_t(Count) * BlockSize);
  ASSERT_NE(Buffer.Data(), nullptr);
  auto* Bytes = static_cast<std::uint8_t*>(Buffer.Data());
  std::string Expected;
  // Block i is filled with the letter 'a' + i % 26, so a block that lands at the wrong offset
  // shows up in the comparison.
  for (int i = 0; i < Count; ++i) {
    std::memset(Bytes + std::size_t(i) * BlockSize, 'a' + i % 26, BlockSize);
    Expected.append(BlockSize, char('a' + i % 26));
  }

  os::TRing Ring;
  ASSERT_TRUE(Ring.Init(Case.Depth));
  if (Case.FixedBuffer) {
    ASSERT_TRUE(Ring.RegisterBuffer(Buffer.Data(), Buffer.Size()));
  }
  if (Case.FixedFile) {
    ASSERT_TRUE(Ring.RegisterFile(Handle.Value()));
  }
  auto Run = [&](bool Write) {
    std::set<std::uint64_t> Tags;
    // Next counts down from Count - 1, so blocks are queued in reverse; each pass queues at most
    // Depth requests, submits them and reaps exactly that many before queueing more, so the queue
    // never overflows.
    for (int Next = Count - 1; Next >= 0;) {
      int Queued = 0;
      for (; Next >= 0 && Queued < int(Case.Depth); --Next, ++Queued) {
        std::uint8_t* Slice = Bytes + std::size_t(Next) * BlockSize;
        const std::int64_t Offset = std::int64_t(Next) * BlockSize;
        const std::uint64_t Tag = 1000 + std::uint64_t(Next);
        ASSERT_TRUE(Write ? Ring.QueueWrite(Handle.Value(), Slice, BlockSize, Offset, Tag)
                          : Ring.QueueRead(Handle.Value(), Slice, BlockSize, Offset, Tag));
      }
      const os::TOsResult<int> Submitted = Ring.Submit();
      ASSERT_TRUE(Submitted);
      ASSERT_EQ(Submitted.Value(), Queued);
      // Each completion must report a whole block, and its tag, 1000 plus the block number, must
      // not repeat.
      for (const os::TRingCompletion& Done : ReapAll(Ring, Queued)) {
        EXPECT_EQ(Done.Result, std::int32_t(BlockSize)) << os::ErrorText(-Done.Result);
        EXPECT_TRUE(Tags.insert(Done.Tag).second) << "tag " << Done.Tag << " twice";
      }
    }
    // Count distinct tags, all drawn from 1000 to 1000 + Count - 1, means every block completed
    // exactly once.
    EXPECT_EQ(Tags.size(), std::size_t(Count));
    EXPECT_EQ(*Tags.begin(), 1000u);
  };
  Run(true);
  EXPECT_EQ(ReadFileBytes(Name), Expected);
  // The buffer is zeroed first so the final comparison sees what the reads brought in, not what
  // the writes left behind.
  std::memset(Bytes, 0, Buffer.Size());
  Run(false);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Bytes), Expected.size()), Expected);
  EXPECT_TRUE(os::CloseFile(Handle.Value()));
}

// Depth 1 submits one request at a time; the last two rows add the registered buffer, with and
// without the registered file.
INSTANTIATE_TEST_SUITE_P(Depths, RingTransfers,
                         testing::Values(TRingCase{1, false, false}, TRingCase{8, false, false},
                                         TRingCase{32, true, true}, TRingCase{8, true, false}));

// A full queue refuses more, the end of the file reads as 0 bytes, a bad
// handle completes with its error, and nothing ready is no completion.
TEST(Ring, QueueLimitEndOfFileAndErrors) {
  REQUIRE_RING();
  TTempFolder Folder;
  const std::string Name = Folder / "short.bin";
  WriteFileBytes(Name, "0123456789");
  const os::TOsResult<int> Handle = os::OpenFile(Name, os::faRead, false, 0);
  ASSERT_TRUE(Handle);
  os::TRing Ring;
  // A depth of 2 lets the third QueueRead show that a full queue is refused.
  ASSERT_TRUE(Ring.Init(2));
  char Data[2][16] = {};
  os::TRingCompletion Done[4];
  // Before anything is queued, a non-blocking Reap succeeds with 0 completions.
  const os::TOsResult<int> None = Ring.Reap(Done, 4, false);
  ASSERT_TRUE(None);
  EXPECT_EQ(None.Value(), 0);

  // The file holds 10 bytes: reading 16 from offset 4 returns the 6 bytes "456789", and reading
  // from offset 10 returns 0.
  ASSERT_TRUE(Ring.QueueRead(Handle.Value(), Data[0], 16, 4, 1));
  ASSERT_TRUE(Ring.QueueRead(Handle.Value(), Data[1], 16, 10, 2));
  EXPECT_FALSE(Ring.QueueRead(Handle.Value(), Data[1], 16, 0, 3)) << "the queue holds two";
  const os::TOsResult<int> Submitted = Ring.Submit(true);
  ASSERT_TRUE(Submitted);
  EXPECT_EQ(Submitted.Value(), 2);
  for (const os::TRingCompletion& Completion : ReapAll(Ring, 2)) {
    if (Completion.Tag == 1) {
      EXPECT_EQ(Completion.Result, 6) << "a short read at the end";
      EXPECT_EQ(std::string(Data[0], 6), "456789");
    } else {
      EXPECT_EQ(Completion.Tag, 2u);
      EXPECT_EQ(Completion.Result, 0) << "at the end of the file";
    }
  }
  // The handle was opened with faRead, so the queue accepts the write and the error only arrives
  // at completion, as -EBADF.
  ASSERT_TRUE(Ring.QueueWrite(Handle.Value(), Data[0], 4, 0, 7));
  ASSERT_TRUE(Ring.Submit(true));
  const std::vector<os::TRingCompletion> Refused = ReapAll(Ring, 1);
  ASSERT_EQ(Refused.size(), 1u);
  EXPECT_EQ(Refused[0].Tag, 7u);
  EXPECT_EQ(Refused[0].Result, -EBADF) << "a write through a read-only handle";
  EXPECT_TRUE(os::CloseFile(Handle.Value()));
}

// An injected setup failure is what RingAvailable and Init report, until it is lifted.
TEST(Ring, InjectedSetupFailureIsReported) {
  // Each injected error must come back unchanged from RingAvailable, naming io_uring_setup, and
  // Init must leave the ring unopened.
  for (const int Error : {ENOSYS, EPERM}) {
    os::FailRingSetupForTest(Error);
    const os::TOsStatus Available = os::RingAvailable();
    EXPECT_FALSE(Available);
    EXPECT_EQ(Available.Error(), Error);
    EXPECT_STREQ(Available.Call(), "io_uring_setup");
    os::TRing Ring;
    EXPECT_EQ(Ring.Init(4).Error(), Error);
    EXPECT_FALSE(Ring.Opened());
  }
  // Passing 0 lifts the injection; after that Init and Opened must agree with RingAvailable,
  // whichever way this kernel answers.
  os::FailRingSetupForTest(0);
  os::TRing Ring;
  EXPECT_EQ(bool(os::RingAvailable()), bool(Ring.Init(4)));
  EXPECT_EQ(Ring.Opened(), bool(os::RingAvailable()));
}

TEST(Ring, DisabledSettingIsReadFromTheKernel) {
  const std::string Text = ReadFileBytes("/proc/sys/kernel/io_uring_disabled");
  // An empty read of the sysctl file must match -1; otherwise the number in the file must match.
  EXPECT_EQ(os::RingDisabledSetting(), Text.empty() ? -1 : std::stoi(Text));
}

}  // namespace
