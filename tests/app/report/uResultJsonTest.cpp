// A result as the JSON object scripts read: the spread of the throughput over
// the progress intervals and the latency at the usual percentiles, beside the
// fields that scripts already read.
#include <gtest/gtest.h>

#include <utility>

#include "app/report/uResultJson.h"

namespace {

using json = nlohmann::ordered_json;
using TSeries = std::vector<TBenchmarkResult::TSeriesPoint>;

constexpr std::int64_t Second = 1000000000;

TBenchmarkResult ReadRun() {
  TBenchmarkResult Result;
  Result.Plan.Test = TBenchmarkTest::Read;
  Result.Plan.FileName = "/data/Test.tmp";
  Result.Plan.BufferSize = 4096;
  Result.Plan.FileSize = 4096 * 100;
  Result.Plan.BlockCount = 100;
  Result.Blocks = 100;
  Result.Bytes = 4096 * 100;
  Result.ElapsedNanoseconds = 2 * Second;
  Result.Speed = 4096 * 50;
  Result.Iops = 50;
  return Result;
}

json Written(const TBenchmarkResult& Result) { return ResultJson(Result, os::TDeviceFacts{}); }

std::vector<std::string> Keys(const json& Object) {
  std::vector<std::string> Names;
  for (const auto& Item : Object.items()) Names.push_back(Item.key());
  return Names;
}

struct TSpreadCase {
  const char* Name;
  TSeries Series;
  json Expected;  // bytes per second, or null
};

class ThroughputSpread : public testing::TestWithParam<TSpreadCase> {};

TEST_P(ThroughputSpread, IsTheStandardDeviationOverTheIntervals) {
  TBenchmarkResult Result = ReadRun();
  Result.Series = GetParam().Series;
  EXPECT_EQ(Written(Result).at("bytes_per_second_stddev"), GetParam().Expected);
}

// Points are [nanoseconds, bytes] since the start of the pass; the first interval starts there.
INSTANTIATE_TEST_SUITE_P(
    Series, ThroughputSpread,
    testing::Values(TSpreadCase{"Steady", {{Second, 100}, {2 * Second, 200}, {3 * Second, 300}}, 0},
                    TSpreadCase{"TwoSpeedsForEqualTimes", {{Second, 100}, {2 * Second, 300}}, 50},
                    // Unweighted, the rates 300 and 100 would spread by 100.
                    TSpreadCase{"LongerIntervalWeighsMore", {{Second, 300}, {3 * Second, 500}}, 94},
                    // Unweighted, the rates 1000, 1000 and 2000 would spread by 471.
                    TSpreadCase{"ShortClosingIntervalWeighsLittle",
                                {{Second, 1000}, {2 * Second, 2000}, {2 * Second + Second / 1000, 2002}},
                                22},
                    TSpreadCase{
                        "PointWithoutLengthAddsToTheNext", {{Second, 100}, {Second, 150}, {2 * Second, 300}}, 50},
                    TSpreadCase{"OneInterval", {{Second, 100}}, nullptr}, TSpreadCase{"NoSeries", {}, nullptr}),
    [](const testing::TestParamInfo<TSpreadCase>& Info) { return std::string(Info.param.Name); });

struct TPercentileCase {
  const char* Name;
  std::vector<std::pair<int, std::int64_t>> Samples;  // how many of each duration, nanoseconds
  std::vector<std::int64_t> Expected;                 // at the keys in order
};

TEST(LatencyPercentiles, AreKeyedByPercentileInNanoseconds) {
  const std::vector<std::string> PercentileKeys = {"1",  "5",  "10", "20", "30",   "40",   "50",    "60",   "70",
                                                   "80", "90", "95", "99", "99.5", "99.9", "99.95", "99.99"};
  const TPercentileCase Cases[] = {
      // Below 64 ns each duration has a bucket of its own: the percentiles are exact.
      {"OneToTenNanoseconds",
       {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}},
       {1, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10, 10, 10, 10, 10}},
      // 1000 ns lies in the bucket 1000..1007, read at its middle; the slowest block is exact.
      {"SlowTail",
       {{50, 10}, {49, 1000}, {1, 50000}},
       {10, 10, 10, 10, 10, 10, 10, 1003, 1003, 1003, 1003, 1003, 1003, 50000, 50000, 50000, 50000}},
      {"OneSlowBlockInAThousand",
       {{999, 10}, {1, 1000000}},
       {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 1000000, 1000000}},
  };
  for (const TPercentileCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TBenchmarkResult Result = ReadRun();
    for (const auto& [Count, Nanoseconds] : Case.Samples)
      for (int i = 0; i < Count; ++i) Result.Latency.Add(Nanoseconds);
    const json Percentiles = Written(Result).at("latency_percentiles_ns");
    ASSERT_EQ(Keys(Percentiles), PercentileKeys);
    std::vector<std::int64_t> Values;
    for (const auto& Item : Percentiles.items()) Values.push_back(Item.value().get<std::int64_t>());
    EXPECT_EQ(Values, Case.Expected);
  }
}

TEST(LatencyPercentiles, AreNullWithoutALatencyRecord) {
  TBenchmarkResult Result = ReadRun();
  Result.Plan.Measure.RecordLatency = false;
  Result.Series = {{Second, 100}, {2 * Second, 300}};
  const json Object = Written(Result);
  EXPECT_TRUE(Object.at("latency_percentiles_ns").is_null());
  EXPECT_TRUE(Object.at("latency").is_null());
  EXPECT_EQ(Object.at("bytes_per_second_stddev"), 50) << "the series is recorded all the same";
}

// Scripts written against the object before the spread and the percentiles still find every field where it was.
TEST(ResultJsonFields, KeepEveryEarlierFieldInItsOrder) {
  const std::vector<std::string> Earlier = {"version",    "timestamp",        "host",        "kernel",  "settings",
                                            "device",     "outcome",          "error",       "blocks",  "bytes",
                                            "elapsed_ns", "bytes_per_second", "iops",        "latency", "series",
                                            "passes",     "verify",           "queue_depth", "jobs",    "warnings"};
  TBenchmarkResult Result = ReadRun();
  Result.Latency.Add(5000);
  Result.Series = {{Second, 100}, {2 * Second, 300}};
  const json Object = Written(Result);
  std::vector<std::string> Kept;
  for (const std::string& Key : Keys(Object))
    if (Key != "bytes_per_second_stddev" && Key != "latency_percentiles_ns") Kept.push_back(Key);
  EXPECT_EQ(Kept, Earlier);
  EXPECT_EQ(Object.size(), Earlier.size() + 2);
  EXPECT_EQ(Keys(Object.at("latency")), (std::vector<std::string>{"count", "mean_ns", "p50_ns", "p90_ns", "p99_ns",
                                                                  "p99_9_ns", "max_ns", "min_ns", "buckets"}));
  EXPECT_EQ(Object.at("bytes_per_second"), 4096 * 50);
  EXPECT_EQ(Object.at("series"), json::parse("[[1000000000, 100], [2000000000, 300]]"));
}

}  // namespace
