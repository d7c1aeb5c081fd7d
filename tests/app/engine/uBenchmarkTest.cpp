/*
 * Exercises the benchmark engine from the settings to the finished result. PlanBenchmark turns the
 * panel's texts and toggles into block counts, sizes, open flags and clamped measure settings; the
 * text helpers turn results into panel lines; RunBenchmark runs the plans on files in a temporary
 * folder. RunTest drives every run through one TProcess and one TRecordingView, which keep their
 * state across the runs of a test, so later runs see what earlier ones left. Tests steer a run
 * from inside by hooking the view's progress call, where they abort, pause or change the file, and
 * they read the message requests recorded by TScriptedAnswers. MeasureTest covers the extras:
 * latency, the byte series, data kinds, verify, passes, queue depth and cold reads.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "EnglishNumbers.h"
#include "FileContent.h"
#include "TestSupport.h"
#include "app/engine/uBenchmark.h"
#include "app/engine/uProcess.h"
#include "app/engine/uQueuedTransfer.h"
#include "app/engine/uRandomBlocks.h"
#include "app/engine/uTestFiles.h"
#include "app/report/uResultText.h"
#include "framework/files/uFile.h"
#include "framework/numbers/uClock.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uOutputFormat.h"
#include "platform/uOsMounts.h"
#include "platform/uOsPageCache.h"

namespace {

namespace fs = std::filesystem;

// Lines holds the panel's lines of the last run that finished, without the details.
class TRecordingView : public TBenchmarkView {
 public:
  // Clearing at the start means a run that never reaches RunFinished leaves Lines empty: a refused
  // overwrite, a bad size or a second start. The tests check exactly that.
  void RunStarted() override { Lines.clear(); }
  // Index 0 is the header line and index 1 the outcome line ("Success:", "Failed:", "Aborted:").
  // Pass, detail and note lines follow, and tests strip the notes with WithoutNotes.
  void RunFinished(const TBenchmarkResult& Result) override { Lines = PanelLines(Result, TDetails::Without); }
  void SetGaugeMax(std::int64_t Max) override { GaugeMax = Max; }
  // The position is stored before OnProgress runs, so the hook sees the block count just reached
  // and can abort, pause or edit the file at a chosen block.
  void SetGaugePosition(std::int64_t Position) override {
    GaugePosition = Position;
    if (OnProgress) OnProgress();
  }
  // Only files the run reports as used land here. The in-use test expects none when another run
  // holds the file.
  void TestFileUsed(const TTestFile& File) override { TestFiles.push_back(File.Path); }
  // Each question is recorded, and the answer is AllowOverwrite, which defaults to false, so a
  // foreign file is refused unless a test agrees.
  bool ConfirmOverwrite(const std::string& FileName) override {
    Questions.push_back(FileName);
    return AllowOverwrite;
  }
  // The same for low free space; the full-disk test answers yes so that the write goes ahead.
  bool ConfirmLowSpace(const std::string& FileName, std::int64_t, std::int64_t) override {
    Questions.push_back(FileName);
    return AllowLowSpace;
  }
  // A finished run and a run stopped by a bad size text both count 2 here.
  void RunStateChanged() override { ++StateChanges; }

  std::vector<std::string> Lines;
  std::vector<std::string> TestFiles;
  std::vector<std::string> Questions;
  // -1 marks a gauge the run never set.
  std::int64_t GaugeMax = -1;
  std::int64_t GaugePosition = -1;
  bool AllowOverwrite = false;
  bool AllowLowSpace = false;
  int StateChanges = 0;
  std::function<void()> OnProgress;
};

// Unit is an index into the size units. The plan cases show 0 for bytes, 1 for KiB, 2 for MiB, 3
// for GiB and 4 for TiB: for example "32" with unit 2 gives 33,554,432 bytes.
TBenchmarkSettings Settings(TBenchmarkTest Test, const std::string& FileName, const std::string& Size, int Unit,
                            const std::string& Buffer) {
  TBenchmarkSettings Result;
  Result.Test = Test;
  Result.FileName = FileName;
  Result.FileSizeText = Size;
  Result.UnitIndex = Unit;
  Result.BufferSizeText = Buffer;
  return Result;
}

struct TPlanCase {
  const char* Name;
  const char* Size;
  int Unit;
  const char* Buffer;
  std::int64_t BlockCount;
  std::int64_t FileSize;
};

class PlanTest : public testing::TestWithParam<TPlanCase> {};

// The size is rounded to the nearest whole number of blocks, with a half block rounding up. 48 KiB
// = 49,152 bytes is 1.5 blocks of 32,768, so 2 blocks; 15 KiB = 15,360 bytes is 0.47 blocks, so 0.
// FileSize is then BlockCount × buffer.
TEST_P(PlanTest, RoundsTheSizeToWholeBlocks) {
  EnglishNumbers Numbers;
  const TPlanCase& Case = GetParam();
  const TBenchmarkPlan Plan = PlanBenchmark(Settings(TBenchmarkTest::Write, "x", Case.Size, Case.Unit, Case.Buffer));
  EXPECT_EQ(Plan.BlockCount, Case.BlockCount);
  EXPECT_EQ(Plan.FileSize, Case.FileSize);
}

// Byte amounts first round to whole bytes with ties to even, then to blocks: "2.5" bytes is 2 and
// "0.5" bytes is 0. An empty buffer text takes 32,768 bytes (1 MiB / 32 blocks). For the largest
// size, 8,589,934,592 blocks of 1 GiB would be 2^63 bytes, one past the int64 range, so the plan
// keeps 8,589,934,591 blocks.
const TPlanCase PlanCases[] = {
    {"Default", "32", 2, "32768", 1024, 33554432},
    {"RoundsDown", "33", 1, "32768", 1, 32768},
    {"RoundsUp", "48", 1, "32768", 2, 65536},
    {"BelowHalfABlockIsNothing", "15", 1, "32768", 0, 0},
    {"Zero", "0", 2, "32768", 0, 0},
    {"EmptyBufferTakesTheDefault", "1", 2, "", 32, 1048576},
    {"GroupedDigits", "1,024", 0, "1,024", 1, 1024},
    {"TiB", "4", 4, "1073741824", 4096, 4398046511104},
    {"FractionOfAGiB", "1.5", 3, "32768", 49152, 1610612736},
    {"FractionRoundedToBlocks", "1.5", 1, "1000", 2, 2000},
    // 1.5 bytes are 2 whole bytes, which are half a block of 4 and round up to it.
    {"WholeBytesThenWholeBlocks", "1.5", 0, "4", 1, 4},
    {"LargestSizeStaysInRange", "9223372036854775807", 0, "1073741824", 8589934591, 9223372035781033984},
    // A fraction of a byte rounds as the integer readers do: ties to even.
    {"HalfAByteIsNothing", "0.5", 0, "1", 0, 0},
    {"HalfBytesToEven", "2.5", 0, "1", 2, 2},
    {"AverageToEven", "Avg(1;2;3;4)", 0, "1", 2, 2},
    {"HalfOfAKiBIsExact", "0.5", 1, "1", 512, 512},
    {"BufferToEven", "6", 0, "2.5", 3, 6},
};

// Each instance is named by Case.Name, so the names must stay valid test identifiers (letters,
// digits, underscores).
INSTANTIATE_TEST_SUITE_P(Sizes, PlanTest, testing::ValuesIn(PlanCases),
                         [](const testing::TestParamInfo<TPlanCase>& Info) { return std::string(Info.param.Name); });

// Each text throws: no number, a zero buffer, a buffer one byte over 1 GiB, a negative size,
// 8,388,608 TiB (2^63 bytes), and numbers written with a unit such as "1k", "5 MiB" or "4k".
TEST(PlanErrors, BadTextsRaiseTheConversionError) {
  EnglishNumbers Numbers;
  for (const auto& [Size, Unit, Buffer] :
       std::vector<std::tuple<std::string, int, std::string>>{{"abc", 2, "32768"},
                                                              {"32", 2, "0"},
                                                              {"32", 2, "1073741825"},
                                                              {"-1", 2, "32768"},
                                                              {"8388608", 4, "32768"},
                                                              {"1k", 2, "32768"},
                                                              {"5 MiB", 2, "32768"},
                                                              {"32", 2, "4k"}})
    EXPECT_THROW(PlanBenchmark(Settings(TBenchmarkTest::Write, "x", Size, Unit, Buffer)), EConvertError)
        << Size << " " << Buffer;
}

// The flag values are compared whole. The memory test opens no file and gets 0, and a read with
// WriteThrough gets the same value as a plain sequential write, so that toggle leaves reads alone.
TEST(PlanFlags, FollowTheToggles) {
  struct TCase {
    TBenchmarkTest Test;
    bool Random, ThroughCache, WriteThrough;
    std::uint32_t Flags;
  };
  for (const TCase& Case : {TCase{TBenchmarkTest::Write, false, false, false, 0x28000118},
                            TCase{TBenchmarkTest::Write, false, true, false, 0x08000118},
                            TCase{TBenchmarkTest::Read, true, false, false, 0x10000118},
                            TCase{TBenchmarkTest::Write, true, false, true, 0x90000118},
                            TCase{TBenchmarkTest::Write, false, false, true, 0xA8000118},
                            TCase{TBenchmarkTest::Read, false, false, true, 0x28000118},
                            TCase{TBenchmarkTest::Memory, false, false, false, 0}}) {
    // Every case plans 1 MiB in 4096-byte blocks; only the toggles differ.
    TBenchmarkSettings S = Settings(Case.Test, "x", "1", 2, "4096");
    S.Random = Case.Random;
    S.ThroughCache = Case.ThroughCache;
    S.WriteThrough = Case.WriteThrough;
    EXPECT_EQ(PlanBenchmark(S).OpenFlags, Case.Flags)
        << TestName(Case.Test) << Case.Random << Case.ThroughCache << Case.WriteThrough;
  }
}

TEST(ResultLinesTest, ComposeTheFourLines) {
  EnglishNumbers Numbers;
  TBenchmarkResult Result;
  Result.Plan = PlanBenchmark(Settings(TBenchmarkTest::Write, "x", "32", 2, "32768"));
  // 1,024 blocks takes the plural, and a single block reads "1 block".
  EXPECT_EQ(HeaderLine(Result.Plan), "Writing: 33,554,432 B (32 MiB)  - 1,024 blocks");
  Result.Plan = PlanBenchmark(Settings(TBenchmarkTest::Read, "x", "32", 1, "32768"));
  EXPECT_EQ(HeaderLine(Result.Plan), "Reading: 32,768 B (32 KiB)  - 1 block");

  Result.Bytes = 33554432;
  Result.ElapsedTicks = 1;
  // 61,234 ms is written as minutes, seconds and milliseconds: "1:01.234 s".
  Result.Milliseconds = 61234;
  Result.Speed = 1572864;
  auto Lines = ResultLines(Result);
  EXPECT_EQ(Lines[0], "Success: 33,554,432 B (32 MiB)");
  EXPECT_EQ(Lines[1], "Time: 1:01.234 s");
  EXPECT_EQ(Lines[2], "Speed: 1,572,864 B/s (1.5 MiB/s)");

  // With no elapsed ticks the speed line puts ">" before both figures.
  Result.ElapsedTicks = 0;
  Result.Speed = 32768;
  EXPECT_EQ(ResultLines(Result)[2], "Speed: >32,768 B/s ( >32 KiB/s)");
}

class RunTest : public testing::Test {
 protected:
  // The start status lands in Outcome and the filled result is returned. Process and View outlive
  // the call, so counters such as Questions add up over the runs of one test.
  TBenchmarkResult Run(const TBenchmarkSettings& S) {
    TBenchmarkResult Result;
    Outcome = RunBenchmark(Process, S, View, Result);
    return Result;
  }
  static std::int64_t SizeOf(const std::string& File) { return std::int64_t(fs::file_size(File)); }

  // Lives as long as the fixture; the expected texts use "," for grouping and "." for decimals.
  EnglishNumbers Numbers;
  TScriptedAnswers Answers;
  TTempFolder Folder;
  TProcess Process;
  TRecordingView View;
  TRunStart Outcome = TRunStart::NotStarted;
  // Declared after Folder, which it is built from.
  std::string Name = Folder / "Test.tmp";
};

TEST_F(RunTest, UnbufferedWriteThenReadMoveEveryBlock) {
  // WriteCount and WriteBytes are counters that keep growing, so the test compares their values
  // before and after the run.
  const std::uint32_t Writes = WriteCount;
  const std::int64_t Written = WriteBytes;
  TBenchmarkResult Result = Run(Settings(TBenchmarkTest::Write, Name, "32", 2, "32768"));
  EXPECT_EQ(Outcome, TRunStart::Ran);
  EXPECT_EQ(Result.Outcome, TRunOutcome::Done);
  EXPECT_TRUE(Result.ErrorText.empty());
  EXPECT_EQ(Result.Blocks, 1024);
  EXPECT_EQ(Result.Bytes, 33554432);
  EXPECT_EQ(WriteCount - Writes, 1024u);
  EXPECT_EQ(WriteBytes - Written, 33554432);
  EXPECT_EQ(SizeOf(Name), 33554432) << "a sequential write leaves exactly the bytes written";
  EXPECT_EQ(WithoutNotes(View.Lines).size(), 4u);
  EXPECT_EQ(View.Lines[1], "Success: 33,554,432 B (32 MiB)");
  EXPECT_EQ(View.GaugeMax, 1024);
  EXPECT_EQ(View.GaugePosition, 1024);
  EXPECT_EQ(View.TestFiles, std::vector<std::string>{Name});
  // A whole run counts two state changes.
  EXPECT_EQ(View.StateChanges, 2);
  EXPECT_EQ(Process.Status(), psIdle);
  EXPECT_TRUE(Answers.Requests.empty());

  std::ifstream Content(Name, std::ios::binary);
  std::vector<char> Block(32768);
  Content.read(Block.data(), 32768);
  // The default data puts j mod 256 at byte j of each block; only the first block is checked.
  for (std::size_t j = 0; j < Block.size(); ++j) ASSERT_EQ(std::uint8_t(Block[j]), std::uint8_t(j)) << j;

  Result = Run(Settings(TBenchmarkTest::Read, Name, "32", 2, "32768"));
  EXPECT_EQ(Result.Blocks, 1024);
  EXPECT_EQ(View.Lines[0], "Reading: 33,554,432 B (32 MiB)  - 1,024 blocks");
  EXPECT_TRUE(Answers.Requests.empty());
}

// 1 MiB in 4096-byte blocks is 256 blocks, and the file ends at its full length even though the
// blocks land in random order.
TEST_F(RunTest, RandomWriteLeavesTheFullLength) {
  TBenchmarkSettings S = Settings(TBenchmarkTest::Write, Name, "1", 2, "4096");
  S.Random = true;
  EXPECT_EQ(Run(S).Blocks, 256);
  EXPECT_EQ(SizeOf(Name), 1048576);
  S.Test = TBenchmarkTest::Read;
  EXPECT_EQ(Run(S).Blocks, 256);
}

TEST_F(RunTest, RandomRunOfOneBlockAndOfNoBlock) {
  // Unit 0 is bytes, so "4096" with a 4096-byte buffer is exactly one block.
  TBenchmarkSettings S = Settings(TBenchmarkTest::Write, Name, "4096", 0, "4096");
  S.Random = true;
  EXPECT_EQ(Run(S).Blocks, 1);
  EXPECT_EQ(SizeOf(Name), 4096);
  // A size of 0 plans no block: the run still finishes and shows zero lines, and it raises no
  // message.
  S.FileSizeText = "0";
  EXPECT_EQ(Run(S).Blocks, 0);
  EXPECT_EQ(View.Lines[0], "Writing: 0 B (0 bytes)  - 0 blocks");
  EXPECT_EQ(View.Lines[1], "Success: 0 B (0 bytes)");
  EXPECT_TRUE(Answers.Requests.empty()) << "an empty random write seeks nowhere";
}

TEST_F(RunTest, AbortEndsTheLoopAtTheNextUpdate) {
  // Aborting at the first update (position 0) stops the loop there, so no block is counted and the
  // file stays short of 1 MiB.
  View.OnProgress = [&] {
    if (View.GaugePosition == 0) Process.Abort();
  };
  TBenchmarkResult Result = Run(Settings(TBenchmarkTest::Write, Name, "1", 2, "4096"));
  EXPECT_EQ(Result.Outcome, TRunOutcome::Aborted);
  EXPECT_EQ(Result.Blocks, 0) << "the block just transferred is not counted";
  EXPECT_EQ(Result.Bytes, 0);
  ASSERT_EQ(WithoutNotes(View.Lines).size(), 4u);
  EXPECT_EQ(View.Lines[1], "Aborted: 0 B (0 bytes)");
  EXPECT_LT(SizeOf(Name), 1048576);
  EXPECT_EQ(Process.Status(), psIdle);
}

TEST_F(RunTest, ReadOfAMissingFileAsksOnceAndFailsWithNoBlocks) {
  // A read of a missing file fails at the open with ENOENT, before any block.
  TBenchmarkResult Result = Run(Settings(TBenchmarkTest::Read, Name, "1", 2, "4096"));
  EXPECT_EQ(Result.Outcome, TRunOutcome::Failed);
  EXPECT_FALSE(Result.ErrorText.empty());
  EXPECT_EQ(Result.ErrorCode, ENOENT);
  EXPECT_EQ(Result.Blocks, 0);
  // One line says what to do instead of three lines of zeros.
  ASSERT_EQ(WithoutNotes(View.Lines).size(), 2u);
  EXPECT_EQ(View.Lines[1].rfind("Failed: nothing was read: " + Name + " does not exist. A read needs a test file", 0),
            0u)
      << View.Lines[1];
  // The one request is a retry question about the missing file.
  ASSERT_EQ(Answers.Requests.size(), 1u);
  EXPECT_TRUE(Answers.Requests[0].RetryQuestion);
}

TEST_F(RunTest, ReadOfAShortFileFailsWithTheBytesRead) {
  struct TCase {
    std::int64_t Size, Blocks;
    const char* Line;
  };
  // 12,288 bytes is exactly 3 blocks of 4096. 10,000 bytes is 2 whole blocks (8,192) plus 1,808
  // bytes, which count in Bytes but not in Blocks; 10,000 / 1024 = 9.77 KiB.
  for (const TCase& Case :
       {TCase{12288, 3, "Failed: 12,288 B (12 KiB)"}, TCase{10000, 2, "Failed: 10,000 B (9.77 KiB)"}}) {
    for (bool ThroughCache : {false, true}) {
      Answers.Requests.clear();
      // The file is rewritten before each run so every case starts from the same short content.
      WriteFileBytes(Name, std::string(std::size_t(Case.Size), 'r'));
      TBenchmarkSettings S = Settings(TBenchmarkTest::Read, Name, "32", 1, "4096");
      S.ThroughCache = ThroughCache;
      const TBenchmarkResult Result = Run(S);
      const std::string Label = std::to_string(Case.Size) + (ThroughCache ? " through the cache" : " unbuffered");
      EXPECT_EQ(Result.Outcome, TRunOutcome::Failed) << Label;
      EXPECT_FALSE(Result.ErrorText.empty()) << Label;
      EXPECT_EQ(Result.Blocks, Case.Blocks) << Label;
      EXPECT_EQ(Result.Bytes, Case.Size) << Label << ": the bytes read, with the part of the last block";
      ASSERT_EQ(WithoutNotes(View.Lines).size(), 4u);
      EXPECT_EQ(View.Lines[1], Case.Line) << Label;
      ASSERT_EQ(Answers.Requests.size(), 1u) << Label;
      // A short read raises a warning, not a retry question.
      EXPECT_EQ(Answers.Requests[0].Level, mlWarning) << Label;
    }
  }
}

TEST_F(RunTest, AWriteOntoAFullDiskFailsWithTheBytesThatReachedTheFile) {
  // A 1 MiB mount, which needs root; without it the test is skipped.
  TSmallMount Small("size=1m");
  if (!Small.Mounted) GTEST_SKIP() << "needs root to mount a small file system";
  const std::string Full = Small.Dir + "/Test.tmp";
  // A block size that is no divisor of the space, through the cache, so the last write stops inside a block.
  TBenchmarkSettings S = Settings(TBenchmarkTest::Write, Full, "2", 2, "3000");
  S.ThroughCache = true;
  View.AllowLowSpace = true;
  const TBenchmarkResult Result = Run(S);
  ASSERT_EQ(Outcome, TRunStart::Ran);
  // The plan asks for 2 MiB on a 1 MiB file system, so the low-space question comes once, and the
  // test answers yes.
  EXPECT_EQ(View.Questions, std::vector<std::string>{Full}) << "the write needs more than the free space";
  EXPECT_EQ(Result.Outcome, TRunOutcome::Failed);
  EXPECT_FALSE(Result.ErrorText.empty());
  EXPECT_EQ(Result.Bytes, SizeOf(Full)) << "Bytes are what reached the file";
  // Bytes lies strictly between Blocks × 3000 and (Blocks + 1) × 3000: the partial last block
  // counts, a whole one never.
  EXPECT_GT(Result.Bytes, Result.Blocks * 3000) << "the part of the last block that reached the file counts";
  EXPECT_LT(Result.Bytes, (Result.Blocks + 1) * 3000) << "never a whole block more";
  ASSERT_EQ(WithoutNotes(View.Lines).size(), 4u);
  EXPECT_EQ(View.Lines[1].rfind("Failed: " + FormatNumber(Result.Bytes, 0, nsLocale) + " B", 0), 0u) << View.Lines[1];
  EXPECT_GT(View.Lines.size(), 4u) << "a note says that a file system in memory tells nothing of a disk";
  EXPECT_EQ(View.TestFiles, std::vector<std::string>{Full});
}

// A user who takes a while to answer says nothing about the disk.
TEST_F(RunTest, TimeInAMessageDialogIsLeftOutOfTheMeasuredSpan) {
  // Each message request sleeps 300 ms. A run whose measured time is below half of that shows that
  // the dialog's time was left out.
  static constexpr std::int64_t DialogNanoseconds = 300'000'000;
  Answers.OnRequest = [](const TMessageRequest&) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(DialogNanoseconds));
  };
  const std::string Short = Folder / "Short.tmp";
  // 10,000 bytes: two whole blocks of 4096 and a short third one, which triggers the warning
  // inside the block loop.
  WriteFileBytes(Short, std::string(10000, 's'));
  // The open of a missing file asks before any block; a short read warns inside the block loop.
  for (const std::string& File : {Name, Short}) {
    Answers.Requests.clear();
    const TBenchmarkResult Result = Run(Settings(TBenchmarkTest::Read, File, "32", 1, "4096"));
    ASSERT_EQ(Answers.Requests.size(), 1u) << File;
    EXPECT_EQ(Result.Outcome, TRunOutcome::Failed) << File;
    EXPECT_LT(Result.ElapsedNanoseconds, DialogNanoseconds / 2) << File << ": the time the dialog was open counted";
    // Half the dialog time is 150 ms; Milliseconds must stay below it too.
    EXPECT_LT(Result.Milliseconds, DialogNanoseconds / 2 / 1000000) << File;
  }
}

TEST_F(RunTest, MemoryTestFillsEveryBlock) {
  // No file name: the memory test fills 8 blocks of 1 MiB in memory and reports no test file.
  TBenchmarkResult Result = Run(Settings(TBenchmarkTest::Memory, "", "8", 2, "1048576"));
  EXPECT_EQ(Result.Outcome, TRunOutcome::Done);
  EXPECT_EQ(Result.Blocks, 8);
  EXPECT_EQ(Result.Bytes, 8388608);
  EXPECT_EQ(View.Lines[0], "Memory: 8,388,608 B (8 MiB)  - 8 blocks");
  EXPECT_TRUE(View.TestFiles.empty());
}

// The progress callback pauses at the first update, the event pump resumes
// after three waits, and the next update aborts.
TEST_F(RunTest, MemoryTestMovesTheGaugeAndCanBePausedAndAborted) {
  std::vector<std::int64_t> Positions;
  int PausedPumps = 0;
  // SetLongOperationHooks returns the previous hooks, which are restored after the run. The middle
  // hook counts the waits while the process is paused, and on the third it calls Pause again,
  // which resumes the run.
  const TLongOperationHooks Saved = SetLongOperationHooks({nullptr,
                                                           [&] {
                                                             if (Process.Status() == psPaused && ++PausedPumps == 3)
                                                               Process.Pause();
                                                           },
                                                           nullptr});
  // Position 0 is ignored. The first later update pauses the run; the first update after the pause
  // aborts it.
  View.OnProgress = [&] {
    Positions.push_back(View.GaugePosition);
    if (View.GaugePosition == 0) return;
    if (PausedPumps == 0)
      Process.Pause();
    else
      Process.Abort();
  };
  // 1 GiB (unit 3) in 1 MiB blocks gives a gauge of 1024.
  const TBenchmarkResult Result = Run(Settings(TBenchmarkTest::Memory, "", "1", 3, "1048576"));
  // Restored before the assertions, because the hooks capture locals by reference and an ASSERT
  // below returns early.
  SetLongOperationHooks(Saved);
  EXPECT_EQ(Result.Outcome, TRunOutcome::Aborted);
  EXPECT_EQ(PausedPumps, 3) << "the loop waited in the pause";
  EXPECT_EQ(View.GaugeMax, 1024);
  ASSERT_GE(Positions.size(), 3u);
  EXPECT_GT(Positions[1], 0) << "the gauge moved";
  EXPECT_GT(Result.Blocks, Positions[1]) << "the run went on after the pause";
  EXPECT_LT(Result.Blocks, 1024);
  // The final gauge position equals the counted blocks, and Bytes is the blocks times 1 MiB.
  EXPECT_EQ(View.GaugePosition, Result.Blocks);
  EXPECT_EQ(Result.Bytes, Result.Blocks * 1048576);
  ASSERT_EQ(WithoutNotes(View.Lines).size(), 4u);
  EXPECT_EQ(View.Lines[1].rfind("Aborted: ", 0), 0u) << View.Lines[1];
}

// Another run holds the file (a claim through its own handle): this run neither
// writes, empties, marks nor records it, and says why.
TEST_F(RunTest, AFileInUseByAnotherRunIsLeftToIt) {
  // The first run leaves an 8 KiB test file.
  Run(Settings(TBenchmarkTest::Write, Name, "8", 1, "4096"));
  ASSERT_EQ(SizeOf(Name), 8192);
  const int Other = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Other, 0);
  // flock locks belong to the open file description, so this lock through a separate descriptor
  // blocks the run's own lock even inside the same process.
  ASSERT_EQ(::flock(Other, LOCK_EX), 0);
  View.TestFiles.clear();
  for (TBenchmarkTest Kind : {TBenchmarkTest::Write, TBenchmarkTest::Read}) {
    // Both a write and a read of 16 KiB fail and move no byte.
    const TBenchmarkResult Result = Run(Settings(Kind, Name, "16", 1, "4096"));
    EXPECT_EQ(Result.Outcome, TRunOutcome::Failed) << TestName(Kind);
    EXPECT_NE(Result.ErrorText.find("in use by another Torvane run"), std::string::npos) << Result.ErrorText;
    EXPECT_EQ(Result.Bytes, 0);
  }
  EXPECT_EQ(SizeOf(Name), 8192) << "the other run's file was not emptied";
  EXPECT_TRUE(View.TestFiles.empty()) << "a file this run did not take is not its to delete";
  ::close(Other);
}

TEST_F(RunTest, AForeignFileIsOverwrittenOnlyWhenTheUserAgrees) {
  // "precious" is 8 bytes, and the file is not one this program marked as a test file.
  std::ofstream(Name) << "precious";
  Run(Settings(TBenchmarkTest::Write, Name, "8", 1, "4096"));
  // Refused here means the user said no: nothing was opened or shown, and the process is back to
  // idle.
  EXPECT_EQ(Outcome, TRunStart::Refused);
  EXPECT_EQ(SizeOf(Name), 8) << "nothing was opened";
  EXPECT_TRUE(View.Lines.empty());
  EXPECT_EQ(Process.Status(), psIdle);

  View.AllowOverwrite = true;
  Run(Settings(TBenchmarkTest::Write, Name, "8", 1, "4096"));
  EXPECT_EQ(SizeOf(Name), 8192);
  // One question per run so far: the refused run and the agreed one.
  EXPECT_EQ(View.Questions.size(), 2u);
  EXPECT_FALSE(CheckTestFile(Name, true, 0).Foreign) << "the write marked the file as a test file";
  Run(Settings(TBenchmarkTest::Write, Name, "8", 1, "4096"));
  // The agreed write marked the file, so a third write goes ahead without a new question.
  EXPECT_EQ(View.Questions.size(), 2u) << "a test file is rewritten without asking";
}

TEST_F(RunTest, ABadSizeEndsTheRunBeforeAnythingHappens) {
  // The conversion error leaves RunBenchmark, yet the process is back to idle, no file exists and
  // both state changes were reported.
  EXPECT_THROW(Run(Settings(TBenchmarkTest::Write, Name, "lots", 2, "32768")), EConvertError);
  EXPECT_TRUE(View.Lines.empty());
  EXPECT_FALSE(fs::exists(Name));
  EXPECT_EQ(Process.Status(), psIdle);
  EXPECT_EQ(View.StateChanges, 2);
}

TEST_F(RunTest, ASecondStartDuringARunDoesNothing) {
  // With the process already started, RunBenchmark returns NotStarted and shows nothing; Finish
  // ends the start this test made.
  Process.Start();
  Run(Settings(TBenchmarkTest::Memory, "", "1", 2, "4096"));
  EXPECT_EQ(Outcome, TRunStart::NotStarted);
  EXPECT_TRUE(View.Lines.empty());
  Process.Finish();
}

// Measurement depth: the settings beyond the main panel.

TEST(PlanMeasure, ClampsDepthJobsAndPassesAndBypassesTheCacheForDirectRandom) {
  struct TCase {
    int Depth, Jobs, Passes;
    int WantDepth, WantJobs, WantPasses;
  };
  // Values below 1 become 1. The upper limits are 256 for queue depth, 64 for jobs and 100 for
  // passes; 7 jobs and 3 passes pass unchanged.
  for (const TCase& Case :
       {TCase{0, 0, 0, 1, 1, 1}, TCase{-5, 7, 3, 1, 7, 3}, TCase{100000, 1000, 1000, 256, 64, 100}}) {
    TBenchmarkSettings S = Settings(TBenchmarkTest::Read, "x", "1", 2, "4096");
    S.Measure.QueueDepth = Case.Depth;
    S.Measure.Jobs = Case.Jobs;
    S.Measure.Passes = Case.Passes;
    const TBenchmarkPlan Plan = PlanBenchmark(S);
    EXPECT_EQ(Plan.Measure.QueueDepth, Case.WantDepth) << Case.Depth;
    EXPECT_EQ(Plan.Measure.Jobs, Case.WantJobs) << Case.Jobs;
    EXPECT_EQ(Plan.Measure.Passes, Case.WantPasses) << Case.Passes;
  }
  TBenchmarkSettings S = Settings(TBenchmarkTest::Read, "x", "1", 2, "4096");
  S.Measure.DirectRandom = true;
  // DirectRandom alone leaves the flags at the sequential read's value.
  EXPECT_EQ(PlanBenchmark(S).OpenFlags, 0x28000118u) << "without Random the setting changes nothing";
  S.Random = true;
  EXPECT_EQ(PlanBenchmark(S).OpenFlags, 0x30000118u);
}

TEST(RandomPositions, DirectOnesAreWholeBlocksAndOthersAnyByte) {
  // 64 KiB in 4096-byte blocks: 16 blocks.
  TBenchmarkSettings S = Settings(TBenchmarkTest::Read, "x", "64", 1, "4096");
  S.Random = true;
  TBenchmarkPlan Plan = PlanBenchmark(S);
  bool Unaligned = false;
  for (int k = 0; k < 1000; ++k) {
    const std::int64_t Position = RandomBlockPosition(Plan);
    ASSERT_GE(Position, 0);
    // Without DirectRandom a position can be any byte from 0 to FileSize − BufferSize = 61,440, so
    // some of the 1000 draws are expected to fall off the block grid.
    ASSERT_LE(Position, Plan.FileSize - Plan.BufferSize);
    Unaligned = Unaligned || Position % Plan.BufferSize != 0;
  }
  EXPECT_TRUE(Unaligned) << "through the cache a block may start at any byte";
  S.Measure.DirectRandom = true;
  Plan = PlanBenchmark(S);
  std::set<std::int64_t> Seen;
  for (int k = 0; k < 1000; ++k) {
    const std::int64_t Position = RandomBlockPosition(Plan);
    ASSERT_EQ(Position % Plan.BufferSize, 0) << Position;
    ASSERT_LT(Position, Plan.FileSize);
    Seen.insert(Position);
  }
  // With DirectRandom every position is a multiple of 4096 below 65,536: 16 possible blocks, all
  // expected within 1000 draws.
  EXPECT_EQ(Seen.size(), 16u) << "every block of the file is drawn, the last one too";
}

TEST(DataKinds, FillTheBufferAsNamed) {
  constexpr std::int64_t Size = 4099;  // not a whole number of generator steps
  // Zeros starts at 7 and First at 0xAA, so a byte left unfilled would show through.
  std::vector<std::uint8_t> Pattern(Size), Zeros(Size, 7), First(Size, 0xAA), Again(Size), Other(Size);
  FillData(Pattern.data(), Size, TDataKind::Pattern, 1);
  FillData(Zeros.data(), Size, TDataKind::Zeros, 1);
  FillData(First.data(), Size, TDataKind::Random, 1);
  FillData(Again.data(), Size, TDataKind::Random, 1);
  FillData(Other.data(), Size, TDataKind::Random, 2);
  // The pattern puts j mod 256 at byte j.
  for (std::int64_t j = 0; j < Size; ++j) ASSERT_EQ(Pattern[std::size_t(j)], std::uint8_t(j)) << j;
  EXPECT_EQ(std::count(Zeros.begin(), Zeros.end(), 0), Size);
  EXPECT_EQ(First, Again) << "one seed, one content";
  EXPECT_NE(First, Other);
  EXPECT_NE(First, Pattern);
  EXPECT_LT(std::count(First.begin(), First.end(), 0), Size / 64) << "random bytes are rarely zero";
  // If the random fill stopped at the last whole step, its last bytes would still be 0xAA.
  EXPECT_NE(std::vector<std::uint8_t>(First.end() - 3, First.end()), std::vector<std::uint8_t>(3, 0xAA))
      << "the tail is filled too";
}

TEST(PassStatisticsTest, BestMedianAndMean) {
  struct TCase {
    std::vector<std::int64_t> Speeds;
    std::int64_t Best, Median, Mean;
  };
  // Median of an even count is the mean of the middle two: 10, 20, 30, 40 gives 25, and {1, 2}
  // gives 1.5, which rounds to 2, as does the mean. The INT64_MAX − 1 case makes sure summing the
  // speeds does not overflow.
  for (const TCase& Case : {TCase{{}, 0, 0, 0}, TCase{{100}, 100, 100, 100}, TCase{{300, 100, 200}, 300, 200, 200},
                            TCase{{10, 40, 20, 30}, 40, 25, 25}, TCase{{1, 2}, 2, 2, 2},
                            TCase{{INT64_MAX - 1, INT64_MAX - 1}, INT64_MAX - 1, INT64_MAX - 1, INT64_MAX - 1}}) {
    const TPassStatistics Statistics = PassStatistics(Case.Speeds);
    EXPECT_EQ(Statistics.Best, Case.Best) << testing::PrintToString(Case.Speeds);
    EXPECT_EQ(Statistics.Median, Case.Median) << testing::PrintToString(Case.Speeds);
    EXPECT_EQ(Statistics.Mean, Case.Mean) << testing::PrintToString(Case.Speeds);
  }
}

TEST(DetailTexts, DurationsKeepThreeDigitsInTheirUnit) {
  EnglishNumbers Numbers;
  // Three significant digits in the largest unit that fits: 81,234 ns is "81.2 µs" and 1,234,567
  // ns is "1.23 ms". Milliseconds is the top unit, so 2,345,678,901 ns reads "2,346 ms" with
  // grouping.
  for (const auto& [Nanoseconds, Text] : std::vector<std::pair<std::int64_t, std::string>>{{0, "0 ns"},
                                                                                           {999, "999 ns"},
                                                                                           {1000, "1.00 µs"},
                                                                                           {81234, "81.2 µs"},
                                                                                           {812345, "812 µs"},
                                                                                           {1234567, "1.23 ms"},
                                                                                           {2345678901, "2,346 ms"}})
    EXPECT_EQ(DurationText(Nanoseconds), Text);
}

TEST(DetailTexts, PassAndNoteLines) {
  EnglishNumbers Numbers;
  TBenchmarkResult Result;
  EXPECT_TRUE(PassLines(Result).empty());
  EXPECT_TRUE(NoteLines(Result).empty());
  Result.PassSpeeds = {1048576, 3145728, 2097152};
  // Speeds of 1, 3 and 2 MiB/s: best 3; median 2 from the sorted 1, 2, 3; mean 6 / 3 = 2.
  EXPECT_EQ(PassLines(Result), (std::vector<std::string>{"Pass 1: 1 MiB/s", "Pass 2: 3 MiB/s", "Pass 3: 2 MiB/s",
                                                         "Best: 3 MiB/s, median: 2 MiB/s, mean: 2 MiB/s"}));
  Result.Verified = true;
  Result.VerifiedBytes = 1048576;
  Result.Notes = {"The file was cached."};
  EXPECT_EQ(NoteLines(Result),
            (std::vector<std::string>{"Verified: all 1 MiB read back as written.", "Note: The file was cached."}));
  Result.VerifyMismatch = 12345;
  // A mismatch offset replaces the "Verified" line with the offset of the differing byte.
  EXPECT_EQ(NoteLines(Result)[0], "Verify: the byte at offset 12,345 differs.");
  Result.Plan.Test = TBenchmarkTest::Write;
  Result.Blocks = 10;
  Result.Iops = 12345;
  // Without latency samples only the IOPS line is shown.
  EXPECT_EQ(DetailLines(Result), std::vector<std::string>{"IOPS: 12,345"}) << "no latency recorded";
  // 990 samples at 81.2 µs and 10 at 5 ms: the slow tenth of a percent is all 5 ms, so p99.9 and
  // max are fixed. p50 to p99 are computed from Latency itself, so the expected text does not
  // depend on how percentiles are picked.
  for (int k = 0; k < 1000; ++k) Result.Latency.Add(k < 990 ? 81200 : 5000000);
  EXPECT_EQ(DetailLines(Result)[1], "Latency: mean " + DurationText(std::llround(Result.Latency.Mean())) + ", p50 " +
                                        DurationText(Result.Latency.Percentile(0.5)) + ", p90 " +
                                        DurationText(Result.Latency.Percentile(0.9)) + ", p99 " +
                                        DurationText(Result.Latency.Percentile(0.99)) + ", p99.9 5.00 ms, max 5.00 ms");
}

class MeasureTest : public RunTest {
 protected:
  // A write of Name with the given size text, unit index and buffer text.
  TBenchmarkSettings Write(const std::string& Size, int Unit, const std::string& Buffer) {
    return Settings(TBenchmarkTest::Write, Name, Size, Unit, Buffer);
  }
  // Changes one byte of the file through its own handle when the write's last
  // block is out, before the run reads the file back.
  void FlipAtTheEnd(std::function<std::int64_t()> Offset) {
    Flipped = -1;
    View.OnProgress = [this, Offset] {
      // Only the update where the gauge reaches its maximum, after the last block is written,
      // edits the file.
      if (View.GaugePosition != View.GaugeMax) return;
      const std::int64_t At = Offset();
      const int Handle = ::open(Name.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(Handle, 0);
      std::uint8_t Byte = 0;
      ASSERT_EQ(::pread(Handle, &Byte, 1, At), 1);
      // XOR with a nonzero mask always changes the byte, so the read-back must differ exactly at
      // At.
      Byte ^= 0x5A;
      ASSERT_EQ(::pwrite(Handle, &Byte, 1, At), 1);
      ::close(Handle);
      Flipped = At;
    };
  }
  // The offset of the first byte of the file that is not zero: one a write put there.
  std::int64_t FirstWrittenByte() const {
    const std::string Content = ReadFileBytes(Name);
    return std::int64_t(Content.find_first_not_of('\0'));
  }
  std::int64_t Flipped = -1;
};

TEST_F(MeasureTest, LatencyCountsEveryBlockAndTheSeriesEndsAtTheBytesMoved) {
  // With UpdateInterval 0 every block is an update: 256 KiB / 4096 = 64 latency samples and a
  // point in the series for each.
  Process.UpdateInterval = 0;  // every block is an update
  TBenchmarkSettings S = Write("256", 1, "4096");
  const TBenchmarkResult Result = Run(S);
  ASSERT_EQ(Result.Outcome, TRunOutcome::Done);
  EXPECT_EQ(Result.Latency.Count(), 64);
  EXPECT_GT(Result.Latency.Max(), 0);
  EXPECT_GT(Result.Iops, 0);
  ASSERT_GE(Result.Series.size(), 2u);
  for (std::size_t k = 1; k < Result.Series.size(); ++k) {
    EXPECT_GE(Result.Series[k].Nanoseconds, Result.Series[k - 1].Nanoseconds) << k;
    EXPECT_GE(Result.Series[k].Bytes, Result.Series[k - 1].Bytes) << k;
  }
  EXPECT_EQ(Result.Series.back().Bytes, Result.Bytes);
  // The series ends at the run's totals of bytes and elapsed time.
  EXPECT_EQ(Result.Series.back().Nanoseconds, Result.ElapsedNanoseconds);

  // An interval larger than any run means no update, so the series holds only the end point:
  // 262,144 bytes.
  Process.UpdateInterval = INT64_MAX / 2;  // no update in the whole run
  S.Measure.RecordLatency = false;
  const TBenchmarkResult Short = Run(S);
  EXPECT_EQ(Short.Latency.Count(), 0);
  ASSERT_EQ(Short.Series.size(), 1u) << "only the end point";
  EXPECT_EQ(Short.Series[0].Bytes, 262144);
}

TEST_F(MeasureTest, TheMemoryTestRecordsNoLatency) {
  // 4 MiB in 64 KiB blocks moves no file blocks, so there is no latency and no detail line, yet
  // the series still ends at the bytes filled.
  const TBenchmarkResult Result = Run(Settings(TBenchmarkTest::Memory, "", "4", 2, "65536"));
  EXPECT_EQ(Result.Latency.Count(), 0);
  EXPECT_EQ(Result.Series.back().Bytes, 4194304);
  EXPECT_TRUE(DetailLines(Result).empty());
}

TEST_F(MeasureTest, ZerosAndRandomDataReachTheFile) {
  TBenchmarkSettings S = Write("64", 1, "4096");
  S.Measure.Data = TDataKind::Zeros;
  Run(S);
  EXPECT_EQ(ReadFileBytes(Name), std::string(65536, '\0'));
  S.Measure.Data = TDataKind::Random;
  Run(S);
  const std::string First = ReadFileBytes(Name);
  Run(S);
  // Each random run draws a new seed, but within a run every block gets the same buffer, so block
  // 0 equals block 1.
  EXPECT_NE(ReadFileBytes(Name), First) << "each run draws its own seed";
  EXPECT_EQ(First.substr(0, 4096), First.substr(4096, 4096)) << "every block carries the one buffer";
}

TEST_F(MeasureTest, VerifyPassesForWhatWasWritten) {
  struct TCase {
    const char* Name;
    bool Random, Direct, ThroughCache;
  };
  // Verify must pass for sequential and random writes, unbuffered and cached, with whole-block or
  // any-byte positions.
  for (const TCase& Case : {TCase{"sequential", false, false, false}, TCase{"sequential cached", false, false, true},
                            TCase{"random bytes", true, false, false}, TCase{"random blocks", true, true, false}}) {
    TBenchmarkSettings S = Write("64", 1, "4096");
    S.Random = Case.Random;
    S.ThroughCache = Case.ThroughCache;
    S.Measure.DirectRandom = Case.Direct;
    S.Measure.Verify = true;
    S.Measure.Data = TDataKind::Random;
    const TBenchmarkResult Result = Run(S);
    EXPECT_EQ(Result.Outcome, TRunOutcome::Done) << Case.Name;
    EXPECT_TRUE(Result.Verified) << Case.Name;
    EXPECT_EQ(Result.VerifyMismatch, -1) << Case.Name;
    EXPECT_GT(Result.VerifiedBytes, 0) << Case.Name;
    ASSERT_GE(View.Lines.size(), 5u);
    // Lines[4] follows the header and the three result lines.
    EXPECT_EQ(View.Lines[4],
              "Verified: all " + FormatByteSize(Result.VerifiedBytes, nsLocale) + " read back as written.")
        << Case.Name;
  }
}

TEST_F(MeasureTest, VerifyFindsAByteChangedBehindTheRunsBack) {
  struct TCase {
    const char* Name;
    bool Random, Direct;
  };
  for (const TCase& Case :
       {TCase{"sequential", false, false}, TCase{"random bytes", true, false}, TCase{"random blocks", true, true}}) {
    TBenchmarkSettings S = Write("64", 1, "4096");
    S.Random = Case.Random;
    S.Measure.DirectRandom = Case.Direct;
    S.Measure.Verify = true;
    // The byte changed is the first nonzero one, which the write surely put there.
    FlipAtTheEnd([this] { return FirstWrittenByte(); });
    const TBenchmarkResult Result = Run(S);
    ASSERT_GE(Flipped, 0) << Case.Name;
    EXPECT_TRUE(Result.Verified) << Case.Name;
    // The mismatch reported is the very offset that was changed.
    EXPECT_EQ(Result.VerifyMismatch, Flipped) << Case.Name;
    ASSERT_GE(View.Lines.size(), 5u);
    EXPECT_EQ(View.Lines[4], "Verify: the byte at offset " + FormatNumber(Flipped, 0, nsLocale) + " differs.")
        << Case.Name;
  }
}

// A random write leaves blocks it never drew as the file's extension made
// them: zeros, which are not compared.
TEST_F(MeasureTest, VerifyOfRandomBlocksLeavesTheUnwrittenOnesAlone) {
  TBenchmarkSettings S = Write("64", 1, "4096");
  S.Random = true;
  S.Measure.DirectRandom = true;
  S.Measure.Verify = true;
  FlipAtTheEnd([this] {
    // Picks byte 7 of the first block still all zeros, a block the random write never drew. -1
    // means no such block was found.
    const std::string Content = ReadFileBytes(Name);
    for (std::size_t Block = 0; Block < 16; ++Block)
      if (Content.substr(Block * 4096, 4096) == std::string(4096, '\0')) return std::int64_t(Block * 4096 + 7);
    return std::int64_t(-1);
  });
  RandSeed = 1;  // a sequence that leaves some blocks out
  const TBenchmarkResult Result = Run(S);
  ASSERT_GE(Flipped, 0) << "every block was drawn";
  EXPECT_TRUE(Result.Verified);
  // The changed byte lies in a block that was never written, so verify skips it: no mismatch, and
  // fewer than 65,536 bytes checked.
  EXPECT_EQ(Result.VerifyMismatch, -1);
  EXPECT_LT(Result.VerifiedBytes, 65536);
}

TEST_F(MeasureTest, PassesAfterAWarmupAddUp) {
  TBenchmarkSettings S = Write("64", 1, "4096");
  S.Measure.Passes = 3;
  S.Measure.Warmup = true;
  const std::uint32_t Writes = WriteCount;
  const TBenchmarkResult Result = Run(S);
  ASSERT_EQ(Result.Outcome, TRunOutcome::Done);
  // The warm-up is a fourth pass of 16 blocks that writes but is left out of Blocks, Bytes,
  // latency and pass speeds.
  EXPECT_EQ(WriteCount - Writes, 4u * 16u) << "the warm-up wrote too";
  EXPECT_EQ(Result.Blocks, 3 * 16);
  EXPECT_EQ(Result.Bytes, 3 * 65536);
  EXPECT_EQ(Result.Latency.Count(), 3 * 16) << "the warm-up is not counted";
  EXPECT_EQ(Result.PassSpeeds.size(), 3u);
  // Each pass empties the file and rewrites it, so it ends at 64 KiB, not 3 × 64 KiB.
  EXPECT_EQ(SizeOf(Name), 65536) << "each pass empties and rewrites the file";
  EXPECT_EQ(View.TestFiles, std::vector<std::string>{Name});
  EXPECT_TRUE(View.Questions.empty());
  EXPECT_TRUE(Answers.Requests.empty());
  // Four base lines plus three pass lines and the "Best" line.
  ASSERT_EQ(WithoutNotes(View.Lines).size(), 4u + 4u);
  EXPECT_EQ(View.Lines[4].rfind("Pass 1: ", 0), 0u) << View.Lines[4];
  EXPECT_EQ(View.Lines[7].rfind("Best: ", 0), 0u) << View.Lines[7];

  // Every block is an update; the second pass is aborted at its fourth block.
  S.Measure.Warmup = false;
  int Ends = 0;
  View.OnProgress = [&] {
    if (View.GaugePosition == View.GaugeMax) ++Ends;
    // The gauge restarts each pass, so position 3 after the first end belongs to the second pass.
    if (Ends == 1 && View.GaugePosition == 3) Process.Abort();
  };
  Process.UpdateInterval = 0;
  const TBenchmarkResult Aborted = Run(S);
  EXPECT_EQ(Aborted.Outcome, TRunOutcome::Aborted) << "an abort ends the run";
  EXPECT_EQ(Aborted.PassSpeeds.size(), 1u) << "only the pass that finished has a speed";
  // The 16 blocks of the first pass plus 3 of the second, with only the first pass's speed kept.
  EXPECT_EQ(Aborted.Blocks, 16 + 3);
  EXPECT_EQ(Ends, 1);
}

TEST_F(MeasureTest, AnUnbufferedBlockTheDeviceCannotTakeIsRefused) {
  const std::int64_t Logical = os::DeviceFacts(Folder.Path).LogicalBlockSize;
  if (Logical <= 1) GTEST_SKIP() << "the device's logical block size is unknown";
  // One and a half logical blocks, for example 768 for 512, is no multiple, so unbuffered
  // whole-block positions cannot use it.
  TBenchmarkSettings S = Write("64", 1, std::to_string(Logical + Logical / 2));
  S.Random = true;
  S.Measure.DirectRandom = true;
  const std::uint32_t Writes = WriteCount;
  const TBenchmarkResult Result = Run(S);
  EXPECT_EQ(Result.Outcome, TRunOutcome::Failed);
  EXPECT_NE(Result.ErrorText.find("only multiples of " + FormatNumber(Logical, 0, nsLocale)), std::string::npos)
      << Result.ErrorText;
  // The refusal comes before any write: the counter is unchanged and one message is raised.
  EXPECT_EQ(WriteCount, Writes);
  EXPECT_EQ(View.Lines[1], "Failed: nothing was written: " + Result.ErrorText);
  EXPECT_EQ(Answers.Requests.size(), 1u);
}

TEST_F(MeasureTest, ADeeperQueueRunsQueuedOrSaysWhyNot) {
  TBenchmarkSettings S = Write("256", 1, "4096");
  S.Measure.QueueDepth = 4;
  S.Measure.Verify = true;
  const TBenchmarkResult Result = Run(S);
  ASSERT_EQ(Result.Outcome, TRunOutcome::Done) << Result.ErrorText;
  EXPECT_EQ(Result.Blocks, 64);
  EXPECT_EQ(Result.Jobs, 1);
  // An empty reason means queued transfer is available on this system.
  const std::string Reason = QueuedTransferUnavailable();
  if (Reason.empty()) {
    EXPECT_EQ(Result.QueueDepth, 4);
    EXPECT_EQ(Result.Latency.Count(), 64);
    EXPECT_TRUE(Result.Verified);
    EXPECT_EQ(Result.VerifyMismatch, -1) << "queued blocks land where the plain loop puts them";
  } else {
    EXPECT_EQ(Result.QueueDepth, 1);
    ASSERT_FALSE(Result.Notes.empty());
    // Otherwise the run falls back to depth 1 and one job, and its first note gives the reason and
    // the fallback.
    EXPECT_EQ(Result.Notes[0], Reason + " The run used queue depth 1 and one job.");
  }
}

// An unbuffered read leaves the pages a buffered write cached; a cold one drops them first.
TEST_F(MeasureTest, AColdReadDropsTheCachedPagesFirst) {
  // 1 MiB in 64 KiB blocks through the cache: 16 blocks, and the file's pages stay cached.
  TBenchmarkSettings S = Write("1", 2, "65536");
  S.ThroughCache = true;
  Run(S);
  const auto Cached = [this] {
    const int Handle = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
    // CachedShare gives the fraction of the file's pages in the page cache, read through a handle
    // of the test's own.
    const double Share = os::CachedShare(Handle, SizeOf(Name));
    ::close(Handle);
    return Share;
  };
  // Some file systems keep no pages cached; then there is nothing to drop.
  if (Cached() < 0.9) GTEST_SKIP() << "the file system keeps no pages of the file cached";
  S.Test = TBenchmarkTest::Read;
  S.ThroughCache = false;
  EXPECT_EQ(Run(S).Blocks, 16);
  // An unbuffered read does not drop the pages: at least 90 % are still cached.
  EXPECT_GE(Cached(), 0.9);
  S.Measure.Cold = true;
  EXPECT_EQ(Run(S).Blocks, 16);
  // A cold read drops them before reading, leaving under 10 %.
  EXPECT_LT(Cached(), 0.1);
}

}  // namespace
