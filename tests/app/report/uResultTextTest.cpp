// A result's lines and the suite's table, against what the window's panel and
// torvane-cli showed of the same results (tests/fixtures/results/lines.txt:
// after a line "# <result> panel" the panel's lines, after "# <result> cli"
// what torvane-cli printed without --details).
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <map>

#include "EnglishNumbers.h"
#include "app/report/uResultText.h"
#include "app/report/uSuiteTable.h"

namespace {

using TBlocks = std::map<std::string, std::vector<std::string>>;

// Finds the fixture relative to this source file's directory, taken from __FILE__. Each line
// starting with "# " opens a block named by the rest of that line, and later lines join it until
// the next such line. Lines before the first header are dropped. A missing file yields an empty
// map, which the count check in the parameterised test then reports.
TBlocks ReadFixture() {
  const std::string Here = __FILE__;
  std::ifstream Stream(Here.substr(0, Here.rfind('/')) + "/../../fixtures/results/lines.txt");
  TBlocks Blocks;
  std::vector<std::string>* Block = nullptr;
  for (std::string Line; std::getline(Stream, Line);)
    if (Line.rfind("# ", 0) == 0)
      Block = &Blocks[Line.substr(2)];
    else if (Block)
      Block->push_back(Line);
  return Blocks;
}

const TBlocks& Fixture() {
  // Parsed once on first use, then shared by every test in the file.
  static const TBlocks Blocks = ReadFixture();
  return Blocks;
}

// Makes a result that moved Blocks whole blocks, so Bytes is Buffer * Blocks. Callers change Bytes
// or other fields themselves for partial moves.
TBenchmarkResult Moved(TBenchmarkTest Test, std::int64_t Buffer, std::int64_t BlockCount, std::int64_t Blocks) {
  TBenchmarkResult Result;
  Result.Plan.Test = Test;
  Result.Plan.BufferSize = Buffer;
  Result.Plan.BlockCount = BlockCount;
  Result.Plan.FileSize = Buffer * BlockCount;
  Result.Blocks = Blocks;
  Result.Bytes = Buffer * Blocks;
  return Result;
}

// A clock of nanosecond ticks.
void Timed(TBenchmarkResult& Result, std::int64_t Milliseconds) {
  Result.ElapsedTicks = Milliseconds * 1000000;
  Result.ElapsedNanoseconds = Result.ElapsedTicks;
  Result.Milliseconds = Milliseconds;
  Result.Speed = Milliseconds ? Result.Bytes * 1000 / Milliseconds : Result.Bytes;
  Result.Iops = Milliseconds ? Result.Blocks * 1000 / Milliseconds : Result.Blocks;
}

struct TResultCase {
  const char* Name;
  std::function<TBenchmarkResult()> Make;
};

void PrintTo(const TResultCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The order matters: the suite table test below reuses these cases by index, cycling through them,
// so reordering changes what that table must show.
const std::vector<TResultCase> ResultCases = {
    {"success",
     [] {
       TBenchmarkResult R = Moved(TBenchmarkTest::Write, 32768, 1024, 1024);
       Timed(R, 250);
       for (int k = 0; k < 100; ++k) R.Latency.Add(50000 + k * 1000);
       return R;
     }},
    {"aborted",
     [] {
       TBenchmarkResult R = Moved(TBenchmarkTest::Read, 1048576, 64, 10);
       R.Outcome = TRunOutcome::Aborted;
       Timed(R, 61234);
       return R;
     }},
    {"failed",
     [] {
       TBenchmarkResult R = Moved(TBenchmarkTest::Write, 4096, 256, 3);
       R.Outcome = TRunOutcome::Failed;
       R.ErrorText = "Error Code 28 - No space left on device (pwrite)";
       // 512 extra bytes leave Bytes off a block boundary: three full blocks of 4096 and part of a
       // fourth.
       R.Bytes += 512;
       Timed(R, 7);
       for (std::int64_t Ns : {812, 40500, 1234567}) R.Latency.Add(Ns);
       return R;
     }},
    {"nothing",
     [] {
       // A plan of zero blocks, so there is nothing to move and the file size is 0.
       TBenchmarkResult R = Moved(TBenchmarkTest::Write, 32768, 0, 0);
       Timed(R, 3);
       return R;
     }},
    {"memory",
     [] {
       TBenchmarkResult R = Moved(TBenchmarkTest::Memory, 1048576, 8, 8);
       Timed(R, 0);
       return R;
     }},
    {"passes-and-notes",
     [] {
       // 48 blocks against a plan of 16 makes three passes, matching the three pass speeds of 1, 3
       // and 2 MiB/s.
       TBenchmarkResult R = Moved(TBenchmarkTest::Write, 65536, 16, 48);
       Timed(R, 1500);
       R.PassSpeeds = {1048576, 3145728, 2097152};
       R.Verified = true;
       R.VerifiedBytes = 1048576;
       R.Notes = {"The file system compresses: the figure may be higher than the device's.",
                  "Another program read or wrote the same disk during the run."};
       for (int k = 0; k < 48; ++k) R.Latency.Add(900000 + k * 25000);
       return R;
     }},
    {"mismatch",
     [] {
       TBenchmarkResult R = Moved(TBenchmarkTest::Write, 4096, 4, 4);
       Timed(R, 1);
       R.Verified = true;
       R.VerifiedBytes = 16384;
       R.VerifyMismatch = 12345;
       return R;
     }},
};

class ResultText : public testing::TestWithParam<TResultCase> {
 protected:
  EnglishNumbers Numbers;
};

TEST_P(ResultText, LinesAreThoseThePanelAndTorvaneCliShowed) {
  const std::string Name = GetParam().Name;
  const TBenchmarkResult Result = GetParam().Make();
  // Both blocks must exist for this case; otherwise at() below would throw instead of failing
  // cleanly.
  ASSERT_EQ(Fixture().count(Name + " panel") + Fixture().count(Name + " cli"), 2u) << Name;
  EXPECT_EQ(PanelLines(Result, TDetails::With), Fixture().at(Name + " panel"));
  const std::vector<std::string>& Cli = Fixture().at(Name + " cli");
  // The first cli line is the header, printed apart from the result lines that follow it.
  EXPECT_EQ(HeaderLine(Result.Plan), Cli.front());
  EXPECT_EQ(LinesAfterHeader(Result, TDetails::Without), std::vector<std::string>(Cli.begin() + 1, Cli.end()));
}

INSTANTIATE_TEST_SUITE_P(Results, ResultText, testing::ValuesIn(ResultCases),
                         [](const testing::TestParamInfo<TResultCase>& Info) {
                           std::string Name = Info.param.Name;
                           // Parameterised test names may not contain '-', so "passes-and-notes"
                           // becomes "passesandnotes".
                           std::erase(Name, '-');
                           return Name;
                         });

// The results above as the suite's eight cases, in turn.
// A run that failed before moving a byte shows one line that says what went
// wrong, and for a read of a missing file what to do, in the words of the
// program that ran it; the notes follow it. Any other run keeps its three lines.
TEST(NothingMoved, OneLineThatSaysWhatToDo) {
  const EnglishNumbers Numbers;
  struct TRow {
    const char* Name;
    TBenchmarkTest Test;
    TRunOutcome Outcome;
    std::int64_t Bytes;
    int ErrorCode;
    std::string ErrorText;
    std::string FileName;
    TReader Reader;
    std::string Line;  // empty: the three lines stay
  };
  const std::string Missing = "Error Code 2 - No such file or directory (open)";
  const TRow Rows[] = {
      {"MissingFileInTheWindow", TBenchmarkTest::Read, TRunOutcome::Failed, 0, ENOENT, Missing, "/data/Test.tmp",
       TReader::Window,
       "Failed: nothing was read: /data/Test.tmp does not exist. A read needs a test file, such as one that I/O "
       "Write left: click I/O Write first; its file stays until Delete or until the window closes."},
      {"MissingFileInTorvaneCliIsQuotedForTheShell", TBenchmarkTest::Read, TRunOutcome::Failed, 0, ENOENT, Missing,
       "/data/my tests/it's.tmp", TReader::CommandLine,
       "Failed: nothing was read: /data/my tests/it's.tmp does not exist. A read needs a test file, such as one "
       "that a write left with --keep: run torvane-cli write --keep --file '/data/my tests/it'\\''s.tmp' first."},
      {"RefusedWriteGivesItsReason", TBenchmarkTest::Write, TRunOutcome::Failed, 0, EACCES,
       "Error Code 13 - Permission denied (open)", "/data/Test.tmp", TReader::CommandLine,
       "Failed: nothing was written: Error Code 13 - Permission denied (open)."},
      {"MemoryWithoutAReason", TBenchmarkTest::Memory, TRunOutcome::Failed, 0, 0, "", "", TReader::Window,
       "Failed: nothing was filled."},
      {"FailedAfterSomeBytes", TBenchmarkTest::Read, TRunOutcome::Failed, 4096, EIO, "Error Code 5", "/d/T.tmp",
       TReader::Window, ""},
      {"AbortedBeforeAByte", TBenchmarkTest::Read, TRunOutcome::Aborted, 0, 0, "", "/d/T.tmp", TReader::Window, ""},
  };
  // Every row starts from a zero-block result, then sets the outcome, bytes and error. Rows with a
  // line must count as MovedNothing and print that line, then the note. The others keep four lines
  // after the header.
  for (const TRow& Row : Rows) {
    TBenchmarkResult Result = Moved(Row.Test, 4096, 8, 0);
    Result.Outcome = Row.Outcome;
    Result.Bytes = Row.Bytes;
    Result.ErrorCode = Row.ErrorCode;
    Result.ErrorText = Row.ErrorText;
    Result.Plan.FileName = Row.FileName;
    Result.Notes = {"A note."};
    const std::vector<std::string> Lines = LinesAfterHeader(Result, TDetails::With, Row.Reader);
    EXPECT_EQ(MovedNothing(Result), !Row.Line.empty()) << Row.Name;
    if (Row.Line.empty()) {
      EXPECT_EQ(Lines.size(), 4u) << Row.Name;
      continue;
    }
    // The single failure line comes first, then each note with "Note: " in front.
    EXPECT_EQ(Lines, (std::vector<std::string>{Row.Line, "Note: A note."})) << Row.Name;
    EXPECT_EQ(PanelLines(Result, TDetails::With, Row.Reader).size(), 3u) << Row.Name;
  }
}

TEST(SuiteTableText, IsTheTableTheProgramsShowed) {
  EnglishNumbers Numbers;
  const std::vector<TSuiteCase> Cases = SuiteCases();
  std::vector<TBenchmarkResult> Results;
  // Each suite case takes a result from ResultCases in turn, wrapping around, then overrides its
  // test, randomness, buffer size and queue depth.
  for (std::size_t k = 0; k < Cases.size(); ++k) {
    TBenchmarkResult Result = ResultCases[k % ResultCases.size()].Make();
    Result.Plan.Test = Cases[k].Test;
    Result.Plan.Random = Cases[k].Random;
    Result.Plan.BufferSize = Cases[k].BufferSize;
    Result.Plan.Measure.QueueDepth = Cases[k].QueueDepth;
    Results.push_back(Result);
  }
  std::string Expected;
  // getline dropped each line's newline in the fixture, so one is added back to rebuild the table
  // text exactly.
  for (const std::string& Line : Fixture().at("suite table")) Expected += Line + "\n";
  EXPECT_EQ(SuiteTable(Results), Expected);
}

}  // namespace
