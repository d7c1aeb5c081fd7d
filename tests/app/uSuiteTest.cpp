// The suite's cases, the settings each one runs with, and its table.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "TestSupport.h"
#include "app/uSuite.h"

namespace {

// Counts characters rather than bytes by skipping UTF-8 continuation bytes (those of the form
// 10xxxxxx), so "81.2 µs", eight bytes, counts as seven columns and lines holding "µ" can be
// compared by width.
std::size_t Columns(const std::string& Text) {
  return std::size_t(std::count_if(Text.begin(), Text.end(), [](char Byte) { return (Byte & 0xC0) != 0x80; }));
}

TEST(Suite, WritesComeFirstAndEveryKindRunsDeepAndShallow) {
  const std::vector<TSuiteCase> Cases = SuiteCases();
  ASSERT_EQ(Cases.size(), 8u);
  // The index fixes each case: k below 4 writes, k % 4 of 2 or 3 is random, odd k runs at depth 1
  // and even k at 32 when random or 8 when sequential; so Cases[2] is a random 4 KiB write at
  // depth 32 and Cases[7] a random read at depth 1.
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
  // ThroughCache is set on the base only to show that SuiteSettings clears it for every case,
  // while the file, size text, unit and passes pass through unchanged.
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

// Gives a result whose plan matches the case, which is what the table row is named from; speed,
// figures and outcome stay at their defaults.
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
  // 123456789 bytes per second must show as 123.5 MB/s, and the 2000000000 below as 2000.0.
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

TEST(Suite, CaseNamesSayWhatRuns) {
  EXPECT_EQ(SuiteCaseName({TBenchmarkTest::Write, false, 1048576, 8}), "Sequential 1 MiB write, depth 8");
  EXPECT_EQ(SuiteCaseName({TBenchmarkTest::Read, true, 4096, 32}), "Random 4 KiB read, depth 32");
}

}  // namespace
