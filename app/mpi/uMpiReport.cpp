/*
 * Turns the records of all ranks into one result and reports it. AggregateResult copies the first
 * rank's plan and settings and sums bytes, blocks, file size and block count. It takes the worst
 * outcome and measures the time from the earliest measured start to the latest end on the common
 * clock, and speed and operations per second follow from that. The text form is the aggregate's
 * lines, then a table of ranks that ends with the slowest, fastest and mean rank speed. The JSON
 * form nests each rank's object, as RankJson builds it, under the aggregate's.
 */
#include "app/mpi/uMpiReport.h"

#include <algorithm>
#include <climits>

#include "app/report/uResultJson.h"
#include "app/report/uResultText.h"
#include "app/report/uTextTable.h"
#include "framework/files/uEscapes.h"
#include "framework/messages/uMsg.h"
#include "framework/numbers/uClock.h"
#include "framework/numbers/uOutputFormat.h"
#include "framework/shell/uDictionary.h"

namespace {

using json = nlohmann::ordered_json;

std::string Count(std::int64_t Value) { return FormatNumber(Value, 0, nsLocale); }

std::string Rate(std::int64_t BytesPerSecond) { return FormatByteSize(BytesPerSecond, nsLocale) + "/s"; }

std::string RankName(const TRankRun& Run) { return FillParams(Translate("rank %1 (%2)"), {Count(Run.Rank), Run.Host}); }

// Amount per second over Nanoseconds; Amount itself when none elapsed.
std::int64_t PerSecond(std::int64_t Amount, std::int64_t Nanoseconds) {
  if (Nanoseconds <= 0) return Amount;
  // The product is formed in 128 bits because bytes times 10^9 overflows 64 bits beyond about 9.2
  // GB. For example, 4,000,000 bytes over 2,000,000,000 ns gives 2,000,000 per second. Rates at or
  // above the 64-bit maximum are capped.
  const __int128 Rate = __int128(Amount) * 1000000000 / Nanoseconds;
  return Rate >= INT64_MAX ? INT64_MAX - 1 : std::int64_t(Rate);
}

// Failed is set to the first failed rank only if it comes in null. The last outcome other than
// Done wins, unless Failed has been seen, which then stays. With no such outcome, the result is
// Done.
TRunOutcome Worst(const std::vector<TRankRun>& Runs, const TRankRun*& Failed) {
  TRunOutcome Outcome = TRunOutcome::Done;
  for (const TRankRun& Run : Runs) {
    if (Run.Result.Outcome == TRunOutcome::Failed && !Failed) Failed = &Run;
    if (Run.Result.Outcome != TRunOutcome::Done && Outcome != TRunOutcome::Failed) Outcome = Run.Result.Outcome;
  }
  return Outcome;
}

// The earliest start and the latest end of the ranks that measured anything.
std::int64_t Span(const std::vector<TRankRun>& Runs) {
  std::int64_t First = INT64_MAX;
  std::int64_t Last = INT64_MIN;
  for (const TRankRun& Run : Runs) {
    // A rank with no measured pass has Start and End both 0 and is left out. Spans 100 to 500 and
    // 200 to 700 give 600, and with no spans at all the result is 0.
    if (Run.End <= Run.Start) continue;
    First = std::min(First, Run.Start);
    Last = std::max(Last, Run.End);
  }
  return Last > First ? Last - First : 0;
}

// Each rank's notes once, followed by the ranks that have it: "... (ranks 0, 2)".
std::vector<std::string> GatheredNotes(const std::vector<TRankRun>& Runs) {
  // A vector of pairs, not a map, keeps the notes in the order they first appear across the ranks.
  std::vector<std::pair<std::string, std::vector<std::string>>> Notes;
  for (const TRankRun& Run : Runs)
    for (const std::string& Note : Run.Result.Notes) {
      auto Found = std::find_if(Notes.begin(), Notes.end(), [&Note](const auto& Each) { return Each.first == Note; });
      if (Found == Notes.end()) Found = Notes.insert(Notes.end(), {Note, {}});
      Found->second.push_back(Count(Run.Rank));
    }
  std::vector<std::string> Lines;
  for (const auto& [Note, Ranks] : Notes) {
    std::string List;
    for (const std::string& Rank : Ranks) List += (List.empty() ? "" : ", ") + Rank;
    Lines.push_back(Note + " (" + Translate(Ranks.size() == 1 ? "rank" : "ranks") + " " + List + ")");
  }
  return Lines;
}

void SumRanks(const std::vector<TRankRun>& Runs, TBenchmarkResult& Aggregate) {
  for (const TRankRun& Run : Runs) {
    Aggregate.Bytes += Run.Result.Bytes;
    Aggregate.Blocks += Run.Result.Blocks;
    // AggregateResult has already copied the first rank's plan sizes into Aggregate.Plan, so those
    // sizes are added only from the second rank on. Bytes and blocks are added for every rank.
    if (&Run == &Runs.front()) continue;
    Aggregate.Plan.FileSize += Run.Result.Plan.FileSize;
    Aggregate.Plan.BlockCount += Run.Result.Plan.BlockCount;
  }
  Aggregate.Notes = GatheredNotes(Runs);
}

TTextRow RankRow(const TRankRun& Run) {
  const TBenchmarkResult& Result = Run.Result;
  // OutcomeNames is indexed by the outcome's value, and any error text follows it after a colon.
  const std::string Outcome = Result.ErrorText.empty()
                                  ? std::string(OutcomeNames[std::size_t(Result.Outcome)])
                                  : std::string(OutcomeNames[std::size_t(Result.Outcome)]) + ": " + Result.ErrorText;
  return {Count(Run.Rank),
          Run.Host,
          FormatByteSize(Result.Bytes, nsLocale),
          FormatDuration(Result.Milliseconds, dfSeconds, 3, false, nsLocale) + " s",
          Rate(Result.Speed),
          Outcome};
}

std::string SpreadLine(const std::vector<TRankRun>& Runs) {
  // The comparison orders ranks by speed, so the minimum is the slowest and the maximum the
  // fastest. On ties, std::minmax_element gives the first slowest and the last fastest. The mean
  // is of rank speeds, summed in 128 bits, and it needs a non-empty list.
  const auto [Slowest, Fastest] = std::minmax_element(
      Runs.begin(), Runs.end(), [](const TRankRun& A, const TRankRun& B) { return A.Result.Speed < B.Result.Speed; });
  __int128 Sum = 0;
  for (const TRankRun& Run : Runs) Sum += Run.Result.Speed;
  const std::int64_t Mean = std::int64_t(Sum / __int128(Runs.size()));
  return Translate("Slowest:") + " " + RankName(*Slowest) + " " + Rate(Slowest->Result.Speed) + ", " +
         Translate("fastest:") + " " + RankName(*Fastest) + " " + Rate(Fastest->Result.Speed) + ", " +
         Translate("mean:") + " " + Rate(Mean) + "\n";
}

}  // namespace

json RankJson(const TRankRun& Run) {
  json Object = ResultJson(Run.Result, Run.Device);
  Object["host"] = Run.Host;
  Object["rank"] = Run.Rank;
  Object["start_ns"] = Run.Start;
  Object["end_ns"] = Run.End;
  return Object;
}

bool ReadRankJson(const json& Object, TRankRun& Run, std::string& Error) {
  if (!ReadResultJson(Object, Run.Result, Run.Device, Error)) return false;
  // A missing rank, host or span field reads as 0 or empty instead of failing.
  Run.Rank = Object.value("rank", 0);
  Run.Host = UnescapeString(Object.value("host", std::string()));
  Run.Start = Object.value("start_ns", std::int64_t(0));
  Run.End = Object.value("end_ns", std::int64_t(0));
  return true;
}

std::vector<std::string> RankHosts(const std::vector<TRankRun>& Runs) {
  std::vector<std::string> Hosts;
  for (const TRankRun& Run : Runs)
    if (std::find(Hosts.begin(), Hosts.end(), Run.Host) == Hosts.end()) Hosts.push_back(Run.Host);
  return Hosts;
}

TBenchmarkResult AggregateResult(const std::vector<TRankRun>& Runs, const std::string& Pattern) {
  TBenchmarkResult Aggregate;
  if (Runs.empty()) return Aggregate;
  Aggregate.Plan = Runs.front().Result.Plan;
  Aggregate.Plan.FileName = Pattern;
  Aggregate.QueueDepth = Runs.front().Result.QueueDepth;
  Aggregate.Jobs = Runs.front().Result.Jobs;
  // SumRanks relies on Plan already holding the first rank's sizes, so it must come after the
  // copy.
  SumRanks(Runs, Aggregate);
  const TRankRun* Failed = nullptr;
  Aggregate.Outcome = Worst(Runs, Failed);
  if (Failed) Aggregate.ErrorText = RankName(*Failed) + ": " + Failed->Result.ErrorText;
  Aggregate.ElapsedNanoseconds = Span(Runs);
  Aggregate.ElapsedTicks = NanosecondsToTicks(Aggregate.ElapsedNanoseconds);
  // Adding half a million before dividing rounds to the nearest millisecond: 1,499,999 ns gives 1
  // ms and 1,500,000 ns gives 2 ms.
  Aggregate.Milliseconds = (Aggregate.ElapsedNanoseconds + 500000) / 1000000;
  // Both rates are taken over the common span, not over the sum of the ranks' own times.
  Aggregate.Speed = PerSecond(Aggregate.Bytes, Aggregate.ElapsedNanoseconds);
  Aggregate.Iops = PerSecond(Aggregate.Blocks, Aggregate.ElapsedNanoseconds);
  return Aggregate;
}

std::string RanksText(const std::vector<TRankRun>& Runs) {
  const std::vector<std::string> Hosts = RankHosts(Runs);
  std::string Names;
  for (const std::string& Host : Hosts) Names += (Names.empty() ? "" : ", ") + Host;
  return FillParams(Translate(Runs.size() == 1 ? "%1 rank" : "%1 ranks"), {Count(std::int64_t(Runs.size()))}) + " " +
         FillParams(Translate(Hosts.size() == 1 ? "on %1 host" : "on %1 hosts"), {Count(std::int64_t(Hosts.size()))}) +
         " (" + Names + ")";
}

std::vector<std::string> AggregateLines(const TBenchmarkResult& Aggregate, const std::vector<TRankRun>& Runs) {
  std::vector<std::string> Lines = {HeaderLine(Aggregate.Plan) + " - " + RanksText(Runs)};
  for (std::string& Line : ResultLines(Aggregate)) Lines.push_back(std::move(Line));
  // Lines[1] is the first line from ResultLines, just after the header line, so the error naming
  // the first failed rank ends that line.
  if (Aggregate.Outcome == TRunOutcome::Failed) Lines[1] += " - " + Aggregate.ErrorText;
  return Lines;
}

std::string RankTable(const std::vector<TRankRun>& Runs) {
  // With no runs there is no table, which also keeps SpreadLine from dividing by zero.
  if (Runs.empty()) return {};
  std::vector<TTextRow> Rows = {{Translate("Rank"), Translate("Host"), Translate("Bytes"), Translate("Time"),
                                 Translate("Speed"), Translate("Outcome")}};
  for (const TRankRun& Run : Runs) Rows.push_back(RankRow(Run));
  return TextTable(Rows, {TAlign::Right, TAlign::Left, TAlign::Right, TAlign::Right, TAlign::Right, TAlign::Left}) +
         SpreadLine(Runs);
}

json AggregateJson(const TBenchmarkResult& Aggregate, const std::vector<TRankRun>& Runs) {
  // The device facts come from the first rank, or are default facts when there are no runs.
  json Object = ResultJson(Aggregate, Runs.empty() ? os::TDeviceFacts{} : Runs.front().Device);
  Object["hosts"] = RankHosts(Runs);
  json Ranks = json::array();
  for (const TRankRun& Run : Runs) Ranks.push_back(RankJson(Run));
  Object["ranks"] = Ranks;
  return Object;
}
