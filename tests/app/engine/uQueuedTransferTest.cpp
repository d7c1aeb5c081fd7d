/*
 * Tests RunQueued, which moves a plan's blocks through io_uring on an open file. The cases cover
 * reads and writes, sequential and random, at several queue depths and job counts. Each test
 * checks the file's bytes, the block and partial-byte counts, the latency records and the gauge
 * positions, and some also cover a full device, a file truncated mid-read, pause, abort, and the
 * reason given when no ring can be set up. The fixture skips when io_uring is unavailable and
 * starts its process in SetUp. MakePlan builds a plan and Run opens the file, runs the plan and
 * closes the file. TGaugeView's OnProgress lets a test act at each gauge update.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "FileContent.h"
#include "TestSupport.h"
#include "app/engine/uProcess.h"
#include "app/engine/uQueuedTransfer.h"
#include "framework/messages/uMsg.h"
#include "framework/shell/uLongOperation.h"
#include "platform/uOsError.h"
#include "platform/uOsFile.h"
#include "platform/uOsRing.h"

namespace {

// Answers yes to every question and records each gauge position, then runs OnProgress so a test
// can pause, abort or change the file at that moment.
class TGaugeView : public TBenchmarkView {
 public:
  void SetGaugeMax(std::int64_t) override {}
  void SetGaugePosition(std::int64_t Position) override {
    Positions.push_back(Position);
    if (OnProgress) OnProgress();
  }
  void TestFileUsed(const TTestFile&) override {}
  bool ConfirmOverwrite(const std::string&) override { return true; }
  bool ConfirmLowSpace(const std::string&, std::int64_t, std::int64_t) override { return true; }

  std::vector<std::int64_t> Positions;
  std::function<void()> OnProgress;
};

// A block whose bytes differ from those of its neighbours' places in the file.
std::string BlockData(std::int64_t Size) {
  std::string Block(std::size_t(Size), '\0');
  // The addition comes after i * 7 % 53, so bytes run over 53 letters from 'A': i = 0 gives 'A', 1
  // gives 'H', 8 gives 56 % 53 = 3, so 'D'.
  for (std::size_t i = 0; i < Block.size(); ++i) Block[i] = char('A' + i * 7 % 53);
  return Block;
}

// Appends whole copies until there are at least Bytes, then cuts to exactly Bytes. A 4096-byte
// block and 10000 bytes give two copies and 1808 bytes of a third.
std::string Repeated(const std::string& Block, std::int64_t Bytes) {
  std::string Result;
  while (std::int64_t(Result.size()) < Bytes) Result += Block;
  Result.resize(std::size_t(Bytes));
  return Result;
}

// One queued transfer on a file of its own, with the process, the view and
// the answers a run needs.
class QueuedTransfer : public testing::Test {
 protected:
  void SetUp() override {
    const os::TOsStatus Available = os::RingAvailable();
    if (!Available) GTEST_SKIP() << "no io_uring here: " << os::ErrorText(Available.Error());
    // Started here so that every run sees a running operation; a test that pauses does so after
    // this.
    Process.Start();
  }
  void TearDown() override { Process.Finish(); }

  TBenchmarkPlan MakePlan(TBenchmarkTest Kind, std::int64_t BufferSize, std::int64_t Blocks, int Depth, int Jobs) {
    TBenchmarkPlan Plan;
    Plan.Test = Kind;
    Plan.FileName = Name;
    Plan.BufferSize = BufferSize;
    Plan.BlockCount = Blocks;
    // A whole number of blocks, for example 4096 × 97 = 397312 bytes.
    Plan.FileSize = BufferSize * Blocks;
    Plan.OpenFlags = os::FILE_FLAG_NO_PREFIX;
    Plan.Measure.QueueDepth = Depth;
    Plan.Measure.Jobs = Jobs;
    return Plan;
  }

  // Opens read-write for a write and read-only for a read. If the open fails, the expectation
  // records it and an empty outcome is returned.
  TQueuedOutcome Run(const TBenchmarkPlan& Plan) {
    const bool Write = Plan.Test == TBenchmarkTest::Write;
    const os::TOsResult<int> Handle =
        os::OpenFile(Plan.FileName, Write ? os::faReadWrite : os::faRead, false, Plan.OpenFlags);
    EXPECT_TRUE(Handle) << os::ErrorText(Handle.Error());
    if (!Handle) return {};
    // The single block handed to RunQueued is the same BlockData the tests compare the file
    // against.
    const std::string Data = BlockData(Plan.BufferSize);
    TQueuedOutcome Outcome = RunQueued(Process, Plan, Handle.Value(),
                                       reinterpret_cast<const std::uint8_t*>(Data.data()), View, Latency, Series);
    EXPECT_TRUE(os::CloseFile(Handle.Value()));
    return Outcome;
  }

  TTempFolder Folder;
  std::string Name = Folder / "queued.bin";
  // Held for the whole test; its Requests are expected to stay empty on a successful run.
  TScriptedAnswers Answers;
  TProcess Process;
  TGaugeView View;
  TLatencyHistogram Latency;
  std::vector<TBenchmarkResult::TSeriesPoint> Series;
};

struct TTransferCase {
  TBenchmarkTest Test;
  bool Random;
  bool DirectRandom;
  bool Unbuffered;
  int Depth;
  int Jobs;
  std::int64_t BufferSize;
};

class QueuedTransfers : public QueuedTransfer, public testing::WithParamInterface<TTransferCase> {};

// Every block moves whole and counts once; written files hold exactly the
// blocks at their places (random whole-block writes only at block boundaries),
// and each block's latency is recorded.
TEST_P(QueuedTransfers, MoveEveryBlockToItsPlace) {
  const TTransferCase Case = GetParam();
  const std::int64_t Blocks = 97;  // shares of unequal length for 3 jobs
  TBenchmarkPlan Plan = MakePlan(Case.Test, Case.BufferSize, Blocks, Case.Depth, Case.Jobs);
  Plan.Random = Case.Random;
  Plan.Measure.DirectRandom = Case.DirectRandom;
  // Adds the no-buffering flag on top of the prefix flag set by MakePlan.
  if (Case.Unbuffered) Plan.OpenFlags |= os::FILE_FLAG_NO_BUFFERING;
  const std::string Block = BlockData(Case.BufferSize);
  const bool Write = Case.Test == TBenchmarkTest::Write;
  // A read's file is there in full; a random write's has its full length.
  if (!Write)
    WriteFileBytes(Name, Repeated(Block, Plan.FileSize));
  else
    WriteFileBytes(Name, Case.Random ? std::string(std::size_t(Plan.FileSize), '\0') : std::string());

  const TQueuedOutcome Outcome = Run(Plan);
  EXPECT_EQ(Outcome.Outcome, TRunOutcome::Done) << Outcome.ErrorText;
  EXPECT_EQ(Outcome.Blocks, Blocks);
  EXPECT_EQ(Outcome.PartialBytes, 0);
  EXPECT_EQ(Latency.Count(), Blocks);
  // The last gauge position is the block count, not a byte count.
  EXPECT_EQ(View.Positions.back(), Blocks);
  EXPECT_TRUE(Answers.Requests.empty());
  const std::string Content = ReadFileBytes(Name);
  ASSERT_EQ(std::int64_t(Content.size()), Plan.FileSize);
  // Only sequential writes must reproduce the pattern byte for byte; other random writes are
  // checked for length alone.
  if (Write && !Case.Random) {
    EXPECT_TRUE(Content == Repeated(Block, Plan.FileSize)) << "the written file differs";
  }
  // Each block-sized slice must be either a whole block or still zero, since a random write that
  // straddled a boundary would mix the two. Zero slices are allowed, so the only count required is
  // at least one whole block.
  if (Write && Case.DirectRandom) {
    const std::string Empty(std::size_t(Case.BufferSize), '\0');
    int Written = 0;
    for (std::int64_t At = 0; At < Plan.FileSize; At += Case.BufferSize) {
      const std::string Part = Content.substr(std::size_t(At), std::size_t(Case.BufferSize));
      EXPECT_TRUE(Part == Block || Part == Empty) << "a block written across a boundary at " << At;
      Written += Part == Block;
    }
    EXPECT_GT(Written, 0);
  }
}

// Fields run Test, Random, DirectRandom, Unbuffered, Depth, Jobs, BufferSize. The 6000-byte
// buffers, not a multiple of 4096, appear only in buffered cases.
INSTANTIATE_TEST_SUITE_P(DepthsAndJobs, QueuedTransfers,
                         testing::Values(TTransferCase{TBenchmarkTest::Write, false, false, false, 1, 1, 4096},
                                         TTransferCase{TBenchmarkTest::Write, false, false, true, 8, 1, 4096},
                                         TTransferCase{TBenchmarkTest::Write, false, false, false, 32, 3, 6000},
                                         TTransferCase{TBenchmarkTest::Write, true, true, true, 8, 3, 4096},
                                         TTransferCase{TBenchmarkTest::Write, true, false, false, 32, 1, 4096},
                                         TTransferCase{TBenchmarkTest::Read, false, false, true, 1, 1, 8192},
                                         TTransferCase{TBenchmarkTest::Read, false, false, false, 8, 3, 6000},
                                         TTransferCase{TBenchmarkTest::Read, true, true, false, 32, 3, 4096},
                                         TTransferCase{TBenchmarkTest::Read, true, false, false, 32, 1, 4096}));

TEST_F(QueuedTransfer, LatencyIsLeftOutWhenNotRecorded) {
  TBenchmarkPlan Plan = MakePlan(TBenchmarkTest::Write, 4096, 16, 8, 2);
  // With recording off, blocks still move and count, but the histogram stays empty.
  Plan.Measure.RecordLatency = false;
  WriteFileBytes(Name, "");
  EXPECT_EQ(Run(Plan).Blocks, 16);
  EXPECT_EQ(Latency.Count(), 0);
}

// A full device ends the run as a failure that counts the bytes that reached
// it, as many as the file system holds.
TEST_F(QueuedTransfer, FullDeviceFailsWithTheBytesThatLanded) {
  // 32 blocks of 64 KiB make 2 MiB, twice the 1 MiB mount, so every pass hits a full device before
  // the end.
  for (const int Jobs : {1, 3}) {
    // Built inside the loop, so each job count gets its own mount object.
    TSmallMount Small("size=1m");
    if (!Small.Mounted) GTEST_SKIP() << "cannot mount a tmpfs here";
    Name = Small.Dir + "/full.bin";
    WriteFileBytes(Name, "");
    const TQueuedOutcome Outcome = Run(MakePlan(TBenchmarkTest::Write, 65536, 32, 8, Jobs));
    EXPECT_EQ(Outcome.Outcome, TRunOutcome::Failed);
    // The text must match ErrorCodeToStr of ENOSPC from pwrite.
    EXPECT_EQ(Outcome.ErrorText, ErrorCodeToStr(os::TOsStatus(os::TOsError{ENOSPC, "pwrite"})));
    struct stat Status {};
    ASSERT_EQ(stat(Name.c_str(), &Status), 0);
    const std::int64_t Moved = Outcome.Blocks * 65536 + Outcome.PartialBytes;
    // st_blocks is in 512-byte units, so the counted bytes must equal the space the file actually
    // holds.
    EXPECT_EQ(Moved, std::int64_t(Status.st_blocks) * 512) << Jobs << " jobs";
    EXPECT_GT(Moved, 0);
    EXPECT_LT(Outcome.Blocks, 32);
    // With one job the landed bytes must be the leading part of the pattern; with three, only
    // their number is checked.
    if (Jobs == 1) {
      EXPECT_TRUE(ReadFileBytes(Name) == Repeated(BlockData(65536), Moved));
    }
  }
}

// The run starts paused, so that the file can change before anything is read.
TEST_F(QueuedTransfer, FileTruncatedDuringAReadFails) {
  const std::int64_t Size = 4096;
  // 16 blocks of 4096 bytes; the truncation below leaves 2.5 blocks, 10240 bytes, hence 2 whole
  // blocks and 2048 partial bytes, shown as '2 KiB'.
  WriteFileBytes(Name, Repeated(BlockData(Size), 16 * Size));
  Process.Pause();
  View.OnProgress = [&] {
    // Only the first gauge update, at position 0, truncates the file and then ends the pause.
    if (View.Positions.size() > 1) return;
    std::filesystem::resize_file(Name, 2 * Size + Size / 2);
    Process.Pause();
  };
  const TQueuedOutcome Outcome = Run(MakePlan(TBenchmarkTest::Read, Size, 16, 8, 1));
  EXPECT_EQ(Outcome.Outcome, TRunOutcome::Failed);
  EXPECT_EQ(Outcome.Blocks, 2);
  EXPECT_EQ(Outcome.PartialBytes, Size / 2);
  EXPECT_EQ(Outcome.ErrorText, "the file ends after '2 KiB' of a block");
  // A first position of 0 shows the truncation came before any block was counted.
  EXPECT_EQ(View.Positions.front(), 0);
}

// While paused the jobs queue nothing; the process's own pause hook still
// hears of the pause and is back in place after the run.
TEST_F(QueuedTransfer, PauseHoldsTheJobsUntilResumed) {
  WriteFileBytes(Name, "");
  std::vector<bool> Calls;
  Process.PauseChanged = [&](bool Paused) { Calls.push_back(Paused); };
  int Pumps = 0;
  // Only the pump hook is set. On the third pump it checks that nothing was written while paused,
  // then ends the pause.
  const TLongOperationHooks Previous = SetLongOperationHooks({nullptr,
                                                              [&] {
                                                                if (++Pumps != 3) return;
                                                                EXPECT_EQ(std::filesystem::file_size(Name), 0u)
                                                                    << "written while paused";
                                                                Process.Pause();
                                                              },
                                                              nullptr});
  Process.Pause();
  const TQueuedOutcome Outcome = Run(MakePlan(TBenchmarkTest::Write, 4096, 64, 8, 3));
  SetLongOperationHooks(Previous);
  EXPECT_EQ(Outcome.Outcome, TRunOutcome::Done) << Outcome.ErrorText;
  EXPECT_EQ(Outcome.Blocks, 64);
  EXPECT_TRUE(ReadFileBytes(Name) == Repeated(BlockData(4096), 64 * 4096));
  EXPECT_GE(Pumps, 3);
  // One entry for the pause and one for the resume, both heard through the test's own hook during
  // the run.
  EXPECT_EQ(Calls, (std::vector<bool>{true, false}));
  ASSERT_TRUE(Process.PauseChanged);
  // Calling the hook directly adds a third entry only if RunQueued put the test's hook back.
  Process.PauseChanged(true);
  EXPECT_EQ(Calls.size(), 3u) << "the previous hook is restored";
}

TEST_F(QueuedTransfer, AbortFromTheGaugeStopsTheRun) {
  WriteFileBytes(Name, "");
  Process.Pause();
  // The abort comes at the first gauge update, while the run is still paused, so no block is
  // queued.
  View.OnProgress = [&] { Process.Abort(); };
  const TQueuedOutcome Outcome = Run(MakePlan(TBenchmarkTest::Write, 4096, 64, 8, 3));
  EXPECT_EQ(Outcome.Outcome, TRunOutcome::Aborted);
  EXPECT_EQ(Outcome.Blocks, 0);
  EXPECT_EQ(std::filesystem::file_size(Name), 0u);
}

// Without a ring the run fails at once with the reason, and nothing moves.
TEST(QueuedTransferUnavailable, NamesTheReason) {
  // One case per setup error. The EPERM text depends on the system's disabled setting, read at run
  // time.
  struct {
    int Error;
    std::string Reason;
  } const Cases[] = {
      {ENOSYS, "This kernel has no io_uring, so requests cannot be queued."},
      {EPERM, os::RingDisabledSetting() > 0
                  ? "io_uring is switched off on this system (kernel.io_uring_disabled = " +
                        std::to_string(os::RingDisabledSetting()) + ")."
                  : "The system refuses io_uring to this program (a container or seccomp policy)."},
      {ENOMEM, "io_uring cannot be set up here: " +
                   ErrorCodeToStr(os::TOsStatus(os::TOsError{ENOMEM, "io_uring_setup"})) + "."},
  };
  TTempFolder Folder;
  const std::string Name = Folder / "none.bin";
  WriteFileBytes(Name, "");
  for (const auto& Case : Cases) {
    // Makes ring setup fail with this error; the call with 0 after the loop clears it.
    os::FailRingSetupForTest(Case.Error);
    EXPECT_EQ(QueuedTransferUnavailable(), Case.Reason);
    TScriptedAnswers Answers;
    TProcess Process;
    Process.Start();
    TGaugeView View;
    TLatencyHistogram Latency;
    std::vector<TBenchmarkResult::TSeriesPoint> Series;
    TBenchmarkPlan Plan;
    Plan.Test = TBenchmarkTest::Write;
    Plan.BufferSize = 4096;
    Plan.BlockCount = 4;
    Plan.FileSize = 4 * 4096;
    const os::TOsResult<int> Handle = os::OpenFile(Name, os::faReadWrite, false, 0);
    ASSERT_TRUE(Handle);
    const std::string Data(4096, 'x');
    const TQueuedOutcome Outcome = RunQueued(Process, Plan, Handle.Value(),
                                             reinterpret_cast<const std::uint8_t*>(Data.data()), View, Latency, Series);
    EXPECT_TRUE(os::CloseFile(Handle.Value()));
    Process.Finish();
    EXPECT_EQ(Outcome.Outcome, TRunOutcome::Failed);
    EXPECT_EQ(Outcome.ErrorText, Case.Reason);
    EXPECT_EQ(Outcome.Blocks, 0);
    // The same reason is also shown once as a message, captured by Answers.
    EXPECT_EQ(Answers.Texts(), std::vector<std::string>{Case.Reason});
  }
  os::FailRingSetupForTest(0);
  // Once the forced failure is cleared, the reason text is empty exactly when a ring is available.
  EXPECT_EQ(QueuedTransferUnavailable().empty(), bool(os::RingAvailable()));
  // No pass wrote to the file.
  EXPECT_EQ(std::filesystem::file_size(Name), 0u);
}

}  // namespace
