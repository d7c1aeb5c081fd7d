/*
 * Checks how stored runs become table cells, timestamps and whole exports. SampleRun builds one
 * fixed THistoryRun that the expected strings are worked out from. Each test changes it as needed
 * and compares the results of RunCell, RunColumnTitle, RunTimestamp or RunDate with literal
 * strings. The output of ExportMarkdown, ExportCsv, ExportJson and ExportText is checked against
 * literals or against the report functions it reuses. NumberLocale is process-wide state that
 * several tests change, so the fixture resets it before each test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/history/uExport.h"
#include "app/report/uResultJson.h"
#include "app/report/uResultText.h"
#include "framework/numbers/uOutputFormat.h"

namespace {

// The fixed id and time keep those columns predictable. 32 << 20 is 33554432 bytes, shown as "32
// MiB", and 32768 is shown as "32 KiB". WithLatency adds 1000 samples from 100000 to 199900 in
// steps of 100; without it the histogram stays empty and p99 shows "-".
THistoryRun SampleRun(const std::string& File, std::int64_t Speed, bool WithLatency) {
  THistoryRun Run;
  Run.Id = 7;
  Run.Time = 1700000000123;
  TBenchmarkResult& R = Run.Result;
  R.Plan.Test = TBenchmarkTest::Read;
  R.Plan.FileName = File;
  R.Plan.BufferSize = 32768;
  R.Plan.BlockCount = 1024;
  R.Plan.FileSize = 32 << 20;
  R.Blocks = 1024;
  R.Bytes = 32 << 20;
  R.ElapsedNanoseconds = 250000000;
  R.ElapsedTicks = 250000000;
  R.Milliseconds = 250;
  R.Speed = Speed;
  R.Iops = 4096;
  if (WithLatency)
    for (int i = 0; i < 1000; ++i) R.Latency.Add(100000 + i * 100);
  // Both notes hold characters that CSV must quote: a comma and double quotes.
  R.Notes = {"First note, with a comma.", "Second \"quoted\" note."};
  // The model also holds a comma and quotes, so the CSV and JSON quoting is exercised.
  Run.Device = {"/", "ext4", "/dev/sda1", "Disk, \"Pro\"", 512, 4096, 0};
  return Run;
}

class ExportTest : public ::testing::Test {
 protected:
  // NumberLocale is global and tests set its separators, so each test starts from the default or
  // earlier changes would leak into it.
  void SetUp() override { NumberLocale = TNumberLocale{}; }
};

TEST_F(ExportTest, CellsReadAsPeopleReadThem) {
  // With "." for thousands and "," for decimals, 134217728 B/s is 134.2 MB/s, shown "134,2", and
  // 4096 IOPS is shown "4.096".
  NumberLocale.ThousandSeparator = ".";
  NumberLocale.DecimalSeparator = ",";
  NumberLocale.IntegerGroup = 3;
  const THistoryRun Run = SampleRun("/data/Test.tmp", 134217728, true);
  struct TCase {
    TRunColumn Column;
    const char* Cell;
  };
  for (const TCase& Case : {TCase{TRunColumn::Test, "read"},
                            {TRunColumn::File, "/data/Test.tmp"},
                            {TRunColumn::Device, "/dev/sda1"},
                            {TRunColumn::Size, "32 MiB"},
                            {TRunColumn::Block, "32 KiB"},
                            {TRunColumn::Speed, "134,2"},
                            {TRunColumn::Iops, "4.096"},
                            {TRunColumn::Outcome, "done"}})
    EXPECT_EQ(RunCell(Run, Case.Column), Case.Cell) << RunColumnTitle(Case.Column);
  // The 99th percentile of 100..199.9 µs lies within a bucket's width of 199 µs.
  const std::string P99 = RunCell(Run, TRunColumn::P99);
  // Only the leading digits are pinned, because the cell carries the bucket's value and its
  // rounding, not the exact percentile.
  EXPECT_EQ(P99.substr(0, 2), "19") << P99;
  EXPECT_EQ(RunCell(SampleRun("/x", 1, false), TRunColumn::P99), "-");
  // Speed shows one decimal of MB/s. 49999 B/s is 0.049999 and rounds down to "0,0"; 50000 is
  // exactly 0.05 and rounds up to "0,1".
  EXPECT_EQ(RunCell(SampleRun("/x", 49999, false), TRunColumn::Speed), "0,0");
  EXPECT_EQ(RunCell(SampleRun("/x", 50000, false), TRunColumn::Speed), "0,1");
}

// What makes each run a different test, and how it ended, on one row of cells:
// Size, Access, Cache, Write-through, Depth, Jobs, Passes, speed, IOPS, p99, Outcome.
TEST_F(ExportTest, RowsTellRunsApart) {
  // Change edits the result before the cells are read; Cells lists the expected text in the order
  // of Columns.
  struct TCase {
    const char* Name;
    std::function<void(TBenchmarkResult&)> Change;
    std::vector<std::string> Cells;
  };
  const TCase Cases[] = {
      {"SequentialReadBypassesTheCache",
       [](TBenchmarkResult&) {},
       {"32 MiB", "sequential", "bypassed", "-", "1", "1", "1", "63.5", "4,096", "-", "done"}},
      {"SequentialWriteThroughTheCache",
       [](TBenchmarkResult& R) {
         // A sequential run without ThroughCache shows "bypassed"; with it the cache is "used",
         // and write-through reads "yes" because this is a write.
         R.Plan.Test = TBenchmarkTest::Write;
         R.Plan.ThroughCache = true;
         R.Plan.WriteThrough = true;
       },
       {"32 MiB", "sequential", "used", "yes", "1", "1", "1", "63.5", "4,096", "-", "done"}},
      {"RandomDeepQueueWithoutDirectUsesTheCache",
       [](TBenchmarkResult& R) {
         // Random at depth 32 without DirectRandom counts as using the cache even though
         // ThroughCache is false.
         R.Plan.Test = TBenchmarkTest::Write;
         R.Plan.Random = true;
         R.QueueDepth = 32;
         R.Jobs = 4;
         R.Plan.Measure.Passes = 3;
       },
       {"32 MiB", "random", "used", "no", "32", "4", "3", "63.5", "4,096", "-", "done"}},
      {"RandomDirectBypassesIt",
       [](TBenchmarkResult& R) {
         R.Plan.Random = true;
         R.Plan.Measure.DirectRandom = true;
       },
       {"32 MiB", "random", "bypassed", "-", "1", "1", "1", "63.5", "4,096", "-", "done"}},
      {"AbortedShowsTheBytesItMoved",
       [](TBenchmarkResult& R) {
         // Size shows the bytes moved, not the planned size: 12 << 20 gives "12 MiB" while the
         // plan still says 32 MiB.
         R.Outcome = TRunOutcome::Aborted;
         R.Bytes = 12 << 20;
       },
       {"12 MiB", "sequential", "bypassed", "-", "1", "1", "1", "63.5", "4,096", "-", "aborted"}},
      {"FailedShowsItsOutcomeForTheFigures",
       [](TBenchmarkResult& R) {
         // The speed cell of a failed run names the outcome, and IOPS and p99 show "-"; zero bytes
         // reads "0 bytes".
         R.Outcome = TRunOutcome::Failed;
         R.Bytes = 0;
         R.Speed = 0;
         R.Iops = 0;
       },
       {"0 bytes", "sequential", "bypassed", "-", "1", "1", "1", "failed", "-", "-", "failed"}},
      {"MemoryHasNoFileMode",
       [](TBenchmarkResult& R) {
         // Memory runs have no file modes, so the Random and WriteThrough set here must not show.
         R.Plan.Test = TBenchmarkTest::Memory;
         R.Plan.Random = true;
         R.Plan.WriteThrough = true;
       },
       {"32 MiB", "-", "-", "-", "-", "-", "1", "63.5", "4,096", "-", "done"}},
  };
  // A group of 3 gives "4,096"; the separators stay at their defaults, so speed reads "63.5".
  NumberLocale.IntegerGroup = 3;
  const TRunColumn Columns[] = {TRunColumn::Size,         TRunColumn::Access,     TRunColumn::Cache,
                                TRunColumn::WriteThrough, TRunColumn::QueueDepth, TRunColumn::Jobs,
                                TRunColumn::Passes,       TRunColumn::Speed,      TRunColumn::Iops,
                                TRunColumn::P99,          TRunColumn::Outcome};
  for (const TCase& Case : Cases) {
    // 63500000 B/s is 63.5 MB/s in every case.
    THistoryRun Run = SampleRun("/t", 63500000, false);
    Case.Change(Run.Result);
    std::vector<std::string> Cells;
    for (TRunColumn Column : Columns) Cells.push_back(RunCell(Run, Column));
    EXPECT_EQ(Cells, Case.Cells) << Case.Name;
  }
}

// The speed's heading names the unit its cells are in, in the list and in Markdown.
TEST_F(ExportTest, SpeedColumnNamesItsUnit) {
  const THistoryRun Run = SampleRun("/t", 63500000, false);
  EXPECT_EQ(RunColumnTitle(TRunColumn::Speed), "MB/s");
  EXPECT_EQ(RunCell(Run, TRunColumn::Speed), "63.5");
  EXPECT_EQ(RunColumnTitle(TRunColumn::Speed, TSpeedUnit::MiBps), "MiB/s");
  // MiB/s divides by 1048576: 63500000 / 1048576 = 60.56, shown "60.6".
  EXPECT_EQ(RunCell(Run, TRunColumn::Speed, TSpeedUnit::MiBps), "60.6");
  const std::string Markdown = Export({Run}, TExportFormat::Markdown, TSpeedUnit::MiBps);
  EXPECT_NE(Markdown.find("| MiB/s |"), std::string::npos) << Markdown;
  EXPECT_NE(Markdown.find("| 60.6 |"), std::string::npos) << Markdown;
  // No trace of the default unit may remain anywhere in the Markdown.
  EXPECT_EQ(Markdown.find("MB/s"), std::string::npos) << Markdown;
}

TEST(RunTimestamp, IsUtcToTheMillisecond) {
  // -1 gives the last millisecond before the epoch, so negative times are floored, not truncated
  // toward zero.
  EXPECT_EQ(RunTimestamp(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(RunTimestamp(1700000000123), "2023-11-14T22:13:20.123Z");
  EXPECT_EQ(RunTimestamp(-1), "1969-12-31T23:59:59.999Z");
}

// The run list's date is the local time of the zone in force at that moment.
TEST(RunDate, IsLocalTimeToTheMinute) {
  // The pointer from getenv may not survive setenv, so its text is copied before any zone is set.
  const char* Kept = std::getenv("TZ");
  const std::string Saved = Kept ? Kept : "";
  struct TCase {
    const char* Zone;  // POSIX rules, which need no zone files
    std::int64_t Time;
    const char* Date;
  };
  // POSIX offsets count west as positive: "<-05>5" is five hours behind UTC, and "<+0530>-5:30" is
  // five and a half ahead, so time 0 reads 05:30. 1690000000000 lies in the CET rule's summer
  // period, so it gets two hours instead of one.
  for (const TCase& Case : {TCase{"UTC0", 1700000000123, "2023-11-14 22:13"},
                            {"CET-1CEST,M3.5.0,M10.5.0/3", 1700000000123, "2023-11-14 23:13"},
                            {"CET-1CEST,M3.5.0,M10.5.0/3", 1690000000000, "2023-07-22 06:26"},
                            {"<-05>5", 1700006400000, "2023-11-14 19:00"},
                            {"<+0530>-5:30", 0, "1970-01-01 05:30"},
                            {"UTC0", -1, "1969-12-31 23:59"}}) {
    // tzset makes the new TZ take effect for the local-time conversions that follow.
    setenv("TZ", Case.Zone, 1);
    tzset();
    EXPECT_EQ(RunDate(Case.Time), Case.Date) << Case.Zone << " at " << Case.Time;
  }
  // Restores or removes TZ so later tests see the zone they started with.
  if (Kept)
    setenv("TZ", Saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

TEST_F(ExportTest, MarkdownTableKeepsEachRunOnOneRow) {
  // The first file name holds a pipe and a line break. The pipe is escaped as \| and the break
  // becomes a space, which keeps one line per run; 2000000 B/s shows as "2.0".
  const std::string Text = ExportMarkdown({SampleRun("/a|b\nc.tmp", 1000000, true), SampleRun("/d", 2000000, false)});
  std::vector<std::string> Lines;
  std::istringstream In(Text);
  for (std::string Line; std::getline(In, Line);) Lines.push_back(Line);
  // A heading line, a rule line and one row per run make four lines.
  ASSERT_EQ(Lines.size(), 4u) << Text;
  EXPECT_EQ(Lines[0].rfind("| Date | Test | File | Device |", 0), 0u) << Lines[0];
  std::string Rule = "|";
  for (int i = 0; i < RunColumnCount; ++i) Rule += " --- |";
  EXPECT_EQ(Lines[1], Rule);
  EXPECT_NE(Lines[2].find("| /a\\|b c.tmp |"), std::string::npos) << Lines[2];
  EXPECT_NE(Lines[3].find("| 2.0 |"), std::string::npos) << Lines[3];
  // Every row has the heading's number of unescaped separators.
  auto Cells = [](const std::string& Line) {
    int Count = 0;
    // A pipe preceded by a backslash is escaped text, not a cell border.
    for (std::size_t i = 0; i < Line.size(); ++i) Count += Line[i] == '|' && (i == 0 || Line[i - 1] != '\\');
    return Count;
  };
  for (const std::string& Line : Lines) EXPECT_EQ(Cells(Line), RunColumnCount + 1) << Line;
}

TEST_F(ExportTest, CsvHasAHeaderAndOneRecordPerRun) {
  const std::string Text = ExportCsv({SampleRun("/plain.tmp", 1000000, true), SampleRun("/x", 1, false)});
  // The text up to the first CR LF is the header.
  const std::string Header = Text.substr(0, Text.find("\r\n"));
  EXPECT_EQ(Header.rfind("id,time,test,file,device,", 0), 0u) << Header;
  // Record ends are CR LF; a line break inside a quoted field does not end a record.
  std::size_t Records = 0;
  bool Quoted = false;
  for (std::size_t i = 0; i < Text.size(); ++i) {
    // A doubled quote inside a field toggles the state twice and leaves it unchanged, so only
    // field borders count.
    if (Text[i] == '"') Quoted = !Quoted;
    if (!Quoted && Text.compare(i, 2, "\r\n") == 0) ++Records;
  }
  // The header plus the two runs.
  EXPECT_EQ(Records, 3u);
  // The model is wrapped in quotes with each inner quote doubled, and the file size prints as
  // 33554432 bytes.
  EXPECT_NE(
      Text.find("\r\n7,2023-11-14T22:13:20.123Z,read,/plain.tmp,/dev/sda1,/,ext4,\"Disk, \"\"Pro\"\"\",33554432,"),
      std::string::npos)
      << Text;
  // The notes are joined by a bare LF inside one quoted field, and the record then ends with CR
  // LF.
  EXPECT_NE(Text.find("\"First note, with a comma.\nSecond \"\"quoted\"\" note.\"\r\n"), std::string::npos);
}

// Each run is its key and time, then what torvane-cli --json prints of it.
TEST_F(ExportTest, JsonIsAnArrayOfTheResultObjects) {
  // A Memory run with no file, no device facts and no latency, to check which objects become null.
  THistoryRun Memory = SampleRun("", 5, false);
  Memory.Id = 8;
  Memory.Result.Plan.Test = TBenchmarkTest::Memory;
  Memory.Device = {};
  const std::vector<THistoryRun> Runs = {SampleRun("/a \"b\".tmp", 1000000, true), Memory};
  // ordered_json keeps key order, so comparing dumps also checks that id and time come first.
  const auto Parsed = nlohmann::ordered_json::parse(ExportJson(Runs));
  ASSERT_TRUE(Parsed.is_array());
  ASSERT_EQ(Parsed.size(), 2u);
  for (std::size_t i = 0; i < Runs.size(); ++i) {
    nlohmann::ordered_json Expected = {{"id", Runs[i].Id}, {"time", "2023-11-14T22:13:20.123Z"}};
    // The report object is merged after id and time, and the two dumps must match key for key.
    Expected.update(ResultJson(Runs[i].Result, Runs[i].Device));
    nlohmann::ordered_json Run = Parsed[i];
    // The clock may have moved on between the two.
    for (nlohmann::ordered_json* Object : {&Run, &Expected}) Object->erase("timestamp");
    EXPECT_EQ(Run.dump(), Expected.dump());
  }
  EXPECT_EQ(Parsed[0]["settings"]["file"], "/a \"b\".tmp");
  EXPECT_EQ(Parsed[0]["device"]["model"], "Disk, \"Pro\"");
  EXPECT_EQ(Parsed[0]["latency"]["count"], 1000);
  // Empty device facts and an empty histogram come out as null, not as empty objects.
  EXPECT_TRUE(Parsed[1]["device"].is_null());
  EXPECT_TRUE(Parsed[1]["latency"].is_null());
  // No runs gives an empty JSON value.
  EXPECT_TRUE(nlohmann::json::parse(ExportJson({})).empty());
}

TEST_F(ExportTest, TextHoldsEachRunsPanelLines) {
  const THistoryRun First = SampleRun("/a", 1000000, true), Second = SampleRun("/b", 2000000, false);
  const std::string Text = ExportText({First, Second});
  for (const THistoryRun* Run : {&First, &Second}) {
    // Each run's header and result lines, and the first run's detail and note lines, must each
    // appear as a whole line.
    EXPECT_NE(Text.find(HeaderLine(Run->Result.Plan) + "\n"), std::string::npos);
    for (const std::string& Line : ResultLines(Run->Result)) EXPECT_NE(Text.find(Line + "\n"), std::string::npos);
  }
  for (const std::string& Line : DetailLines(First.Result)) EXPECT_NE(Text.find(Line + "\n"), std::string::npos);
  for (const std::string& Line : NoteLines(First.Result)) EXPECT_NE(Text.find(Line + "\n"), std::string::npos);
  // These keep the loops above from passing vacuously: over empty lists they would check nothing.
  EXPECT_FALSE(DetailLines(First.Result).empty());
  EXPECT_FALSE(NoteLines(First.Result).empty());
  // One empty line between the runs.
  EXPECT_NE(Text.find("\n\n" + HeaderLine(Second.Result.Plan)), std::string::npos);
}

}  // namespace
