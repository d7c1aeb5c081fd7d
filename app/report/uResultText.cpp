/*
 * Formats a benchmark result as the lines people read: a header built from the plan, then the
 * outcome, time and speed, the optional details, the passes and the notes. PanelLines joins the
 * header with LinesAfterHeader. LinesAfterHeader chooses between the normal lines and the single
 * line for a run that failed before a byte moved. Numbers pass through FormatNumber or
 * FormatByteSize with nsLocale, and fixed phrases through Translate.
 */
#include "app/report/uResultText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <system_error>
#include <utility>

#include "framework/messages/uMsg.h"
#include "framework/numbers/uClock.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"

namespace {

std::string HeaderWord(TBenchmarkTest Test) {
  switch (Test) {
    case TBenchmarkTest::Memory:
      return Translate("Memory:");
    case TBenchmarkTest::Write:
      return Translate("Writing:");
    // Read and any value not listed above give "Reading:".
    default:
      return Translate("Reading:");
  }
}

std::string OutcomeWord(TRunOutcome Outcome) {
  switch (Outcome) {
    case TRunOutcome::Aborted:
      return Translate("Aborted:");
    case TRunOutcome::Failed:
      return Translate("Failed:");
    // Done and any value not listed above give "Success:".
    default:
      return Translate("Success:");
  }
}

std::string Count(std::int64_t Value) { return FormatNumber(Value, 0, nsLocale); }

std::string Rate(std::int64_t BytesPerSecond) { return FormatByteSize(BytesPerSecond, nsLocale) + "/" + "s"; }

// The figure of each unit with about three significant digits.
std::string ScaledDuration(std::int64_t Nanoseconds, std::int64_t Unit, const char* Name) {
  // For example, 81,234 ns in µs is at least 10 and below 100 units, so it gets 1 decimal and a
  // scale of 10. RoundDivS128(812,340, 1000) is 812, which is shown with one decimal as 81.2. The
  // __int128 product keeps Nanoseconds * Scale from overflowing.
  const int Decimals = Unit == 1 ? 0 : Nanoseconds < 10 * Unit ? 2 : Nanoseconds < 100 * Unit ? 1 : 0;
  const std::int64_t Scale = Decimals == 2 ? 100 : Decimals == 1 ? 10 : 1;
  return FormatNumber(RoundDivS128(__int128(Nanoseconds) * Scale, Unit), Decimals, nsLocale) + " " + Name;
}

void Append(std::vector<std::string>& Lines, const std::vector<std::string>& More) {
  Lines.insert(Lines.end(), More.begin(), More.end());
}

// A file name as a shell reads it back: in single quotes unless it holds
// only letters, digits and / . _ - + (and no leading ~, which would be expanded).
std::string ShellWord(const std::string& Name) {
  // An empty name and a name that starts with ~ are always quoted; a ~ later in the name is
  // allowed as plain.
  const bool Plain = !Name.empty() && Name[0] != '~' && std::all_of(Name.begin(), Name.end(), [](char Letter) {
    return std::isalnum(static_cast<unsigned char>(Letter)) || std::strchr("/._-+~", Letter) != nullptr;
  });
  if (Plain) return Name;
  std::string Quoted = "'";
  // Each ' becomes '\'' (close the quote, add an escaped quote, reopen), so it's becomes
  // 'it'\''s'.
  for (const char Letter : Name) Quoted += Letter == '\'' ? std::string("'\\''") : std::string(1, Letter);
  return Quoted + "'";
}

}  // namespace

std::string HeaderLine(const TBenchmarkPlan& Plan) {
  // The singular "block" is used only for exactly one block.
  return HeaderWord(Plan.Test) + " " + Count(Plan.FileSize) + " B (" + FormatByteSize(Plan.FileSize, nsLocale) + ") " +
         " - " + Count(Plan.BlockCount) + " " + Translate(Plan.BlockCount == 1 ? "block" : "blocks");
}

std::array<std::string, 3> ResultLines(const TBenchmarkResult& Result) {
  // When no clock tick passed, both speed figures get ">" in front.
  const std::string Above = Result.ElapsedTicks == 0 ? ">" : "";
  return {
      OutcomeWord(Result.Outcome) + " " + Count(Result.Bytes) + " B (" + FormatByteSize(Result.Bytes, nsLocale) + ")",
      Translate("Time:") + " " + FormatDuration(Result.Milliseconds, dfSeconds, 3, false, nsLocale) + " " + "s",
      Translate("Speed:") + " " + Above + Count(Result.Speed) + " B/" + "s" + " (" + (Above.empty() ? "" : " >") +
          FormatByteSize(Result.Speed, nsLocale) + "/" + "s" + ")"};
}

std::string DurationText(std::int64_t Nanoseconds) {
  if (Nanoseconds < 1000) return ScaledDuration(Nanoseconds, 1, "ns");
  if (Nanoseconds < 1000000) return ScaledDuration(Nanoseconds, 1000, "µs");
  return ScaledDuration(Nanoseconds, 1000000, "ms");
}

std::vector<std::string> DetailLines(const TBenchmarkResult& Result) {
  std::vector<std::string> Lines;
  if (Result.Plan.Test == TBenchmarkTest::Memory || Result.Blocks == 0) return Lines;
  Lines.push_back(Translate("IOPS:") + " " + Count(Result.Iops));
  const TLatencyHistogram& Latency = Result.Latency;
  // IOPS is printed even without latency samples; the latency line needs at least one sample.
  if (Latency.Count() == 0) return Lines;
  // Mean is fractional and is rounded to whole nanoseconds before scaling.
  std::string Line = Translate("Latency:") + " " + Translate("mean") + " " + DurationText(std::llround(Latency.Mean()));
  for (const auto& [Name, Fraction] : {std::pair{"p50", 0.5}, {"p90", 0.9}, {"p99", 0.99}, {"p99.9", 0.999}})
    Line += std::string(", ") + Name + " " + DurationText(Latency.Percentile(Fraction));
  Lines.push_back(Line + ", " + Translate("max") + " " + DurationText(Latency.Max()));
  return Lines;
}

std::vector<std::string> PassLines(const TBenchmarkResult& Result) {
  std::vector<std::string> Lines;
  // Without pass speeds there are no pass lines and no statistics.
  if (Result.PassSpeeds.empty()) return Lines;
  for (std::size_t k = 0; k < Result.PassSpeeds.size(); ++k)
    Lines.push_back(FillParams(Translate("Pass %1:"), {Count(std::int64_t(k + 1))}) + " " + Rate(Result.PassSpeeds[k]));
  const TPassStatistics Statistics = PassStatistics(Result.PassSpeeds);
  Lines.push_back(Translate("Best:") + " " + Rate(Statistics.Best) + ", " + Translate("median:") + " " +
                  Rate(Statistics.Median) + ", " + Translate("mean:") + " " + Rate(Statistics.Mean));
  return Lines;
}

std::vector<std::string> NoteLines(const TBenchmarkResult& Result) {
  std::vector<std::string> Lines;
  // A negative VerifyMismatch means that no byte differed; when Verified is false, no verify line
  // is written.
  if (Result.Verified && Result.VerifyMismatch < 0)
    Lines.push_back(FillParams(Translate("Verified: all %1 read back as written."),
                               {FormatByteSize(Result.VerifiedBytes, nsLocale)}));
  else if (Result.Verified)
    Lines.push_back(FillParams(Translate("Verify: the byte at offset %1 differs."), {Count(Result.VerifyMismatch)}));
  for (const std::string& Note : Result.Notes) Lines.push_back(Translate("Note:") + " " + Note);
  return Lines;
}

bool MovedNothing(const TBenchmarkResult& Result) { return Result.Outcome == TRunOutcome::Failed && Result.Bytes == 0; }

std::string NothingMovedLine(const TBenchmarkResult& Result, TReader Reader) {
  const TBenchmarkPlan& Plan = Result.Plan;
  const std::string Failed = OutcomeWord(TRunOutcome::Failed) + " ";
  // ErrorCode is compared with std::errc's value for a missing file, which is the only case that
  // gets advice.
  if (Plan.Test == TBenchmarkTest::Read && Result.ErrorCode == int(std::errc::no_such_file_or_directory)) {
    const char* Advice = Reader == TReader::CommandLine
                             ? "nothing was read: %1 does not exist. A read needs a test file, such as one that "
                               "a write left with --keep: run torvane-cli write --keep --file %2 first."
                             : "nothing was read: %1 does not exist. A read needs a test file, such as one that "
                               "I/O Write left: click I/O Write first; its file stays until Delete or until the "
                               "window closes.";
    // %1 shows the raw name for people to read; %2 gets the ShellWord form, so the suggested
    // command can be pasted into a shell.
    return Failed + FillParams(Translate(Advice), {Plan.FileName, ShellWord(Plan.FileName)});
  }
  const char* Nothing = Plan.Test == TBenchmarkTest::Memory  ? "nothing was filled"
                        : Plan.Test == TBenchmarkTest::Write ? "nothing was written"
                                                             : "nothing was read";
  if (Result.ErrorText.empty()) return Failed + Translate(Nothing) + ".";
  // A period is added unless ErrorText already ends with one.
  return Failed + Translate(Nothing) + ": " + Result.ErrorText + (Result.ErrorText.ends_with(".") ? "" : ".");
}

std::vector<std::string> LinesAfterHeader(const TBenchmarkResult& Result, TDetails Details, TReader Reader) {
  // Such a run shows no time, speed, details or passes, only its one line and the notes.
  if (MovedNothing(Result)) {
    std::vector<std::string> Lines = {NothingMovedLine(Result, Reader)};
    Append(Lines, NoteLines(Result));
    return Lines;
  }
  const std::array<std::string, 3> Outcome = ResultLines(Result);
  std::vector<std::string> Lines(Outcome.begin(), Outcome.end());
  // Details appear only when asked for; the passes and notes always follow.
  if (Details == TDetails::With) Append(Lines, DetailLines(Result));
  Append(Lines, PassLines(Result));
  Append(Lines, NoteLines(Result));
  return Lines;
}

std::vector<std::string> PanelLines(const TBenchmarkResult& Result, TDetails Details, TReader Reader) {
  std::vector<std::string> Lines = {HeaderLine(Result.Plan)};
  Append(Lines, LinesAfterHeader(Result, Details, Reader));
  return Lines;
}

std::string SuiteCaseName(const TSuiteCase& Case) {
  return Translate(Case.Random ? "Random" : "Sequential") + " " + FormatByteSize(Case.BufferSize, nsLocale) + " " +
         Translate(Case.Test == TBenchmarkTest::Write ? "write" : "read") + ", " + Translate("depth") + " " +
         Count(std::int64_t(Case.QueueDepth));
}
