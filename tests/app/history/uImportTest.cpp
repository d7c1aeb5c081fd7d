// Runs written elsewhere as JSON, read back and added to the run history once,
// and a history of the layout before hosts and ranks upgraded without a loss.
#include <gtest/gtest.h>

#include <cstdlib>
#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "app/history/uExport.h"
#include "app/history/uImport.h"
#include "app/report/uResultJson.h"

namespace {

using json = nlohmann::ordered_json;

// Builds a 64 KiB write of 16 blocks of 4096 bytes on File, timed at Nanoseconds, so tests can
// vary only the file name or the time taken.
TBenchmarkResult Sample(const std::string& File, std::int64_t Nanoseconds) {
  TBenchmarkResult R;
  R.Plan.Test = TBenchmarkTest::Write;
  R.Plan.FileName = File;
  R.Plan.BufferSize = 4096;
  R.Plan.BlockCount = 16;
  R.Plan.FileSize = 65536;
  R.Blocks = 16;
  R.Bytes = 65536;
  R.ElapsedNanoseconds = Nanoseconds;
  // Speed is bytes per second: Sample("/a", 1000) gives 65536 * 1000000000 / 1000 = 65536000000.
  R.Speed = 65536 * std::int64_t(1000000000) / Nanoseconds;
  return R;
}

// An object as torvane-cli --json prints it, printed at Timestamp on Host.
json Printed(const TBenchmarkResult& Result, const std::string& Timestamp, const std::string& Host) {
  // Empty device facts are passed, then the timestamp and host fields are set over whatever
  // ResultJson wrote.
  json Object = ResultJson(Result, os::TDeviceFacts{});
  Object["timestamp"] = Timestamp;
  Object["host"] = Host;
  // Writing the object out as text and parsing it back makes the test read the printed form rather
  // than the in-memory object.
  return json::parse(JsonOutput(Object, -1));
}

// Only the exact form yyyy-mm-ddThh:mm:ssZ, optionally with three fraction digits, is accepted. A
// space for T, a missing Z, hour 25, a two-digit fraction, empty text, or 29 February in 2023 all
// give -1. The fraction adds milliseconds: 1797433413000 + 250 = 1797433413250.
TEST(UtcMilliseconds, ReadsTheTimesTheProgramsWrite) {
  const struct {
    const char* Text;
    std::int64_t Expected;
  } Rows[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2026-12-16T15:03:33Z", 1797433413000},
      {"2026-12-16T15:03:33.250Z", 1797433413250},
      {"2024-02-29T00:00:01Z", 1709164801000},
      {"2023-02-29T00:00:01Z", -1},  // no such day
      {"2026-12-16 15:03:33Z", -1},
      {"2026-12-16T15:03:33", -1},
      {"2026-12-16T25:03:33Z", -1},
      {"2026-12-16T15:03:33.25Z", -1},
      {"", -1},
  };
  for (const auto& Row : Rows) EXPECT_EQ(UtcMilliseconds(Row.Text), Row.Expected) << Row.Text;
}

// A plain object reads as one rank on one host. Many reports three entries in ranks and two names
// in hosts. In every shape the first run takes its host and its time, 1797433413000, from the
// printed fields.
TEST(ReadImportedRuns, ReadsEveryShapeTheProgramsPrint) {
  const json One = Printed(Sample("/a", 1000), "2026-12-16T15:03:33Z", "node1");
  json Many = One;
  Many["ranks"] = json::array({One, One, One});
  Many["hosts"] = json::array({"node1", "node2"});
  const struct {
    const char* Name;
    std::string Text;
    std::size_t Runs;
    int Ranks, Hosts;
  } Rows[] = {
      {"one run", One.dump(), 1, 1, 1},
      {"a run of many", Many.dump(), 1, 3, 2},
      {"suite", json{{"cases", {One, One}}}.dump(), 2, 1, 1},
      {"array", json::array({One, One, One}).dump(2), 3, 1, 1},
      {"one object a line", One.dump() + "\n\n" + One.dump() + "\n", 2, 1, 1},
  };
  for (const auto& Row : Rows) {
    std::vector<THistoryRun> Runs;
    std::string Error;
    ASSERT_TRUE(ReadImportedRuns(Row.Text, Runs, Error)) << Row.Name << ": " << Error;
    ASSERT_EQ(Runs.size(), Row.Runs) << Row.Name;
    EXPECT_EQ(Runs[0].Host, "node1") << Row.Name;
    EXPECT_EQ(Runs[0].Time, 1797433413000) << Row.Name;
    EXPECT_EQ(Runs[0].Ranks, Row.Ranks) << Row.Name;
    EXPECT_EQ(Runs[0].Hosts, Row.Hosts) << Row.Name;
    EXPECT_EQ(Runs[0].Result.Bytes, 65536) << Row.Name;
  }
}

// Each text must fail and leave a message in Error. NoTime fails on its empty timestamp, "[]"
// holds no run, and in "{}\nnot json" one bad line fails the whole text.
TEST(ReadImportedRuns, RefusesWhatHoldsNoResult) {
  json NoTime = Printed(Sample("/a", 1000), "", "node1");
  const std::string Rows[] = {"", "not json", "[]", "{\"version\": \"1\"}", NoTime.dump(), "{}\nnot json"};
  for (const std::string& Text : Rows) {
    std::vector<THistoryRun> Runs;
    std::string Error;
    EXPECT_FALSE(ReadImportedRuns(Text, Runs, Error)) << Text;
    EXPECT_NE(Error, "") << Text;
  }
}

// Read marks the test failed without stopping it and returns whatever runs were read.
class ImportTest : public ::testing::Test {
 protected:
  std::vector<THistoryRun> Read(const std::string& Text) {
    std::vector<THistoryRun> Runs;
    std::string Error;
    EXPECT_TRUE(ReadImportedRuns(Text, Runs, Error)) << Error;
    return Runs;
  }
  // Folder is declared before File because File's initializer uses it, and members are built in
  // declaration order.
  TTempFolder Folder;
  std::string File = Folder / "history.sqlite";
  TScriptedAnswers Answers;
};

// A run is known by its host, test, file, bytes and time taken, printed within
// a minute of when it was stored; the same figures on another host or a day
// later are another run.
TEST_F(ImportTest, ARunTheHistoryHoldsIsSkipped) {
  THistory History;
  ASSERT_TRUE(History.Open(File));
  const TBenchmarkResult A = Sample("/a", 1000);
  TImportCount First;
  std::string Error;
  // The first import into an empty history adds the run and skips nothing.
  ASSERT_TRUE(ImportRuns(History, Read(Printed(A, "2026-12-16T15:03:33Z", "n1").dump()), First, Error)) << Error;
  EXPECT_EQ(std::pair(First.Added, First.Skipped), std::pair(1, 0));
  // The copy printed at 15:03:59 is 26 seconds after the stored 15:03:33, inside the minute, so it
  // is skipped. The other host, the next day and the time of 1001 ns each count as a new run.
  const std::string Again = json::array({Printed(A, "2026-12-16T15:03:59Z", "n1"),  // the same, printed later
                                         Printed(A, "2026-12-16T15:03:33Z", "n2"),  // another host
                                         Printed(A, "2026-12-17T15:03:33Z", "n1"),  // a day later
                                         Printed(Sample("/a", 1001), "2026-12-16T15:03:33Z", "n1")})
                                .dump();
  TImportCount Second;
  ASSERT_TRUE(ImportRuns(History, Read(Again), Second, Error)) << Error;
  EXPECT_EQ(Second.Added, 3);
  EXPECT_EQ(Second.Skipped, 1);
  // Importing the history's own export adds nothing.
  TImportCount Third;
  // The export holds the four stored runs, and each matches itself, so all four are skipped.
  ASSERT_TRUE(ImportRuns(History, Read(ExportJson(History.Runs())), Third, Error)) << Error;
  EXPECT_EQ(std::pair(Third.Added, Third.Skipped), std::pair(0, 4));
  EXPECT_EQ(History.Runs().size(), 4u);
}

TEST_F(ImportTest, ARunOfManyKeepsItsRanksAndHosts) {
  THistory History;
  ASSERT_TRUE(History.Open(File));
  THistoryRun Run;
  Run.Result = Sample("/s/T.%r", 5000);
  Run.Ranks = 16;
  Run.Hosts = 4;
  Run.Host = "head";
  std::string Error;
  ASSERT_TRUE(History.Add(Run, Error)) << Error;
  const std::vector<THistoryRun> Runs = History.Runs();
  ASSERT_EQ(Runs.size(), 1u);
  EXPECT_EQ(std::tie(Runs[0].Ranks, Runs[0].Hosts, Runs[0].Host), std::tie(Run.Ranks, Run.Hosts, Run.Host));
  // A run of several ranks shows its ranks and host count. A run of one rank on one host shows
  // just "1".
  EXPECT_EQ(RunCell(Runs[0], TRunColumn::Ranks), "16 on 4 hosts");
  Run.Ranks = Run.Hosts = 1;
  EXPECT_EQ(RunCell(Run, TRunColumn::Ranks), "1");
}

// The layout before hosts and ranks (made here by taking their columns away
// again) is upgraded in place: its runs stay, counted as runs of one process.
TEST_F(ImportTest, AHistoryOfTheLayoutBeforeRanksKeepsItsRuns) {
  // The earlier layout is made with the sqlite3 command-line tool, so without it the test cannot
  // run.
  if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no sqlite3 tool";
  {
    THistory History;
    ASSERT_TRUE(History.Open(File));
    std::string Error;
    // The braces close this History before sqlite3 rewrites the file under it.
    ASSERT_TRUE(History.Add(Sample("/old", 1000), {}, Error)) << Error;
  }
  // Dropping host, ranks and hosts and setting user_version to 1 leaves the file in the earlier
  // layout for the next Open.
  const std::string Older = "sqlite3 '" + File +
                            "' 'ALTER TABLE runs DROP COLUMN host; ALTER TABLE runs DROP COLUMN ranks; "
                            "ALTER TABLE runs DROP COLUMN hosts; PRAGMA user_version = 1;'";
  ASSERT_EQ(std::system(Older.c_str()), 0);
  THistory History;
  ASSERT_TRUE(History.Open(File));
  const std::vector<THistoryRun> Runs = History.Runs();
  ASSERT_EQ(Runs.size(), 1u);
  EXPECT_EQ(Runs[0].Result.Plan.FileName, "/old");
  // Runs from the earlier layout read back as one rank on one host.
  EXPECT_EQ(std::pair(Runs[0].Ranks, Runs[0].Hosts), std::pair(1, 1));
  THistoryRun Many;
  Many.Result = Sample("/new", 1000);
  Many.Ranks = 2;
  std::string Error;
  // After the upgrade the new columns hold values, so a run of two ranks keeps its count.
  EXPECT_TRUE(History.Add(Many, Error)) << Error;
  EXPECT_EQ(History.Runs().back().Ranks, 2);
  EXPECT_TRUE(Answers.Requests.empty());
}

}  // namespace
