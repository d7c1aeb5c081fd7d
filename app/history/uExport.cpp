/*
 * Turns stored runs into text for people and programs. Export picks a format: ExportText uses each
 * run's panel lines, ExportMarkdown builds a table from RunCell over every TRunColumn, ExportCsv
 * walks the CsvColumns table, and ExportJson puts RunJson objects in an array. RunCell sends its
 * columns to ModeCell, FigureCell and RanksCell, which share Tenths, HasLatency and OutcomeName.
 * All times go through CivilTime: RunDate shifts them to local time first, and RunTimestamp keeps
 * UTC. Nothing is kept between calls; the CSV column table is built once, at start-up.
 */
#include "app/history/uExport.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "app/engine/uBenchmark.h"
#include "app/report/uResultJson.h"
#include "app/report/uResultText.h"
#include "app/report/uTextTable.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsTime.h"

namespace {

using json = nlohmann::ordered_json;

// A run with no recorded latency has no percentiles, so callers show "-" or an empty CSV field in
// place of a figure.
bool HasLatency(const TBenchmarkResult& Result) { return Result.Latency.Count() > 0; }

// Tenths of a unit: 1234567 with Unit 1000 gives "1,234.6".
std::string Tenths(std::int64_t Value, std::int64_t Unit) {
  // Rounds half up to the nearest tenth for non-negative values: 1234567 × 10 + 500 = 12346170,
  // and / 1000 gives 12346, shown with one decimal. The __int128 product keeps Value × 10 from
  // overflowing for values near the int64 limit.
  const std::int64_t Scaled = std::int64_t((__int128(Value) * 10 + Unit / 2) / Unit);
  return FormatNumber(Scaled, 1, nsLocale);
}

std::string Joined(const std::vector<std::string>& Parts, const std::string& Separator) {
  std::string Text;
  // The separator goes before every part but the first, so an empty list gives "" and a single
  // part stays as it is.
  for (std::size_t i = 0; i < Parts.size(); ++i) Text += (i ? Separator : "") + Parts[i];
  return Text;
}

// The calendar fields of milliseconds since 1970 on a clock that shows UTC;
// before 1970 the time of day stays positive.
struct TCivilTime {
  int Year;
  unsigned Month, Day;
  int Hour, Minute, Second, Millisecond;
};

// floor<days> rounds toward the past, so -1 ms gives the day 1969-12-31 and a remainder of
// 86399999 ms, which hh_mm_ss splits into 23:59:59.999.
TCivilTime CivilTime(std::int64_t Milliseconds) {
  using namespace std::chrono;
  const sys_time<milliseconds> Moment{milliseconds(Milliseconds)};
  const sys_days Day = floor<days>(Moment);
  const year_month_day Date(Day);
  const hh_mm_ss<milliseconds> Time(Moment - Day);
  return {int(Date.year()),
          unsigned(Date.month()),
          unsigned(Date.day()),
          int(Time.hours().count()),
          int(Time.minutes().count()),
          int(Time.seconds().count()),
          int(Time.subseconds().count())};
}

// Indexes OutcomeNames by the enum's value, so that table must follow TRunOutcome's order.
std::string OutcomeName(TRunOutcome Outcome) { return std::string(OutcomeNames[std::size_t(Outcome)]); }

// What torvane-cli --json prints of the run, after the run's key and the time it was stored.
json RunJson(const THistoryRun& Run) {
  // ordered_json keeps insertion order, so "id" and "time" come first and update appends
  // ResultJson's keys after them. A key of the same name there would replace these.
  json Object = {{"id", Run.Id}, {"time", RunTimestamp(Run.Time)}};
  Object.update(ResultJson(Run.Result, Run.Device));
  // What a run stored before the history kept them does not know.
  if (!Run.Host.empty()) Object["run_host"] = Run.Host;
  // A run of one process on one host has neither key; either count above 1 writes both.
  if (Run.Ranks > 1 || Run.Hosts > 1) {
    Object["rank_count"] = Run.Ranks;
    Object["host_count"] = Run.Hosts;
  }
  return Object;
}

// The CSV columns: a heading, how a run fills it, and whether it holds text
// (rather than plain numbers), which a spreadsheet must never run as a formula.
struct TCsvColumn {
  const char* Title;
  std::string (*Value)(const THistoryRun&);
  // False by default, so the numeric entries below leave out the third initialiser.
  bool Text = false;
};

std::string Plain(std::int64_t Value) { return std::to_string(Value); }
std::string Flag(bool Value) { return Value ? "1" : "0"; }
// An empty field rather than 0 when nothing was recorded, so a spreadsheet does not read a missing
// latency as zero.
std::string Percentile(const THistoryRun& Run, double Fraction) {
  return HasLatency(Run.Result) ? Plain(Run.Result.Latency.Percentile(Fraction)) : "";
}

// The order here is the CSV's column order. ExportCsv writes the header and every row from this
// one table, so a title and its value cannot drift apart, and a new entry adds both at once.
const std::vector<TCsvColumn> CsvColumns = {
    {"id", [](const THistoryRun& Run) { return Plain(Run.Id); }},
    {"time", [](const THistoryRun& Run) { return RunTimestamp(Run.Time); }, true},
    {"test", [](const THistoryRun& Run) { return std::string(TestName(Run.Result.Plan.Test)); }, true},
    {"file", [](const THistoryRun& Run) { return Run.Result.Plan.FileName; }, true},
    {"device", [](const THistoryRun& Run) { return Run.Device.Device; }, true},
    {"mount_point", [](const THistoryRun& Run) { return Run.Device.MountPoint; }, true},
    {"file_system", [](const THistoryRun& Run) { return Run.Device.FileSystemType; }, true},
    {"model", [](const THistoryRun& Run) { return Run.Device.Model; }, true},
    {"file_size", [](const THistoryRun& Run) { return Plain(Run.Result.Plan.FileSize); }},
    {"buffer_size", [](const THistoryRun& Run) { return Plain(Run.Result.Plan.BufferSize); }},
    {"random", [](const THistoryRun& Run) { return Flag(Run.Result.Plan.Random); }},
    {"through_cache", [](const THistoryRun& Run) { return Flag(Run.Result.Plan.ThroughCache); }},
    {"write_through", [](const THistoryRun& Run) { return Flag(Run.Result.Plan.WriteThrough); }},
    {"queue_depth", [](const THistoryRun& Run) { return Plain(Run.Result.QueueDepth); }},
    {"jobs", [](const THistoryRun& Run) { return Plain(Run.Result.Jobs); }},
    {"passes", [](const THistoryRun& Run) { return Plain(Run.Result.Plan.Measure.Passes); }},
    {"data",
     [](const THistoryRun& Run) { return std::string(DataKindNames[std::size_t(Run.Result.Plan.Measure.Data)]); },
     true},
    {"outcome", [](const THistoryRun& Run) { return OutcomeName(Run.Result.Outcome); }, true},
    {"error", [](const THistoryRun& Run) { return Run.Result.ErrorText; }, true},
    {"bytes", [](const THistoryRun& Run) { return Plain(Run.Result.Bytes); }},
    {"nanoseconds", [](const THistoryRun& Run) { return Plain(Run.Result.ElapsedNanoseconds); }},
    {"speed", [](const THistoryRun& Run) { return Plain(Run.Result.Speed); }},
    {"iops", [](const THistoryRun& Run) { return Plain(Run.Result.Iops); }},
    {"p50_ns", [](const THistoryRun& Run) { return Percentile(Run, 0.5); }},
    {"p90_ns", [](const THistoryRun& Run) { return Percentile(Run, 0.9); }},
    {"p99_ns", [](const THistoryRun& Run) { return Percentile(Run, 0.99); }},
    {"p999_ns", [](const THistoryRun& Run) { return Percentile(Run, 0.999); }},
    {"max_ns", [](const THistoryRun& Run) { return HasLatency(Run.Result) ? Plain(Run.Result.Latency.Max()) : ""; }},
    {"verified", [](const THistoryRun& Run) { return Flag(Run.Result.Verified); }},
    {"verified_bytes", [](const THistoryRun& Run) { return Plain(Run.Result.VerifiedBytes); }},
    {"verify_mismatch", [](const THistoryRun& Run) { return Plain(Run.Result.VerifyMismatch); }},
    {"notes", [](const THistoryRun& Run) { return Joined(Run.Result.Notes, "\n"); }, true}};

}  // namespace

std::string RunColumnTitle(TRunColumn Column, TSpeedUnit Unit) {
  // Indexed by the TRunColumn value, so the entries must follow the enum's order and number
  // RunColumnCount. Speed's slot is empty because its heading is the unit's name.
  static constexpr std::array<const char*, RunColumnCount> Titles = {
      "Date",  "Test", "File",   "Device", "Size", "Block",    "Access",  "Cache", "Write-through",
      "Depth", "Jobs", "Passes", "",       "IOPS", "p99 (µs)", "Outcome", "Ranks"};
  if (Column == TRunColumn::Speed) return std::string(SpeedUnitName(Unit));
  return Translate(Titles[std::size_t(Column)]);
}

bool IsFigureColumn(TRunColumn Column) {
  switch (Column) {
    case TRunColumn::Size:
    case TRunColumn::Block:
    case TRunColumn::QueueDepth:
    case TRunColumn::Jobs:
    case TRunColumn::Passes:
    case TRunColumn::Speed:
    case TRunColumn::Iops:
    case TRunColumn::P99:
      return true;
    default:
      return false;
  }
}

namespace {

std::string YesNo(bool Value) { return Translate(Value ? "yes" : "no"); }

// How a file test moved its blocks; the memory test has none of it.
std::string ModeCell(const THistoryRun& Run, TRunColumn Column) {
  const TBenchmarkResult& R = Run.Result;
  // For the memory test, every column this function serves reads "-", queue depth and jobs
  // included.
  if (R.Plan.Test == TBenchmarkTest::Memory) return "-";
  switch (Column) {
    case TRunColumn::Access:
      return Translate(R.Plan.Random ? "random" : "sequential");
    case TRunColumn::Cache:
      return Translate(BypassedCache(R.Plan) ? "bypassed" : "used");
    case TRunColumn::WriteThrough:
      return R.Plan.Test == TBenchmarkTest::Write ? YesNo(WroteThrough(R.Plan)) : "-";
    case TRunColumn::QueueDepth:
      return FormatNumber(std::int64_t(R.QueueDepth), nsLocale);
    default:
      // RunCell sends only five columns here, so the default case is reached for Jobs alone.
      return FormatNumber(std::int64_t(R.Jobs), nsLocale);
  }
}

std::string RanksCell(const THistoryRun& Run) {
  const std::string Ranks = FormatNumber(std::int64_t(Run.Ranks), nsLocale);
  // A run of one process on one host shows only the number, so the column reads "1".
  if (Run.Ranks <= 1 && Run.Hosts <= 1) return Ranks;
  // The host count picks the singular or plural text: Ranks 4 and Hosts 2 give "4 on 2 hosts".
  return Ranks + " " +
         FillParams(Translate(Run.Hosts == 1 ? "on %1 host" : "on %1 hosts"),
                    {FormatNumber(std::int64_t(Run.Hosts), nsLocale)});
}

// What the transfers gave; a failed run's figures are no measurement.
std::string FigureCell(const THistoryRun& Run, TRunColumn Column, TSpeedUnit Unit) {
  const TBenchmarkResult& R = Run.Result;
  // A failed run shows its outcome's name in the speed column and "-" for IOPS and p99, so no 0 is
  // shown as a measurement.
  if (R.Outcome == TRunOutcome::Failed) return Column == TRunColumn::Speed ? OutcomeName(R.Outcome) : "-";
  switch (Column) {
    case TRunColumn::Speed:
      return SpeedFigure(R.Speed, Unit);
    case TRunColumn::Iops:
      return FormatNumber(R.Iops, nsLocale);
    default:
      // Only P99 reaches the default case: nanoseconds become microseconds to a tenth, so 1234567
      // ns reads "1,234.6".
      return HasLatency(R) ? Tenths(R.Latency.Percentile(0.99), 1000) : "-";
  }
}

}  // namespace

std::string RunCell(const THistoryRun& Run, TRunColumn Column, TSpeedUnit Unit) {
  const TBenchmarkResult& R = Run.Result;
  switch (Column) {
    case TRunColumn::Date:
      return RunDate(Run.Time);
    case TRunColumn::Test:
      return std::string(TestName(R.Plan.Test));
    case TRunColumn::File:
      return R.Plan.FileName;
    case TRunColumn::Device:
      return DeviceLabel(Run.Device);
    case TRunColumn::Size:
      // What an unfinished run planned is not what it measured.
      return FormatByteSize(R.Outcome == TRunOutcome::Done ? R.Plan.FileSize : R.Bytes, nsLocale);
    case TRunColumn::Block:
      return FormatByteSize(R.Plan.BufferSize, nsLocale);
    case TRunColumn::Access:
    case TRunColumn::Cache:
    case TRunColumn::WriteThrough:
    case TRunColumn::QueueDepth:
    case TRunColumn::Jobs:
      return ModeCell(Run, Column);
    case TRunColumn::Passes:
      return FormatNumber(std::int64_t(R.Plan.Measure.Passes), nsLocale);
    case TRunColumn::Speed:
    case TRunColumn::Iops:
    case TRunColumn::P99:
      return FigureCell(Run, Column, Unit);
    case TRunColumn::Outcome:
      return OutcomeName(R.Outcome);
    case TRunColumn::Ranks:
      return RanksCell(Run);
  }
  // Reached only for a value outside the enum, which gives an empty cell.
  return {};
}

std::string RunDate(std::int64_t Time) {
  // The offset of the whole second the time falls in, counted downwards before 1970 as well.
  const std::int64_t Second = Time / 1000 - (Time % 1000 < 0 ? 1 : 0);
  // The offset in force at that second is added before the calendar split, so the fields that
  // follow are local time.
  const std::int64_t Local = Time + std::int64_t(os::UtcOffsetSeconds(Second)) * 1000;
  const TCivilTime At = CivilTime(Local);
  char Text[96];
  std::snprintf(Text, sizeof Text, "%04d-%02u-%02u %02d:%02d", At.Year, At.Month, At.Day, At.Hour, At.Minute);
  return Text;
}

std::string RunTimestamp(std::int64_t Time) {
  const TCivilTime At = CivilTime(Time);
  char Text[96];
  // UTC as stored, with milliseconds always three digits and a "Z" suffix.
  std::snprintf(Text, sizeof Text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", At.Year, At.Month, At.Day, At.Hour, At.Minute,
                At.Second, At.Millisecond);
  return Text;
}

std::string ExportText(const std::vector<THistoryRun>& Runs) {
  std::string Text;
  for (std::size_t i = 0; i < Runs.size(); ++i) {
    // The newline goes before every run but the first, and each line ends with its own, so runs
    // are parted by exactly one empty line.
    if (i) Text += "\n";
    for (const std::string& Line : PanelLines(Runs[i].Result, TDetails::With)) Text += Line + "\n";
  }
  return Text;
}

std::string ExportMarkdown(const std::vector<THistoryRun>& Runs, TSpeedUnit Unit) {
  std::vector<std::string> Titles, Rule;
  // Assumes the TRunColumn values run from 0 to RunColumnCount - 1 with no gaps.
  for (int i = 0; i < RunColumnCount; ++i) {
    Titles.push_back(RunColumnTitle(TRunColumn(i), Unit));
    Rule.push_back("---");
  }
  // Markdown needs the heading row followed by a rule row of "---" cells before the data rows.
  std::string Text = MarkdownRow(Titles) + MarkdownRow(Rule);
  for (const THistoryRun& Run : Runs) {
    std::vector<std::string> Cells;
    for (int i = 0; i < RunColumnCount; ++i) Cells.push_back(RunCell(Run, TRunColumn(i), Unit));
    Text += MarkdownRow(Cells);
  }
  return Text;
}

std::string ExportCsv(const std::vector<THistoryRun>& Runs) {
  std::vector<std::string> Fields;
  for (const TCsvColumn& Column : CsvColumns) Fields.push_back(Column.Title);
  // The titles are plain identifiers and are joined unquoted; every line ends with CR LF.
  std::string Text = Joined(Fields, ",") + "\r\n";
  for (const THistoryRun& Run : Runs) {
    Fields.clear();
    for (const TCsvColumn& Column : CsvColumns)
      Fields.push_back(Column.Text ? CsvTextField(Column.Value(Run)) : CsvField(Column.Value(Run)));
    Text += Joined(Fields, ",") + "\r\n";
  }
  return Text;
}

std::string ExportJson(const std::vector<THistoryRun>& Runs) {
  json Array = json::array();
  for (const THistoryRun& Run : Runs) Array.push_back(RunJson(Run));
  // A final newline ends the output.
  return JsonOutput(Array) + "\n";
}

std::string Export(const std::vector<THistoryRun>& Runs, TExportFormat Format, TSpeedUnit Unit) {
  switch (Format) {
    case TExportFormat::Text:
      return ExportText(Runs);
    case TExportFormat::Markdown:
      return ExportMarkdown(Runs, Unit);
    case TExportFormat::Csv:
      return ExportCsv(Runs);
    case TExportFormat::Json:
      return ExportJson(Runs);
  }
  // Reached only for a format value outside the enum, which gives an empty export.
  return {};
}
