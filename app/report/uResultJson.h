// A benchmark's plan and result as JSON objects: what torvane-cli --json
// prints and what the history exports, one shape for scripts to read; and the
// parts of it that the history stores, with their readers.
#pragma once

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "app/engine/uBenchmark.h"
#include "platform/uOsMounts.h"

// What every object that describes this machine begins with: the program's
// version, the timestamp (now), the host and "kernel", the kernel's release
// ("6.1.0-18-amd64").
nlohmann::ordered_json StampJson();

// What a run was asked to do: StampJson's keys, the settings and the device of
// the test file as it is now (null for memory).
nlohmann::ordered_json PlanJson(const TBenchmarkPlan& Plan);

// The plan's object with what the run did: outcome, bytes, time, speed, the
// speed's standard deviation over the series' intervals (null for fewer than
// two), IOPS, latency and its percentiles 1 to 99.99 (null when none was
// recorded), the series, the passes, the verification, the queue depth and
// jobs that ran, and the warnings.
nlohmann::ordered_json ResultJson(const TBenchmarkResult& Result);
// The same with device facts known from elsewhere (a stored run).
nlohmann::ordered_json ResultJson(const TBenchmarkResult& Result, const os::TDeviceFacts& Device);

// Reads back an object that ResultJson wrote (its strings as JsonOutput
// escaped them), here or on another machine, into Result and Device;
// ElapsedTicks and Milliseconds follow from elapsed_ns.
// False with Error when a key that every result has is missing or of the
// wrong kind (a key added later reads as in a plain run).
bool ReadResultJson(const nlohmann::ordered_json& Object, TBenchmarkResult& Result, os::TDeviceFacts& Device,
                    std::string& Error);

// Value as the text torvane-cli and the exports write: every string in it
// passes EscapeBytes (uEscapes.h) first, so any name, whatever its bytes, gives
// a valid UTF-8 string of its own that UnescapeString turns back into the name.
// Indent as nlohmann's dump takes it (-1: one line).
std::string JsonOutput(const nlohmann::ordered_json& Value, int Indent = 2);

// The names of the outcomes, in the order of TRunOutcome.
inline constexpr std::array<std::string_view, 3> OutcomeNames = {"done", "aborted", "failed"};

// How a plan measures: random, through_cache, write_through, open_flags (the
// flags those gave the file), direct_random, queue_depth, jobs, passes,
// warmup, data, verify, cold and record_latency. The result's "settings" hold
// them all but open_flags after the test, file, size, buffer and blocks.
nlohmann::ordered_json MeasureSettingsJson(const TBenchmarkPlan& Plan);
// Puts them back into Plan; a key that is missing or of the wrong kind reads
// as in a plain run.
void ReadMeasureSettings(const nlohmann::ordered_json& Object, TBenchmarkPlan& Plan);

// The histogram's count, mean, p50, p90, p99, p99.9, max and min in
// nanoseconds and its buckets as [low, high, count]; null when it is empty.
nlohmann::ordered_json LatencyJson(const TLatencyHistogram& Latency);
// The same with the exact sum of the samples (sum_ns), from which ReadLatency
// puts the histogram back whole.
nlohmann::ordered_json StoredLatencyJson(const TLatencyHistogram& Latency);
// Puts back a histogram from StoredLatencyJson's object or from the older
// stored one (count, sum, min, max and buckets). Anything else, such as
// buckets no histogram gives, leaves the histogram empty: false.
bool ReadLatency(const nlohmann::ordered_json& Object, TLatencyHistogram& Latency);

// The progress points as [nanoseconds, bytes] pairs.
nlohmann::ordered_json SeriesJson(const std::vector<TBenchmarkResult::TSeriesPoint>& Series);
// Reads them back, leaving out any point that is no such pair.
void ReadSeries(const nlohmann::ordered_json& Points, std::vector<TBenchmarkResult::TSeriesPoint>& Series);
