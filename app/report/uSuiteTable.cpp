/*
 * Turns benchmark results into a suite grid and renders it as a printed table, as text for
 * sharing, as Markdown and as CSV. SuiteRow makes one result's display cells and gathers its
 * notes, and SuiteRows does this for a whole list. SuiteNotes numbers the distinct notes across
 * rows so that SuiteText can print markers beside rows and the notes below the table. The grid
 * outputs start from SuiteHeadings for the chosen unit, while the CSV writes its own field names.
 * Each output has one row per result, in input order.
 */
#include "app/report/uSuiteTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/engine/uBenchmark.h"
#include "app/report/uCsvField.h"
#include "app/report/uResultJson.h"
#include "app/report/uResultText.h"
#include "app/report/uTextTable.h"
#include "framework/files/uProjectInfo.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"

namespace {

bool Finished(const TBenchmarkResult& Result) { return Result.Outcome == TRunOutcome::Done; }
// A case counts as timed only when its latency record holds more than zero entries. Otherwise p99
// shows "-" in the grid and stays empty in the CSV.
bool Timed(const TBenchmarkResult& Result) { return Result.Latency.Count() > 0; }

TSuiteCase CaseOf(const TBenchmarkPlan& Plan) {
  return {Plan.Test, Plan.Random, Plan.BufferSize, Plan.Measure.QueueDepth};
}

std::string Joined(const std::vector<std::string>& Parts, const char* Separator) {
  std::string Text;
  // No separator goes before the first part, and an empty Parts gives an empty string.
  for (std::size_t k = 0; k < Parts.size(); ++k) Text += (k == 0 ? "" : Separator) + Parts[k];
  return Text;
}

std::string ContextText(const std::vector<std::string>& Context, const char* Bullet) {
  std::string Text;
  for (const std::string& Line : Context) Text += Bullet + Line + "\n";
  // A blank line separates the context from what follows, but only when there is context. An empty
  // Context yields an empty string.
  return Context.empty() ? Text : Text + "\n";
}

TTextRow Cells(const TSuiteRow& Row, std::string Notes) { return {Row.Case, Row.Speed, Row.Iops, Row.P99, Notes}; }

// Figures end on one column; the notes' counts do too, their markers start on one.
const std::vector<TAlign> Alignment = {TAlign::Left, TAlign::Right, TAlign::Right, TAlign::Right, TAlign::Right};
// SuiteText uses this layout, because its fifth column holds markers such as "[1, 3]" that read
// from the left. SuiteTable uses Alignment, because its fifth column holds a count.
const std::vector<TAlign> MarkedAlignment = {TAlign::Left, TAlign::Right, TAlign::Right, TAlign::Right, TAlign::Left};

// The speed column's name for programs: "speed_mb_s" or "speed_mib_s".
std::string CsvSpeedTitle(TSpeedUnit Unit) {
  std::string Title = "speed_";
  // Lowercases the unit name and turns '/' into '_', so "MiB/s" becomes "speed_mib_s".
  for (char Char : SpeedUnitName(Unit))
    Title += Char == '/' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(Char)));
  return Title;
}

// The speed in Unit in tenths, as the grid and the CSV give it.
std::int64_t SpeedTenths(std::int64_t BytesPerSecond, TSpeedUnit Unit) {
  // Multiplying by ten before rounding to the nearest integer keeps one decimal. For example,
  // 1,500,000 B/s in MiB/s is 15,000,000 / 1,048,576 ≈ 14.305, which rounds to 14 and is printed
  // as 1.4.
  return std::llround(SpeedInUnit(double(BytesPerSecond) * 10, Unit));
}

std::string CsvLine(const std::vector<std::string>& Fields) { return Joined(Fields, ",") + "\r\n"; }

std::string CsvRow(const TBenchmarkResult& Result, const TSuiteRow& Row, TSpeedUnit Unit) {
  const TBenchmarkPlan& Plan = Result.Plan;
  const bool Figures = Finished(Result);
  // For a case that did not finish, the figure fields stay empty rather than zero. The outcome
  // field says why.
  const auto Figure = [Figures](std::string Text) { return Figures ? Text : std::string(); };
  // The field order matches the header that SuiteCsv writes, so changing one needs the other. The
  // notes are joined by line breaks into a single field.
  return CsvLine({CsvTextField(Row.Case), std::string(TestName(Plan.Test)), Plan.Random ? "1" : "0",
                  std::to_string(Plan.BufferSize), std::to_string(Plan.Measure.QueueDepth),
                  std::string(OutcomeNames[std::size_t(Result.Outcome)]),
                  Figure(FormatNumber(SpeedTenths(Result.Speed, Unit), 1, nsPlain)),
                  Figure(std::to_string(Result.Speed)), Figure(std::to_string(Result.Iops)),
                  Figure(Timed(Result) ? std::to_string(Result.Latency.Percentile(0.99)) : ""),
                  CsvTextField(Joined(Row.Notes, "\n"))});
}

}  // namespace

std::vector<std::string> SuiteHeadings(TSpeedUnit Unit) {
  return {Translate("Case"), std::string(SpeedUnitName(Unit)), Translate("IOPS"), Translate("p99 latency"),
          Translate("Notes")};
}

TSuiteRow SuiteRow(const TBenchmarkResult& Result, TSpeedUnit Unit) {
  TSuiteRow Row;
  Row.Case = SuiteCaseName(CaseOf(Result.Plan));
  // A failed case's error text goes first so that it leads the notes. An empty error text adds
  // nothing.
  if (Result.Outcome == TRunOutcome::Failed && !Result.ErrorText.empty()) Row.Notes.push_back(Result.ErrorText);
  Row.Notes.insert(Row.Notes.end(), Result.Notes.begin(), Result.Notes.end());
  // An unfinished case shows its outcome word in the speed cell and "-" for IOPS and p99, instead
  // of a partial figure.
  if (!Finished(Result)) {
    Row.Speed = Translate(Result.Outcome == TRunOutcome::Failed ? "failed" : "aborted");
    Row.Iops = Row.P99 = "-";
    return Row;
  }
  Row.Speed = FormatNumber(SpeedTenths(Result.Speed, Unit), 1, nsLocale);
  Row.Iops = FormatNumber(Result.Iops, 0, nsLocale);
  // A finished case may still have no timed block, which gives "-".
  Row.P99 = Timed(Result) ? DurationText(Result.Latency.Percentile(0.99)) : "-";
  return Row;
}

std::vector<TSuiteRow> SuiteRows(const std::vector<TBenchmarkResult>& Results, TSpeedUnit Unit) {
  std::vector<TSuiteRow> Rows;
  for (const TBenchmarkResult& Result : Results) Rows.push_back(SuiteRow(Result, Unit));
  return Rows;
}

TSuiteNotes SuiteNotes(const std::vector<TSuiteRow>& Rows) {
  TSuiteNotes Notes;
  std::vector<std::string> Distinct;
  for (const TSuiteRow& Row : Rows) {
    std::vector<std::string> Numbers;
    for (const std::string& Note : Row.Notes) {
      // Searches the notes seen so far. A note already listed reuses its number, so the same text
      // in many rows is listed only once.
      auto At = std::find(Distinct.begin(), Distinct.end(), Note);
      if (At == Distinct.end()) {
        Distinct.push_back(Note);
        Notes.Lines.push_back("[" + std::to_string(Distinct.size()) + "] " + Note);
        At = Distinct.end() - 1;
      }
      // Numbers are 1-based positions in Distinct. For example, if row one has note A and row two
      // has notes B then A, row one gets "[1]" and row two gets "[2, 1]".
      Numbers.push_back(std::to_string(At - Distinct.begin() + 1));
    }
    // Every row gets an entry, even an empty one, so Markers has exactly one item per row and its
    // indexes line up with Rows.
    Notes.Markers.push_back(Numbers.empty() ? "" : "[" + Joined(Numbers, ", ") + "]");
  }
  return Notes;
}

std::string SuiteTable(const std::vector<TBenchmarkResult>& Results, TSpeedUnit Unit) {
  std::vector<TTextRow> Table = {SuiteHeadings(Unit)};
  // The count stays that of the result's notes: torvane-cli has printed a failed case's error already.
  for (const TBenchmarkResult& Result : Results)
    Table.push_back(Cells(SuiteRow(Result, Unit), FormatNumber(std::int64_t(Result.Notes.size()), 0, nsLocale)));
  // Alignment right-aligns the fifth column, which here holds the count of notes rather than the
  // notes themselves.
  return TextTable(Table, Alignment);
}

std::vector<std::string> SuiteContext(const TBenchmarkPlan& Plan, const std::string& Device, const std::string& Date) {
  // The file size uses the locale's style. Modes are added only when they differ from the plain
  // case: write-through, more than one pass, or data other than the pattern.
  std::string Settings = Translate("File") + " " + Plan.FileName + ", " + FormatByteSize(Plan.FileSize, nsLocale) +
                         ", " + Translate("cache bypassed");
  if (Plan.WriteThrough) Settings += ", " + Translate("write-through");
  if (Plan.Measure.Passes > 1)
    Settings += ", " + FillParams(Translate("%1 passes"), {std::to_string(Plan.Measure.Passes)});
  if (Plan.Measure.Data != TDataKind::Pattern)
    Settings += ", " + FillParams(Translate("%1 data"), {std::string(DataKindNames[std::size_t(Plan.Measure.Data)])});
  std::vector<std::string> Lines = {
      GetProjectInfo(piProductName) + " " + GetProjectInfo(piFileVersion) + ", " + Translate("suite") + ", " + Date,
      Settings};
  // An empty Device adds no line, so the context has two or three lines.
  if (!Device.empty()) Lines.push_back(Device);
  return Lines;
}

std::string SuiteText(const std::vector<std::string>& Context, const std::vector<TBenchmarkResult>& Results,
                      TSpeedUnit Unit) {
  const std::vector<TSuiteRow> All = SuiteRows(Results, Unit);
  const TSuiteNotes Notes = SuiteNotes(All);
  const std::vector<std::string>& Markers = Notes.Markers;
  std::vector<TTextRow> Table = {SuiteHeadings(Unit)};
  for (std::size_t k = 0; k < All.size(); ++k) {
    // SuiteNotes gives exactly one marker per row, so indexing Markers by k stays in range.
    Table.push_back(Cells(All[k], Markers[k]));
    // A row without a marker ends at its last figure, not in blanks.
    if (Markers[k].empty()) Table.back().pop_back();
  }
  // When no row has notes, the Notes heading is dropped as well, leaving four columns. TextTable
  // accepts rows of different lengths.
  if (Notes.Lines.empty()) Table.front().pop_back();
  // The numbered notes follow the table after a blank line.
  const std::string Listed = Notes.Lines.empty() ? "" : "\n" + Joined(Notes.Lines, "\n") + "\n";
  return ContextText(Context, "") + TextTable(Table, MarkedAlignment) + Listed;
}

std::string SuiteMarkdown(const std::vector<std::string>& Context, const std::vector<TBenchmarkResult>& Results,
                          TSpeedUnit Unit) {
  std::string Text = ContextText(Context, "- ") + MarkdownRow(SuiteHeadings(Unit)) +
                     MarkdownRow({"---", "---:", "---:", "---:", "---"});
  // The notes are joined by spaces into one cell. MarkdownRow then escapes any pipes and turns
  // line breaks into blanks.
  for (const TSuiteRow& Row : SuiteRows(Results, Unit)) Text += MarkdownRow(Cells(Row, Joined(Row.Notes, " ")));
  return Text;
}

std::string SuiteCsv(const std::vector<TBenchmarkResult>& Results, TSpeedUnit Unit) {
  // The header order must match the fields that CsvRow writes. Only the speed column's name
  // depends on Unit.
  std::string Text = CsvLine({"case", "test", "random", "block_size", "queue_depth", "outcome", CsvSpeedTitle(Unit),
                              "bytes_per_second", "iops", "p99_ns", "notes"});
  // CsvRow uses SuiteRow only for the case name and the notes. It takes the figures from the
  // result itself, unformatted.
  for (const TBenchmarkResult& Result : Results) Text += CsvRow(Result, SuiteRow(Result, Unit), Unit);
  return Text;
}
