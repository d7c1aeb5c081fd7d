// The suite's grid as cells, and as the text, Markdown and CSV that Copy and
// Save give of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EnglishNumbers.h"
#include "app/engine/uSuite.h"
#include "app/report/uSuiteTable.h"
#include "framework/files/uProjectInfo.h"

namespace {

// Case k of the suite, finished at Speed bytes per second, every block timed at Latency ns.
TBenchmarkResult Ran(std::size_t k, std::int64_t Speed, std::int64_t Iops, std::int64_t Latency) {
  // Copies test, order, block size and queue depth from entry k of the suite's case list, so k
  // must lie within that list and the expected case names follow its order.
  const TSuiteCase Case = SuiteCases()[k];
  TBenchmarkResult Result;
  Result.Plan.Test = Case.Test;
  Result.Plan.Random = Case.Random;
  Result.Plan.BufferSize = Case.BufferSize;
  Result.Plan.Measure.QueueDepth = Case.QueueDepth;
  Result.Plan.FileName = "/home/ann/Test.tmp";
  // 64 << 20 is 67,108,864 bytes, the 64 MiB that the context line reports.
  Result.Plan.FileSize = 64 << 20;
  Result.Speed = Speed;
  Result.Iops = Iops;
  // A hundred equal samples make every percentile, p99 included, equal to Latency. A Latency of
  // zero adds none, and the run is left untimed, which the grid shows as a dash.
  for (int i = 0; Latency > 0 && i < 100; ++i) Result.Latency.Add(Latency);
  return Result;
}

TBenchmarkResult Ended(std::size_t k, TRunOutcome Outcome, std::string Error, std::vector<std::string> Notes) {
  // Gives the case real speed and IOPS figures, so the expected dashes show that the outcome hides
  // them, not that they are missing.
  TBenchmarkResult Result = Ran(k, 5000000, 1200, 0);
  Result.Outcome = Outcome;
  Result.ErrorText = std::move(Error);
  Result.Notes = std::move(Notes);
  return Result;
}

// A sequential write with notes, a failed random write whose error a
// spreadsheet would run as a formula, and an aborted read with a note the
// write has too.
std::vector<TBenchmarkResult> Sample() {
  TBenchmarkResult First = Ran(0, 1234567890, 1177, 2100000);
  // The pipe in the first note must be escaped in Markdown and left as it is in text and CSV. The
  // second note is shared with the aborted read.
  First.Notes = {"The file is smaller than the cache | drive.", "Second note."};
  // The failed case's error starts with an equals sign, which the CSV must keep from being read as
  // a formula.
  return {First, Ended(2, TRunOutcome::Failed, "=Error Code 5 - Input/output error", {}),
          Ended(5, TRunOutcome::Aborted, "", {"Second note."})};
}

struct TRowCase {
  const char* Name;
  TBenchmarkResult Result;
  TSpeedUnit Unit;
  TSuiteRow Row;
};

class SuiteRowCells : public testing::TestWithParam<TRowCase> {};

// Builds the row for one result and unit and compares it with the expected row cell by cell, so a
// failure names the cell that differs.
TEST_P(SuiteRowCells, ReadAsTheGridShowsThem) {
  // The expected cells use a comma for thousands and a dot for decimals, as in 2,000.0 and
  // 488,281.
  EnglishNumbers Numbers;
  const TSuiteRow Row = SuiteRow(GetParam().Result, GetParam().Unit);
  const TSuiteRow& Expected = GetParam().Row;
  EXPECT_EQ(Row.Case, Expected.Case);
  EXPECT_EQ(Row.Speed, Expected.Speed);
  EXPECT_EQ(Row.Iops, Expected.Iops);
  EXPECT_EQ(Row.P99, Expected.P99);
  EXPECT_EQ(Row.Notes, Expected.Notes);
}

// 81,200 ns shows as 81.2 µs and 2,000,000,000 B/s as 2,000.0 MB/s. IOPS keep their grouping in
// either unit, and a case without timing shows a dash for p99.
INSTANTIATE_TEST_SUITE_P(Cases, SuiteRowCells,
                         testing::Values(TRowCase{"MegabytesWithLatency",
                                                  Ran(0, 63500000, 61, 81200),
                                                  TSpeedUnit::MBps,
                                                  {"Sequential 1 MiB write, depth 8", "63.5", "61", "81.2 µs", {}}},
                                         // The same run in the other unit: 60.6, as the panel's lines say.
                                         TRowCase{"MebibytesOfTheSameRun",
                                                  Ran(0, 63500000, 61, 81200),
                                                  TSpeedUnit::MiBps,
                                                  {"Sequential 1 MiB write, depth 8", "60.6", "61", "81.2 µs", {}}},
                                         TRowCase{"UntimedShowsNoLatency",
                                                  Ran(6, 2000000000, 488281, 0),
                                                  TSpeedUnit::MBps,
                                                  {"Random 4 KiB read, depth 32", "2,000.0", "488,281", "-", {}}},
                                         // A failed case shows why before its notes, and never a figure.
                                         TRowCase{"FailedShowsItsErrorFirst",
                                                  Ended(3, TRunOutcome::Failed,
                                                        "Error Code 28 - No space left on device", {"Cache note."}),
                                                  TSpeedUnit::MBps,
                                                  {"Random 4 KiB write, depth 1",
                                                   "failed",
                                                   "-",
                                                   "-",
                                                   {"Error Code 28 - No space left on device", "Cache note."}}},
                                         TRowCase{"AbortedShowsNoFigures",
                                                  Ended(4, TRunOutcome::Aborted, "", {}),
                                                  TSpeedUnit::MiBps,
                                                  {"Sequential 1 MiB read, depth 8", "aborted", "-", "-", {}}}),
                         [](const testing::TestParamInfo<TRowCase>& Info) { return std::string(Info.param.Name); });

// A note that several cases share is written out once, under one number.
TEST(SuiteShare, TextNamesTheContextAndWritesEveryNoteOutOnce) {
  EnglishNumbers Numbers;
  // Notes are numbered in the order they first appear: the write's two notes take 1 and 2, the
  // failed case's error becomes note 3, and the aborted read's note reuses 2 instead of adding a
  // fourth. 1,234,567,890 B/s reads 1,234.6 MB/s and 2,100,000 ns reads 2.10 ms.
  const std::string Expected =
      "Torvane 1.0, suite\n"
      "File /home/ann/Test.tmp\n"
      "\n"
      "Case                                MB/s   IOPS  p99 latency  Notes\n"
      "Sequential 1 MiB write, depth 8  1,234.6  1,177      2.10 ms  [1, 2]\n"
      "Random 4 KiB write, depth 32      failed      -            -  [3]\n"
      "Sequential 1 MiB read, depth 1   aborted      -            -  [2]\n"
      "\n"
      "[1] The file is smaller than the cache | drive.\n"
      "[2] Second note.\n"
      "[3] =Error Code 5 - Input/output error\n";
  EXPECT_EQ(SuiteText({"Torvane 1.0, suite", "File /home/ann/Test.tmp"}, Sample(), TSpeedUnit::MBps), Expected);
  // With every note gone, both the Notes column and the footnote list are dropped, and with no
  // context lines the text starts at the header row.
  std::vector<TBenchmarkResult> Quiet = Sample();
  for (TBenchmarkResult& Result : Quiet) Result.Notes.clear();
  // Removes the failed case, since its error would still appear as a note.
  Quiet.erase(Quiet.begin() + 1);
  EXPECT_EQ(SuiteText({}, Quiet, TSpeedUnit::MBps),
            "Case                                MB/s   IOPS  p99 latency\n"
            "Sequential 1 MiB write, depth 8  1,234.6  1,177      2.10 ms\n"
            "Sequential 1 MiB read, depth 1   aborted      -            -\n");
}

TEST(SuiteShare, MarkdownKeepsEachCaseOnOneRow) {
  EnglishNumbers Numbers;
  // Each context line becomes a list item, the figure columns are right-aligned, the pipe is
  // escaped, and a case's notes are joined by a space so the row stays on one line. In MiB/s,
  // 1,234,567,890 B/s reads 1,177.4.
  const std::string Expected =
      "- Torvane 1.0, suite\n"
      "\n"
      "| Case | MiB/s | IOPS | p99 latency | Notes |\n"
      "| --- | ---: | ---: | ---: | --- |\n"
      "| Sequential 1 MiB write, depth 8 | 1,177.4 | 1,177 | 2.10 ms | The file is smaller than the cache \\| "
      "drive. Second note. |\n"
      "| Random 4 KiB write, depth 32 | failed | - | - | =Error Code 5 - Input/output error |\n"
      "| Sequential 1 MiB read, depth 1 | aborted | - | - | Second note. |\n";
  EXPECT_EQ(SuiteMarkdown({"Torvane 1.0, suite"}, Sample(), TSpeedUnit::MiBps), Expected);
}

// Plain numbers whatever the locale, no figures for a case that did not
// finish, and no text a spreadsheet would run.
TEST(SuiteShare, CsvHoldsPlainFiguresAndNoFormula) {
  EnglishNumbers Numbers;
  // Switching the separators on top of the English values shows that the CSV ignores the locale:
  // its figures keep a dot for decimals and have no grouping.
  NumberLocale.DecimalSeparator = ",";
  NumberLocale.ThousandSeparator = ".";
  // Rows end in CR LF, and fields holding a comma or a line break are quoted. A finished case
  // gives its speed in the chosen unit, raw bytes per second, IOPS and p99 in ns, while an
  // unfinished case leaves these four empty. The leading equals sign gets a quote mark in front of
  // it, and notes are joined by a line break.
  const std::string Expected =
      "case,test,random,block_size,queue_depth,outcome,speed_mib_s,bytes_per_second,iops,p99_ns,notes\r\n"
      "\"Sequential 1 MiB write, depth 8\",write,0,1048576,8,done,1177.4,1234567890,1177,2100000,"
      "\"The file is smaller than the cache | drive.\nSecond note.\"\r\n"
      "\"Random 4 KiB write, depth 32\",write,1,4096,32,failed,,,,,'=Error Code 5 - Input/output error\r\n"
      "\"Sequential 1 MiB read, depth 1\",read,0,1048576,1,aborted,,,,,Second note.\r\n";
  EXPECT_EQ(SuiteCsv(Sample(), TSpeedUnit::MiBps), Expected);
}

TEST(SuiteShare, ContextSaysWhatRanWhereAndWhen) {
  EnglishNumbers Numbers;
  // The first sample's plan, with a 64 MiB file and, unless changed, the cache bypassed.
  TBenchmarkPlan Plan = Sample().front().Plan;
  const std::string Program = GetProjectInfo(piProductName) + " " + GetProjectInfo(piFileVersion);
  // The first line joins the program's name and version, the word suite and the time given. The
  // device text becomes a third line only when it is not empty, as the second call shows.
  EXPECT_EQ(SuiteContext(Plan, "nvme0n1, ext4", "2026-12-17 10:05"),
            (std::vector<std::string>{Program + ", suite, 2026-12-17 10:05",
                                      "File /home/ann/Test.tmp, 64 MiB, cache bypassed", "nvme0n1, ext4"}));
  // Write-through, the pass count and random data each add a clause after the cache clause, in
  // that order.
  Plan.WriteThrough = true;
  Plan.Measure.Passes = 3;
  Plan.Measure.Data = TDataKind::Random;
  EXPECT_EQ(SuiteContext(Plan, "", "today"),
            (std::vector<std::string>{Program + ", suite, today",
                                      "File /home/ann/Test.tmp, 64 MiB, cache bypassed, write-through, 3 passes, "
                                      "random data"}));
}

}  // namespace
