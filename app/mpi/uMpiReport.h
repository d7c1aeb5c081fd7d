// What rank 0 makes of the ranks' runs: the aggregate (the bytes of all ranks
// over the time from the earliest start to the latest end), its lines, a table
// of the ranks with the slowest, fastest and mean one, and the JSON object.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/engine/uRunPlan.h"
#include "platform/uOsMounts.h"

// One rank's run as it reaches rank 0.
struct TRankRun {
  int Rank = 0;
  std::string Host;
  TBenchmarkResult Result;
  os::TDeviceFacts Device;
  // The rank's measured span on the common clock, in nanoseconds.
  std::int64_t Start = 0;
  std::int64_t End = 0;
};

// A rank's run as one object: the result as torvane-cli prints it, with the
// rank and its span on the common clock ("rank", "start_ns", "end_ns").
nlohmann::ordered_json RankJson(const TRankRun& Run);
// Reads RankJson's object back; false with Error when it is none.
bool ReadRankJson(const nlohmann::ordered_json& Object, TRankRun& Run, std::string& Error);

// The host names in order of their first rank.
std::vector<std::string> RankHosts(const std::vector<TRankRun>& Runs);

// The runs of all ranks as one: the plan of rank 0 with the size, blocks and
// file name (Pattern, as typed) of all ranks; bytes and blocks summed; the time
// from the earliest start to the latest end. Failed when a rank failed (the
// error names the first such rank and its own error), else aborted when one
// was, else done. Each rank's note is kept once, followed by the ranks that have it.
TBenchmarkResult AggregateResult(const std::vector<TRankRun>& Runs, const std::string& Pattern);

// "4 ranks on 2 hosts (node1, node2)".
std::string RanksText(const std::vector<TRankRun>& Runs);
// The four result lines of the aggregate; the first names the ranks and hosts.
std::vector<std::string> AggregateLines(const TBenchmarkResult& Aggregate, const std::vector<TRankRun>& Runs);
// A row per rank (rank, host, bytes, time, speed, outcome), then the slowest,
// fastest and mean rank by speed.
std::string RankTable(const std::vector<TRankRun>& Runs);
// The aggregate's result object with "hosts" (their names) and "ranks", each
// rank's object as RankJson gives it, in rank order.
nlohmann::ordered_json AggregateJson(const TBenchmarkResult& Aggregate, const std::vector<TRankRun>& Runs);
