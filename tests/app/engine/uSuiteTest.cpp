// The suite's cases, the settings each one runs with, when it stops, and its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "app/engine/uProcess.h"
#include "app/engine/uSuite.h"
#include "app/report/uResultText.h"
#include "app/report/uSuiteTable.h"

namespace {

std::size_t Columns(const std::string& Text) {
  return std::size_t(std::count_if(Text.begin(), Text.end(), [](char Byte) { return (Byte & 0xC0) != 0x80; }));
}

TEST(Suite, WritesComeFirstAndEveryKindRunsDeepAndShallow) {
  const std::vector<TSuiteCase> Cases = SuiteCases();
  ASSERT_EQ(Cases.size(), 8u);
  for (std::size_t k = 0; k < Cases.size(); ++k) {
    EXPECT_EQ(Cases[k].Test, k < 4 ? TBenchmarkTest::Write : TBenchmarkTest::Read) << k;
    EXPECT_EQ(Cases[k].BufferSize, Cases[k].Random ? 4096 : 1048576) << k;
    EXPECT_EQ(Cases[k].QueueDepth, k % 2 ? 1 : Cases[k].Random ? 32 : 8) << k;
    EXPECT_EQ(Cases[k].Random, k % 4 >= 2) << k;
  }
}

TEST(Suite, SettingsKeepTheFileAndBypassTheCache) {
  TBenchmarkSettings Base;
  Base.FileName = "/tmp/suite.tmp";
  Base.FileSizeText = "3";
  Base.UnitIndex = 3;
  Base.ThroughCache = true;
  Base.Measure.Passes = 2;
  for (const TSuiteCase& Case : SuiteCases()) {
    const TBenchmarkSettings Settings = SuiteSettings(Base, Case);
    EXPECT_EQ(Settings.FileName, Base.FileName);
    EXPECT_EQ(Settings.FileSizeText, "3");
    EXPECT_EQ(Settings.UnitIndex, 3);
    EXPECT_EQ(Settings.Test, Case.Test);
    EXPECT_EQ(Settings.Random, Case.Random);
    EXPECT_EQ(Settings.Measure.DirectRandom, Case.Random) << "random cases move whole blocks past the cache";
    EXPECT_FALSE(Settings.ThroughCache);
    EXPECT_EQ(Settings.BufferSizeText, std::to_string(Case.BufferSize));
    EXPECT_EQ(Settings.Measure.QueueDepth, Case.QueueDepth);
    EXPECT_EQ(Settings.Measure.Passes, 2);
  }
}

TBenchmarkResult ResultOf(const TSuiteCase& Case) {
  TBenchmarkResult Result;
  Result.Plan.Test = Case.Test;
  Result.Plan.Random = Case.Random;
  Result.Plan.BufferSize = Case.BufferSize;
  Result.Plan.Measure.QueueDepth = Case.QueueDepth;
  return Result;
}

TEST(Suite, TableAlignsItsColumnsAndShowsUnfinishedCases) {
  const std::vector<TSuiteCase> Cases = SuiteCases();
  std::vector<TBenchmarkResult> Results = {ResultOf(Cases[2]), ResultOf(Cases[0]), ResultOf(Cases[7])};
  Results[0].Speed = 123456789;
  Results[0].Iops = 30141;
  for (int k = 0; k < 100; ++k) Results[0].Latency.Add(81200);
  Results[0].Notes = {"one", "two"};
  Results[1].Speed = 2000000000;
  Results[2].Outcome = TRunOutcome::Failed;
  const std::vector<std::string> Lines = ::Lines(SuiteTable(Results));
  ASSERT_EQ(Lines.size(), 4u);
  for (const std::string& Line : Lines) EXPECT_EQ(Columns(Line), Columns(Lines[0])) << Line;
  EXPECT_EQ(Lines[0].rfind("Case", 0), 0u);
  EXPECT_EQ(Lines[1].rfind(SuiteCaseName(Cases[2]), 0), 0u) << Lines[1];
  for (const char* Cell : {"123.5", "30141", "81.2 µs", "2"}) EXPECT_NE(Lines[1].find(Cell), std::string::npos) << Cell;
  EXPECT_NE(Lines[2].find("2000.0"), std::string::npos) << Lines[2];
  EXPECT_NE(Lines[2].find(" - "), std::string::npos) << "no latency timed: " << Lines[2];
  EXPECT_NE(Lines[3].find("failed"), std::string::npos) << Lines[3];
  // The figures end on one column: the speed's last digit stands where its heading ends.
  const std::size_t HeadingEnd = Lines[0].find("MB/s") + 4;
  EXPECT_EQ(Lines[1].substr(HeadingEnd - 5, 5), "123.5") << Lines[1];
}

// What happens to the file or the run at one case of a suite.
enum class TAtCase : std::uint8_t {
  Emptied,   // the file is emptied before the case, so it and every read after it fail
  Aborted,   // the user aborts the case
  Replaced,  // a file of the user's takes the test file's place, which the user keeps
};

struct TStopCase {
  const char* Name;
  TAtCase What;
  std::size_t At;  // the case
  std::size_t Ran;
  TRunStart Start;
  TRunOutcome From;  // the outcome of the case At and those after it that ran; those before it are done
};

void PrintTo(const TStopCase& Case, std::ostream* Out) { *Out << Case.Name; }

class SuiteStops : public testing::TestWithParam<TStopCase> {
 protected:
  // Does to the case what the row says.
  class TView : public TSuiteView {
   public:
    explicit TView(SuiteStops& ATest) : Test(ATest) {}
    void SetGaugeMax(std::int64_t) override {}
    void SetGaugePosition(std::int64_t) override {
      if (Test.Row.What == TAtCase::Aborted && Current == Test.Row.At) Test.Process.Abort();
    }
    void TestFileUsed(const TTestFile&) override {}
    bool ConfirmOverwrite(const std::string&) override { return false; }
    bool ConfirmLowSpace(const std::string&, std::int64_t, std::int64_t) override { return true; }
    void CaseStarting(std::size_t Index, std::size_t, const TSuiteCase&) override {
      Current = Index;
      if (Index != Test.Row.At) return;
      if (Test.Row.What == TAtCase::Emptied) std::filesystem::resize_file(Test.Name, 0);
      if (Test.Row.What == TAtCase::Replaced) {
        std::filesystem::remove(Test.Name);
        std::ofstream(Test.Name) << "precious";
      }
    }

   private:
    SuiteStops& Test;
    std::size_t Current = 0;
  };

  SuiteStops() {
    // Every block is a progress update, so an abort is seen at the next block.
    Process.UpdateInterval = 0;
    Base.FileName = Name;
    Base.FileSizeText = "1";
    Base.UnitIndex = 2;
  }

  const TStopCase& Row = GetParam();
  TScriptedAnswers Answers;
  TTempFolder Folder;
  std::string Name = Folder / "Test.tmp";
  TProcess Process;
  TBenchmarkSettings Base;
  TView View{*this};
};

// A failed case shows in the table and the next case may well run; an abort,
// or a case whose file may not be used, ends the suite.
TEST_P(SuiteStops, AfterAnAbortOrARefusalOnly) {
  const TSuiteRun Suite = RunSuite(Process, Base, View);
  EXPECT_EQ(Suite.Start, Row.Start);
  ASSERT_EQ(Suite.Results.size(), Row.Ran);
  for (std::size_t k = 0; k < Suite.Results.size(); ++k)
    EXPECT_EQ(Suite.Results[k].Outcome, k < Row.At ? TRunOutcome::Done : Row.From) << k;
  EXPECT_EQ(Process.Status(), psIdle);
  if (Row.What == TAtCase::Replaced) {
    std::ifstream Kept(Name);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Kept), {}), "precious");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SuiteStops,
    testing::Values(TStopCase{"FailedReadsGoOn", TAtCase::Emptied, 4, 8, TRunStart::Ran, TRunOutcome::Failed},
                    TStopCase{"AbortEnds", TAtCase::Aborted, 1, 2, TRunStart::Ran, TRunOutcome::Aborted},
                    TStopCase{"RefusedFileEnds", TAtCase::Replaced, 2, 2, TRunStart::Refused, TRunOutcome::Done}),
    [](const testing::TestParamInfo<TStopCase>& Info) { return std::string(Info.param.Name); });

TEST(Suite, CaseNamesSayWhatRuns) {
  EXPECT_EQ(SuiteCaseName({TBenchmarkTest::Write, false, 1048576, 8}), "Sequential 1 MiB write, depth 8");
  EXPECT_EQ(SuiteCaseName({TBenchmarkTest::Read, true, 4096, 32}), "Random 4 KiB read, depth 32");
}

}  // namespace
