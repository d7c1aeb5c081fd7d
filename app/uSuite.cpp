/*
 * Defines the eight-case suite, names each case, turns each case into settings on top of the
 * user's base settings, and lays the results out as an aligned text table. Each table row is named
 * from the result's plan through CaseOf and SuiteCaseName. Column widths count screen characters,
 * not bytes.
 */
#include "app/uSuite.h"

#include <algorithm>
#include <array>

#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"

namespace {

// Block sizes are 1 MiB for the sequential cases and 4096 bytes for the random ones.
constexpr std::int64_t Sequential = 1 << 20;
constexpr std::int64_t Random = 4096;

TSuiteCase CaseOf(const TBenchmarkPlan& Plan) {
  return {Plan.Test, Plan.Random, Plan.BufferSize, Plan.Measure.QueueDepth};
}

// Characters on the screen: UTF-8 continuation bytes take no column ("µs").
std::size_t Columns(const std::string& Text) {
  // Counts every byte that is not a continuation byte (10xxxxxx): "µs" is three bytes but two
  // columns.
  return std::size_t(std::count_if(Text.begin(), Text.end(), [](char Byte) { return (Byte & 0xC0) != 0x80; }));
}

std::string Padded(const std::string& Text, std::size_t Width, bool Right) {
  // min keeps the fill at zero when the text is wider than Width, instead of letting the unsigned
  // subtraction wrap.
  const std::string Fill(Width - std::min(Width, Columns(Text)), ' ');
  return Right ? Fill + Text : Text + Fill;
}

constexpr std::size_t ColumnCount = 5;
using TRow = std::array<std::string, ColumnCount>;

TRow RowOf(const TBenchmarkResult& Result) {
  const std::string Name = SuiteCaseName(CaseOf(Result.Plan));
  const std::string Notes = FormatNumber(std::int64_t(Result.Notes.size()), 0, nsLocale);
  if (Result.Outcome != TRunOutcome::Done)
    return {Name, Translate(Result.Outcome == TRunOutcome::Failed ? "failed" : "aborted"), "-", "-", Notes};
  const bool Timed = Result.Latency.Count() > 0;
  // Converts bytes per second to units of 100,000 bytes, rounded half up, shown with one decimal.
  // For example, 123,456,789 B/s gives (123,456,789 + 50,000) / 100,000 = 1235.
  return {Name, FormatNumber((Result.Speed + 50000) / 100000, 1, nsLocale), FormatNumber(Result.Iops, 0, nsLocale),
          Timed ? DurationText(Result.Latency.Percentile(0.99)) : "-", Notes};
}

}  // namespace

std::vector<TSuiteCase> SuiteCases() {
  using enum TBenchmarkTest;
  return {{Write, false, Sequential, 8}, {Write, false, Sequential, 1}, {Write, true, Random, 32},
          {Write, true, Random, 1},      {Read, false, Sequential, 8},  {Read, false, Sequential, 1},
          {Read, true, Random, 32},      {Read, true, Random, 1}};
}

std::string SuiteCaseName(const TSuiteCase& Case) {
  return Translate(Case.Random ? "Random" : "Sequential") + " " + FormatByteSize(Case.BufferSize, nsLocale) + " " +
         Translate(Case.Test == TBenchmarkTest::Write ? "write" : "read") + ", " + Translate("depth") + " " +
         FormatNumber(std::int64_t(Case.QueueDepth), 0, nsLocale);
}

TBenchmarkSettings SuiteSettings(const TBenchmarkSettings& Base, const TSuiteCase& Case) {
  TBenchmarkSettings Settings = Base;
  Settings.Test = Case.Test;
  Settings.Random = Case.Random;
  Settings.ThroughCache = false;
  // The buffer goes in as a plain byte count, so PlanBenchmark reads it the same way whatever unit
  // the base chose for the file size.
  Settings.BufferSizeText = std::to_string(Case.BufferSize);
  Settings.Measure.DirectRandom = Case.Random;
  Settings.Measure.QueueDepth = Case.QueueDepth;
  return Settings;
}

std::string SuiteTable(const std::vector<TBenchmarkResult>& Results) {
  std::vector<TRow> Rows = {
      {Translate("Case"), Translate("MB/s"), Translate("IOPS"), Translate("p99 latency"), Translate("Notes")}};
  for (const TBenchmarkResult& Result : Results) Rows.push_back(RowOf(Result));
  std::array<std::size_t, ColumnCount> Widths{};
  // Each width is the widest entry in its column, heading included.
  for (const TRow& Row : Rows)
    for (std::size_t Column = 0; Column < ColumnCount; ++Column)
      Widths[Column] = std::max(Widths[Column], Columns(Row[Column]));
  std::string Table;
  for (const TRow& Row : Rows) {
    // The case name is left-aligned; the figures are right-aligned and separated by two spaces.
    std::string Line = Padded(Row[0], Widths[0], false);
    for (std::size_t Column = 1; Column < ColumnCount; ++Column)
      Line += "  " + Padded(Row[Column], Widths[Column], true);
    Table += Line + '\n';
  }
  return Table;
}
