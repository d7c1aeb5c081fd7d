// torvane-cli history's table and JSON array, read from a history of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "FileContent.h"
#include "TestSupport.h"
#include "app/cli/uHistoryTable.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

// Each test gets its own temporary folder with the history file inside it. Answers records the
// message requests the code under test makes; the refused-file test counts them.
class HistoryTableTest : public ::testing::Test {
 protected:
  TTempFolder Folder;
  // File is built from Folder, so it must be declared after Folder: members are initialised in
  // declaration order.
  std::string File = Folder / "history.sqlite";
  TScriptedAnswers Answers;
};

// A read of 2560 blocks of 4 KiB at 81.92 MB/s and 16,200 IOPS.
TBenchmarkResult ReadResult() {
  // 2560 blocks of 4096 bytes make 10,485,760 bytes, the "10 MiB" cell. A speed of 81,920,000 B/s
  // shows as 81.9 in MB/s and as 78.1 in MiB/s, since 81,920,000 / 1,048,576 = 78.125.
  TBenchmarkResult R;
  R.Plan.Test = TBenchmarkTest::Read;
  R.Plan.FileName = "/f";
  R.Plan.BufferSize = 4096;
  R.Plan.BlockCount = 2560;
  R.Plan.FileSize = 4096 * 2560;
  R.Outcome = TRunOutcome::Done;
  R.Blocks = 2560;
  R.Bytes = 4096 * 2560;
  R.Speed = 81920000;
  R.Iops = 16200;
  // 2560 latency samples rising by 10 from 20,000 to 45,590, so the row has a p99 to show.
  for (std::int64_t i = 0; i < 2560; ++i) R.Latency.Add(20000 + i * 10);
  return R;
}

TEST_F(HistoryTableTest, ShowsTheTableOrAJsonArray) {
  // The row must show 16200 IOPS as "16,200", which needs integers grouped by three digits.
  NumberLocale = TNumberLocale{};
  NumberLocale.IntegerGroup = 3;
  {
    // The inner block ends History's lifetime before PrintHistory opens the same file.
    THistory History;
    ASSERT_TRUE(History.Open(File));
    std::string Error;
    // Of these device facts only "/dev/sda1" is checked, in the Device column and as the JSON's
    // device.device.
    ASSERT_TRUE(History.Add(ReadResult(), {"/", "ext4", "/dev/sda1", "Disk", 512, 4096, 0}, Error)) << Error;
    // A second run with empty device facts, whose row must read "memory".
    TBenchmarkResult Memory;
    Memory.Plan.Test = TBenchmarkTest::Memory;
    Memory.Plan.FileSize = 1 << 20;
    Memory.Plan.BufferSize = 1 << 20;
    ASSERT_TRUE(History.Add(Memory, {}, Error)) << Error;
  }
  std::ostringstream Table;
  // The arguments are the stream, the filter, the JSON switch, the speed unit and the file. An
  // empty filter keeps every run, and 0 is the success status (the refused file gives 1).
  ASSERT_EQ(PrintHistory(Table, {}, false, TSpeedUnit::MBps, File), 0);
  std::vector<std::string> Lines;
  std::istringstream In(Table.str());
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  // One heading line plus one row per stored run.
  ASSERT_EQ(Lines.size(), 3u) << Table.str();
  for (const char* Heading : {"Date", "Test", "Device", "Size", "Block", "MB/s", "IOPS", "p99"})
    EXPECT_NE(Lines[0].find(Heading), std::string::npos) << Heading;
  for (const char* Cell : {"read", "/dev/sda1", "10 MiB", "4 KiB", "81.9", "16,200"})
    EXPECT_NE(Lines[1].find(Cell), std::string::npos) << Cell << " in " << Lines[1];
  EXPECT_NE(Lines[2].find("memory"), std::string::npos);
  // Columns line up: the last column, a word without blanks, starts at the
  // heading's character in every line.
  auto Width = [](const std::string& Line) {
    // This counts the characters before the last blank, skipping bytes of the form 10xxxxxx (UTF-8
    // continuation bytes). A "µ" of two bytes therefore counts once, and the widths compare as
    // columns on screen.
    return std::count_if(Line.begin(), Line.begin() + std::ptrdiff_t(Line.rfind(' ')),
                         [](char C) { return (C & 0xC0) != 0x80; });
  };
  EXPECT_EQ(Width(Lines[1]), Width(Lines[0]));
  EXPECT_EQ(Width(Lines[2]), Width(Lines[0]));

  std::ostringstream Json;
  THistoryFilter Reads;
  Reads.Test = "read";
  // With Test set to "read", only the first run passes the filter, so the array holds one object.
  ASSERT_EQ(PrintHistory(Json, Reads, true, TSpeedUnit::MBps, File), 0);
  const auto Parsed = nlohmann::json::parse(Json.str());
  ASSERT_TRUE(Parsed.is_array());
  ASSERT_EQ(Parsed.size(), 1u);
  EXPECT_EQ(Parsed[0]["settings"]["test"], "read");
  EXPECT_EQ(Parsed[0]["device"]["device"], "/dev/sda1");
  // The stored Speed comes back unchanged as bytes_per_second.
  EXPECT_EQ(Parsed[0]["bytes_per_second"], 81920000);
}

std::vector<std::string> LinesOf(const std::string& Text) {
  std::vector<std::string> Lines;
  std::istringstream In(Text);
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  return Lines;
}

// Each row says how its run ran and ended; a failed run shows no figure of 0,
// an aborted one the bytes it moved; the speed is in the unit asked for.
TEST_F(HistoryTableTest, RowsShowHowRunsRanAndEnded) {
  NumberLocale = TNumberLocale{};
  {
    THistory History;
    ASSERT_TRUE(History.Open(File));
    // Both start as the done read: Failed turns it into a write with no figures, and Aborted keeps
    // its blocks but moves fewer bytes.
    TBenchmarkResult Failed = ReadResult(), Aborted = ReadResult();
    Failed.Plan.Test = TBenchmarkTest::Write;
    Failed.Outcome = TRunOutcome::Failed;
    Failed.Blocks = Failed.Bytes = Failed.Speed = Failed.Iops = 0;
    Failed.Latency.Clear();
    Aborted.Outcome = TRunOutcome::Aborted;
    // The aborted row must show "1 MiB" and not the planned "10 MiB", so its size follows the
    // bytes moved.
    Aborted.Bytes = 1 << 20;
    std::string Error;
    for (const TBenchmarkResult& Result : {ReadResult(), Failed, Aborted})
      ASSERT_TRUE(History.Add(Result, {"/", "ext4", "/dev/sda1", "Disk", 512, 4096, 0}, Error)) << Error;
  }
  std::ostringstream Table;
  // In MiB/s the heading changes too: "MiB/s" must be there and "MB/s" must not.
  ASSERT_EQ(PrintHistory(Table, {}, false, TSpeedUnit::MiBps, File), 0);
  const std::vector<std::string> Lines = LinesOf(Table.str());
  ASSERT_EQ(Lines.size(), 4u) << Table.str();
  for (const char* Heading : {"Access", "Cache", "Write-through", "Depth", "Jobs", "Passes", "MiB/s", "Outcome"})
    EXPECT_NE(Lines[0].find(Heading), std::string::npos) << Heading;
  EXPECT_EQ(Lines[0].find("MB/s"), std::string::npos) << Lines[0];
  struct TRow {
    std::vector<const char*> Has;
    std::vector<const char*> HasNot;
  };
  // Rows come in the order the runs were added: done read, failed write, aborted read. The failed
  // row must not show "0.0" even though its speed is 0.
  const TRow Rows[] = {{{"sequential", "bypassed", "10 MiB", "78.1", "done"}, {}},
                       {{"write", "no", "failed"}, {"0.0"}},
                       {{"1 MiB", "78.1", "aborted"}, {"10 MiB"}}};
  for (std::size_t i = 0; i < std::size(Rows); ++i) {
    for (const char* Cell : Rows[i].Has)
      EXPECT_NE(Lines[i + 1].find(Cell), std::string::npos) << Cell << " in " << Lines[i + 1];
    for (const char* Cell : Rows[i].HasNot)
      EXPECT_EQ(Lines[i + 1].find(Cell), std::string::npos) << Cell << " in " << Lines[i + 1];
  }

  THistoryFilter OnlyFailed;
  OnlyFailed.Outcome = TRunOutcome::Failed;
  std::ostringstream Filtered;
  ASSERT_EQ(PrintHistory(Filtered, OnlyFailed, false, TSpeedUnit::MBps, File), 0);
  const std::vector<std::string> Failures = LinesOf(Filtered.str());
  // The heading plus the single failed run.
  ASSERT_EQ(Failures.size(), 2u) << Filtered.str();
  EXPECT_NE(Failures[1].find("failed"), std::string::npos) << Failures[1];
}

// A file that is no history: the status says so, nothing is printed and the file stays as it was.
TEST_F(HistoryTableTest, RefusedFilePrintsNothing) {
  // 4096 filler bytes and some text: a file that exists but is no database. The test checks that
  // its bytes are left as they were.
  const std::string Junk = std::string(4096, 'x') + "not a database";
  WriteFileBytes(File, Junk);
  std::ostringstream Listing;
  // The refusal gives status 1, writes nothing to the stream and raises exactly one message
  // request.
  EXPECT_EQ(PrintHistory(Listing, {}, false, TSpeedUnit::MBps, File), 1);
  EXPECT_EQ(Listing.str(), "");
  EXPECT_EQ(ReadFileBytes(File), Junk);
  EXPECT_EQ(Answers.Requests.size(), 1u);
}

}  // namespace
