// A benchmark's plan and result as JSON objects: what torvane-cli --json
// prints and what the history exports, one shape for scripts to read.
#pragma once

#include <nlohmann/json.hpp>

#include "app/uBenchmark.h"
#include "platform/uOsMounts.h"

// What a run was asked to do: version, timestamp (now), host, kernel, the
// settings and the device of the test file as it is now (null for memory).
nlohmann::ordered_json PlanJson(const TBenchmarkPlan& Plan);

// The plan's object with what the run did: outcome, bytes, time, speed, IOPS,
// latency (null when none was recorded), the series, the passes, the
// verification, the queue depth and jobs that ran, and the warnings.
nlohmann::ordered_json ResultJson(const TBenchmarkResult& Result);
// The same with device facts known from elsewhere (a stored run).
nlohmann::ordered_json ResultJson(const TBenchmarkResult& Result, const os::TDeviceFacts& Device);
