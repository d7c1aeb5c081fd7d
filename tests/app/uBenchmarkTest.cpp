/*
 * Drives a single benchmark run from its settings to its result. PlanBenchmark turns the typed
 * size, unit and block size into whole blocks and open flags; HeaderLine and ResultLines word the
 * run; RunBenchmark carries the run through a TProcess and a view, which these tests replace with
 * a recorder. The recorder keeps every line, gauge move, question and file it is told of, and its
 * answer flags and progress hook let a test refuse an overwrite, accept low space, or pause and
 * abort mid-run. Real files in a temporary folder show what each run leaves on disk, with short
 * files, a full disk, a locked file and a file the program did not make.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "FileContent.h"
#include "TestSupport.h"
#include "app/uBenchmark.h"
#include "app/uProcess.h"
#include "app/uTestFiles.h"
#include "framework/files/uFile.h"
#include "framework/numbers/uInputFormat.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

namespace fs = std::filesystem;

// English locale values, so the lines read the same on every machine.
class EnglishNumbers {
 public:
  // Saves the global number locale and installs English values for the object's lifetime. The
  // destructor restores the saved locale, so a test that declares this first leaves the locale as
  // it found it.
  EnglishNumbers() : Saved(NumberLocale) { NumberLocale = TNumberLocale{".", ",", 3, 0, "-", 1, 1, ";", ":"}; }
  ~EnglishNumbers() { NumberLocale = Saved; }

 private:
  TNumberLocale Saved;
};

// Stands in for the window: it records what the run shows and asks, and answers the overwrite and
// low-space questions from its two flags, which both refuse by default.
class TRecordingView : public TBenchmarkView {
 public:
  void ClearLines() override { Lines.clear(); }
  void AddLine(const std::string& Line) override { Lines.push_back(Line); }
  void SetGaugeMax(std::int64_t Max) override { GaugeMax = Max; }
  // Each gauge move runs OnProgress, so a test can act on the process at a known point in the
  // block loop.
  void SetGaugePosition(std::int64_t Position) override {
    GaugePosition = Position;
    if (OnProgress) OnProgress();
  }
  void TestFileUsed(const TTestFile& File) override { TestFiles.push_back(File.Path); }
  bool ConfirmOverwrite(const std::string& FileName) override {
    Questions.push_back(FileName);
    return AllowOverwrite;
  }
  bool ConfirmLowSpace(const std::string& FileName, std::int64_t, std::int64_t) override {
    Questions.push_back(FileName);
    return AllowLowSpace;
  }
  void RunStateChanged() override { ++StateChanges; }

  std::vector<std::string> Lines;
  std::vector<std::string> TestFiles;
  std::vector<std::string> Questions;
  // -1 marks a gauge that was never set.
  std::int64_t GaugeMax = -1;
  std::int64_t GaugePosition = -1;
  bool AllowOverwrite = false;
  bool AllowLowSpace = false;
  int StateChanges = 0;
  std::function<void()> OnProgress;
};

// Unit is an index into the size units; the plan cases show that 0 is bytes, 1 KiB, 2 MiB, 3 GiB
// and 4 TiB.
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

// The size is multiplied by its unit and then rounded to whole blocks, half a block rounding up.
// 48 KiB over 32 KiB blocks is 1.5, which gives 2 blocks or 65,536 bytes, while 15 KiB is under
// half a block and gives none.
TEST_P(PlanTest, RoundsTheSizeToWholeBlocks) {
  EnglishNumbers Numbers;
  const TPlanCase& Case = GetParam();
  const TBenchmarkPlan Plan = PlanBenchmark(Settings(TBenchmarkTest::Write, "x", Case.Size, Case.Unit, Case.Buffer));
  EXPECT_EQ(Plan.BlockCount, Case.BlockCount);
  EXPECT_EQ(Plan.FileSize, Case.FileSize);
}

// Rounding INT64_MAX bytes to the nearest 1 GiB block would give 2^33 blocks, which is out of
// range, so the plan keeps 8,589,934,591 blocks. An empty block size takes 32,768, as 1 MiB / 32
// blocks shows.
INSTANTIATE_TEST_SUITE_P(Sizes, PlanTest,
                         testing::Values(TPlanCase{"Default", "32", 2, "32768", 1024, 33554432},
                                         TPlanCase{"RoundsDown", "33", 1, "32768", 1, 32768},
                                         TPlanCase{"RoundsUp", "48", 1, "32768", 2, 65536},
                                         TPlanCase{"BelowHalfABlockIsNothing", "15", 1, "32768", 0, 0},
                                         TPlanCase{"Zero", "0", 2, "32768", 0, 0},
                                         TPlanCase{"EmptyBufferTakesTheDefault", "1", 2, "", 32, 1048576},
                                         TPlanCase{"GroupedDigits", "1,024", 0, "1,024", 1, 1024},
                                         TPlanCase{"TiB", "4", 4, "1073741824", 4096, 4398046511104},
                                         TPlanCase{"FractionOfAGiB", "1.5", 3, "32768", 49152, 1610612736},
                                         TPlanCase{"FractionRoundedToBlocks", "1.5", 1, "1000", 2, 2000},
                                         // 1.5 bytes are 2 whole bytes, which are half a block of 4 and round up to it.
                                         TPlanCase{"WholeBytesThenWholeBlocks", "1.5", 0, "4", 1, 4},
                                         TPlanCase{"LargestSizeStaysInRange", "9223372036854775807", 0, "1073741824",
                                                   8589934591, 9223372035781033984}),
                         [](const testing::TestParamInfo<TPlanCase>& Info) { return std::string(Info.param.Name); });

// Each row breaks one rule: text that is not a number, a block of zero or of 1 GiB plus one byte,
// a negative size, 8,388,608 TiB (2^63 bytes), and a unit suffix typed into a number field.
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

TEST(PlanFlags, FollowTheToggles) {
  struct TCase {
    TBenchmarkTest Test;
    bool Random, ThroughCache, WriteThrough;
    std::uint32_t Flags;
  };
  // Each row differs from the first in one or two toggles, so a wrong bit shows up in the row that
  // set it. The memory test expects no flags and opens no file.
  for (const TCase& Case : {TCase{TBenchmarkTest::Write, false, false, false, 0x28000118},
                            TCase{TBenchmarkTest::Write, false, true, false, 0x08000118},
                            TCase{TBenchmarkTest::Read, true, false, false, 0x10000118},
                            TCase{TBenchmarkTest::Write, true, false, true, 0x90000118},
                            TCase{TBenchmarkTest::Write, false, false, true, 0xA8000118},
                            TCase{TBenchmarkTest::Read, false, false, true, 0x28000118},
                            TCase{TBenchmarkTest::Memory, false, false, false, 0}}) {
    TBenchmarkSettings S = Settings(Case.Test, "x", "1", 2, "4096");
    S.Random = Case.Random;
    S.ThroughCache = Case.ThroughCache;
    S.WriteThrough = Case.WriteThrough;
    EXPECT_EQ(PlanBenchmark(S).OpenFlags, Case.Flags)
        << TestName(Case.Test) << Case.Random << Case.ThroughCache << Case.WriteThrough;
  }
}

// The header gives the bytes, the size in binary units and the block count, with "block" in the
// singular for one.
TEST(ResultLinesTest, ComposeTheFourLines) {
  EnglishNumbers Numbers;
  TBenchmarkResult Result;
  Result.Plan = PlanBenchmark(Settings(TBenchmarkTest::Write, "x", "32", 2, "32768"));
  EXPECT_EQ(HeaderLine(Result.Plan), "Writing: 33,554,432 B (32 MiB)  - 1,024 blocks");
  Result.Plan = PlanBenchmark(Settings(TBenchmarkTest::Read, "x", "32", 1, "32768"));
  EXPECT_EQ(HeaderLine(Result.Plan), "Reading: 32,768 B (32 KiB)  - 1 block");

  // 61,234 ms shows as minutes, seconds and milliseconds, and 1,572,864 B/s as 1.5 MiB/s.
  Result.Bytes = 33554432;
  Result.ElapsedTicks = 1;
  Result.Milliseconds = 61234;
  Result.Speed = 1572864;
  auto Lines = ResultLines(Result);
  EXPECT_EQ(Lines[0], "Success: 33,554,432 B (32 MiB)");
  EXPECT_EQ(Lines[1], "Time: 1:01.234 s");
  EXPECT_EQ(Lines[2], "Speed: 1,572,864 B/s (1.5 MiB/s)");

  // With no elapsed ticks the speed is only a lower bound, so both figures get a > sign.
  Result.ElapsedTicks = 0;
  Result.Speed = 32768;
  EXPECT_EQ(ResultLines(Result)[2], "Speed: >32,768 B/s ( >32 KiB/s)");
}

class RunTest : public testing::Test {
 protected:
  // Stores RunBenchmark's start outcome in Outcome, so one fixture can run several times. Each run
  // replaces the view's lines, while TestFiles and Questions keep growing across runs.
  TBenchmarkResult Run(const TBenchmarkSettings& S) {
    TBenchmarkResult Result;
    Outcome = RunBenchmark(Process, S, View, Result);
    return Result;
  }
  static std::int64_t SizeOf(const std::string& File) { return std::int64_t(fs::file_size(File)); }

  EnglishNumbers Numbers;
  // Records each message dialog the run raises in Requests.
  TScriptedAnswers Answers;
  TTempFolder Folder;
  TProcess Process;
  TRecordingView View;
  TRunStart Outcome = TRunStart::NotStarted;
  // Built from Folder, so it must stay declared after Folder.
  std::string Name = Folder / "Test.tmp";
};

TEST_F(RunTest, UnbufferedWriteThenReadMoveEveryBlock) {
  // WriteCount and WriteBytes are global counters, so the test compares their differences and
  // earlier writes do not matter.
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
  // Four lines, a gauge of 1,024 blocks run to its end, the file reported once and two state
  // changes.
  EXPECT_EQ(View.Lines.size(), 4u);
  EXPECT_EQ(View.Lines[1], "Success: 33,554,432 B (32 MiB)");
  EXPECT_EQ(View.GaugeMax, 1024);
  EXPECT_EQ(View.GaugePosition, 1024);
  EXPECT_EQ(View.TestFiles, std::vector<std::string>{Name});
  EXPECT_EQ(View.StateChanges, 2);
  EXPECT_EQ(Process.Status(), psIdle);
  EXPECT_TRUE(Answers.Requests.empty());

  std::ifstream Content(Name, std::ios::binary);
  std::vector<char> Block(32768);
  Content.read(Block.data(), 32768);
  // Checks that byte j of the first block holds j modulo 256.
  for (std::size_t j = 0; j < Block.size(); ++j) ASSERT_EQ(std::uint8_t(Block[j]), std::uint8_t(j)) << j;

  // Reading back the full-length file just written raises no question.
  Result = Run(Settings(TBenchmarkTest::Read, Name, "32", 2, "32768"));
  EXPECT_EQ(Result.Blocks, 1024);
  EXPECT_EQ(View.Lines[0], "Reading: 33,554,432 B (32 MiB)  - 1,024 blocks");
  EXPECT_TRUE(Answers.Requests.empty());
}

TEST_F(RunTest, RandomWriteLeavesTheFullLength) {
  TBenchmarkSettings S = Settings(TBenchmarkTest::Write, Name, "1", 2, "4096");
  S.Random = true;
  // A random write of 1 MiB in 4 KiB blocks moves 256 blocks and leaves the file at its full 1 MiB
  // length.
  EXPECT_EQ(Run(S).Blocks, 256);
  EXPECT_EQ(SizeOf(Name), 1048576);
  S.Test = TBenchmarkTest::Read;
  EXPECT_EQ(Run(S).Blocks, 256);
}

TEST_F(RunTest, RandomRunOfOneBlockAndOfNoBlock) {
  // With unit 0, 4,096 bytes are exactly one 4 KiB block.
  TBenchmarkSettings S = Settings(TBenchmarkTest::Write, Name, "4096", 0, "4096");
  S.Random = true;
  EXPECT_EQ(Run(S).Blocks, 1);
  EXPECT_EQ(SizeOf(Name), 4096);
  // A size of zero still runs and reports, with the size written out as 0 bytes.
  S.FileSizeText = "0";
  EXPECT_EQ(Run(S).Blocks, 0);
  EXPECT_EQ(View.Lines[0], "Writing: 0 B (0 bytes)  - 0 blocks");
  EXPECT_EQ(View.Lines[1], "Success: 0 B (0 bytes)");
  EXPECT_TRUE(Answers.Requests.empty()) << "an empty random write seeks nowhere";
}

TEST_F(RunTest, AbortEndsTheLoopAtTheNextUpdate) {
  // Aborting at the first update, position 0, stops the loop before any block is counted, and the
  // file stays below its planned 1 MiB.
  View.OnProgress = [&] {
    if (View.GaugePosition == 0) Process.Abort();
  };
  TBenchmarkResult Result = Run(Settings(TBenchmarkTest::Write, Name, "1", 2, "4096"));
  EXPECT_EQ(Result.Outcome, TRunOutcome::Aborted);
  EXPECT_EQ(Result.Blocks, 0) << "the block just transferred is not counted";
  EXPECT_EQ(Result.Bytes, 0);
  ASSERT_EQ(View.Lines.size(), 4u);
  EXPECT_EQ(View.Lines[1], "Aborted: 0 B (0 bytes)");
  EXPECT_LT(SizeOf(Name), 1048576);
  EXPECT_EQ(Process.Status(), psIdle);
}

TEST_F(RunTest, ReadOfAMissingFileAsksOnceAndFailsWithNoBlocks) {
  // The missing file raises one retry question; with the scripted answers, the run then fails with
  // nothing read.
  TBenchmarkResult Result = Run(Settings(TBenchmarkTest::Read, Name, "1", 2, "4096"));
  EXPECT_EQ(Result.Outcome, TRunOutcome::Failed);
  EXPECT_FALSE(Result.ErrorText.empty());
  EXPECT_EQ(Result.Blocks, 0);
  ASSERT_EQ(View.Lines.size(), 4u);
  EXPECT_EQ(View.Lines[1], "Failed: 0 B (0 bytes)");
  ASSERT_EQ(Answers.Requests.size(), 1u);
  EXPECT_TRUE(Answers.Requests[0].RetryQuestion);
}

TEST_F(RunTest, ReadOfAShortFileFailsWithTheBytesRead) {
  struct TCase {
    std::int64_t Size, Blocks;
    const char* Line;
  };
  for (const TCase& Case :
       {TCase{12288, 3, "Failed: 12,288 B (12 KiB)"}, TCase{10000, 2, "Failed: 10,000 B (9.77 KiB)"}}) {
    for (bool ThroughCache : {false, true}) {
      // Cleared on each pass, so the count of one belongs to this run alone.
      Answers.Requests.clear();
      WriteFileBytes(Name, std::string(std::size_t(Case.Size), 'r'));
      TBenchmarkSettings S = Settings(TBenchmarkTest::Read, Name, "32", 1, "4096");
      S.ThroughCache = ThroughCache;
      const TBenchmarkResult Result = Run(S);
      const std::string Label = std::to_string(Case.Size) + (ThroughCache ? " through the cache" : " unbuffered");
      EXPECT_EQ(Result.Outcome, TRunOutcome::Failed) << Label;
      EXPECT_FALSE(Result.ErrorText.empty()) << Label;
      EXPECT_EQ(Result.Blocks, Case.Blocks) << Label;
      EXPECT_EQ(Result.Bytes, Case.Size) << Label << ": the bytes read, with the part of the last block";
      ASSERT_EQ(View.Lines.size(), 4u);
      EXPECT_EQ(View.Lines[1], Case.Line) << Label;
      ASSERT_EQ(Answers.Requests.size(), 1u) << Label;
      EXPECT_EQ(Answers.Requests[0].Level, mlWarning) << Label;
    }
  }
}

TEST_F(RunTest, AWriteOntoAFullDiskFailsWithTheBytesThatReachedTheFile) {
  // Mounts a 1 MiB file system for the test; Mounted is false when that cannot be done.
  TSmallMount Small("size=1m");
  if (!Small.Mounted) GTEST_SKIP() << "needs root to mount a small file system";
  const std::string Full = Small.Dir + "/Test.tmp";
  // A block size that is no divisor of the space, through the cache, so the last write stops inside a block.
  TBenchmarkSettings S = Settings(TBenchmarkTest::Write, Full, "2", 2, "3000");
  S.ThroughCache = true;
  // 2 MiB needs more than the free space, so the low-space question is asked; answering yes lets
  // the write go on until the disk is full.
  View.AllowLowSpace = true;
  const TBenchmarkResult Result = Run(S);
  ASSERT_EQ(Outcome, TRunStart::Ran);
  EXPECT_EQ(View.Questions, std::vector<std::string>{Full}) << "the write needs more than the free space";
  EXPECT_EQ(Result.Outcome, TRunOutcome::Failed);
  EXPECT_FALSE(Result.ErrorText.empty());
  EXPECT_EQ(Result.Bytes, SizeOf(Full)) << "Bytes are what reached the file";
  EXPECT_GT(Result.Bytes, Result.Blocks * 3000) << "the part of the last block that reached the file counts";
  EXPECT_LT(Result.Bytes, (Result.Blocks + 1) * 3000) << "never a whole block more";
  ASSERT_EQ(View.Lines.size(), 4u);
  // Only the start of the line is checked, since the byte count depends on the file system's free
  // space.
  EXPECT_EQ(View.Lines[1].rfind("Failed: " + FormatNumber(Result.Bytes, 0, nsLocale) + " B", 0), 0u) << View.Lines[1];
  EXPECT_EQ(View.TestFiles, std::vector<std::string>{Full});
}

// A user who takes a while to answer says nothing about the disk.
TEST_F(RunTest, TimeInAMessageDialogIsLeftOutOfTheMeasuredSpan) {
  // Each dialog sleeps 300 ms, and both runs must report less than half of that, 150 ms, so a span
  // that included the dialog would fail.
  static constexpr std::int64_t DialogNanoseconds = 300'000'000;
  Answers.OnRequest = [](const TMessageRequest&) {
    std::this_thread::sleep_for(std::chrono::nanoseconds(DialogNanoseconds));
  };
  const std::string Short = Folder / "Short.tmp";
  WriteFileBytes(Short, std::string(10000, 's'));
  // The open of a missing file asks before any block; a short read warns inside the block loop.
  for (const std::string& File : {Name, Short}) {
    Answers.Requests.clear();
    const TBenchmarkResult Result = Run(Settings(TBenchmarkTest::Read, File, "32", 1, "4096"));
    ASSERT_EQ(Answers.Requests.size(), 1u) << File;
    EXPECT_EQ(Result.Outcome, TRunOutcome::Failed) << File;
    EXPECT_LT(Result.ElapsedNanoseconds, DialogNanoseconds / 2) << File << ": the time the dialog was open counted";
    EXPECT_LT(Result.Milliseconds, DialogNanoseconds / 2 / 1000000) << File;
  }
}

TEST_F(RunTest, MemoryTestFillsEveryBlock) {
  // 8 MiB in 1 MiB blocks gives 8 blocks and 8,388,608 bytes, with no file touched.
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
  // Only the middle hook is set; it runs on each wait of the event pump, and calling Pause while
  // paused resumes the run. The returned hooks are put back right after the run.
  const TLongOperationHooks Saved = SetLongOperationHooks({nullptr,
                                                           [&] {
                                                             if (Process.Status() == psPaused && ++PausedPumps == 3)
                                                               Process.Pause();
                                                           },
                                                           nullptr});
  // The first update, position 0, is skipped. The next one pauses, and any update after the pump
  // has resumed aborts.
  View.OnProgress = [&] {
    Positions.push_back(View.GaugePosition);
    if (View.GaugePosition == 0) return;
    if (PausedPumps == 0)
      Process.Pause();
    else
      Process.Abort();
  };
  // 1 GiB in 1 MiB blocks gives a gauge of 1,024, far more than the run reaches before the abort.
  const TBenchmarkResult Result = Run(Settings(TBenchmarkTest::Memory, "", "1", 3, "1048576"));
  SetLongOperationHooks(Saved);
  EXPECT_EQ(Result.Outcome, TRunOutcome::Aborted);
  EXPECT_EQ(PausedPumps, 3) << "the loop waited in the pause";
  EXPECT_EQ(View.GaugeMax, 1024);
  ASSERT_GE(Positions.size(), 3u);
  EXPECT_GT(Positions[1], 0) << "the gauge moved";
  EXPECT_GT(Result.Blocks, Positions[1]) << "the run went on after the pause";
  EXPECT_LT(Result.Blocks, 1024);
  EXPECT_EQ(View.GaugePosition, Result.Blocks);
  EXPECT_EQ(Result.Bytes, Result.Blocks * 1048576);
  ASSERT_EQ(View.Lines.size(), 4u);
  EXPECT_EQ(View.Lines[1].rfind("Aborted: ", 0), 0u) << View.Lines[1];
}

// Another run holds the file (a claim through its own handle): this run neither
// writes, empties, marks nor records it, and says why.
TEST_F(RunTest, AFileInUseByAnotherRunIsLeftToIt) {
  Run(Settings(TBenchmarkTest::Write, Name, "8", 1, "4096"));
  ASSERT_EQ(SizeOf(Name), 8192);
  // The exclusive flock is taken through a separate descriptor, so this run's own open finds the
  // file locked.
  const int Other = ::open(Name.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(Other, 0);
  ASSERT_EQ(::flock(Other, LOCK_EX), 0);
  View.TestFiles.clear();
  for (TBenchmarkTest Kind : {TBenchmarkTest::Write, TBenchmarkTest::Read}) {
    // A write and a read are both refused for the same reason, and neither moves a byte.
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
  // A file the program did not make: the write asks first, and a refusal leaves the file untouched
  // with no lines shown.
  std::ofstream(Name) << "precious";
  Run(Settings(TBenchmarkTest::Write, Name, "8", 1, "4096"));
  EXPECT_EQ(Outcome, TRunStart::Refused);
  EXPECT_EQ(SizeOf(Name), 8) << "nothing was opened";
  EXPECT_TRUE(View.Lines.empty());
  EXPECT_EQ(Process.Status(), psIdle);

  View.AllowOverwrite = true;
  // The second question belongs to this run; agreeing lets the write replace the content and mark
  // the file as a test file.
  Run(Settings(TBenchmarkTest::Write, Name, "8", 1, "4096"));
  EXPECT_EQ(SizeOf(Name), 8192);
  EXPECT_EQ(View.Questions.size(), 2u);
  EXPECT_FALSE(CheckTestFile(Name, true, 0).Foreign) << "the write marked the file as a test file";
  Run(Settings(TBenchmarkTest::Write, Name, "8", 1, "4096"));
  EXPECT_EQ(View.Questions.size(), 2u) << "a test file is rewritten without asking";
}

TEST_F(RunTest, ABadSizeEndsTheRunBeforeAnythingHappens) {
  // The size text fails to convert before anything is written or shown, yet the state still
  // changes twice and the process ends idle.
  EXPECT_THROW(Run(Settings(TBenchmarkTest::Write, Name, "lots", 2, "32768")), EConvertError);
  EXPECT_TRUE(View.Lines.empty());
  EXPECT_FALSE(fs::exists(Name));
  EXPECT_EQ(Process.Status(), psIdle);
  EXPECT_EQ(View.StateChanges, 2);
}

TEST_F(RunTest, ASecondStartDuringARunDoesNothing) {
  // With the process already started, RunBenchmark returns NotStarted and shows nothing; Finish
  // then ends the process this test started.
  Process.Start();
  Run(Settings(TBenchmarkTest::Memory, "", "1", 2, "4096"));
  EXPECT_EQ(Outcome, TRunStart::NotStarted);
  EXPECT_TRUE(View.Lines.empty());
  Process.Finish();
}

}  // namespace
