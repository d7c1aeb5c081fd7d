// File transfers with several requests in flight (io_uring) and several
// threads, for a queue depth or a job count above 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/uRunPlan.h"

class TProcess;

// How a queued transfer ended; Blocks and PartialBytes count as in TBenchmarkResult.
struct TQueuedOutcome {
  std::int64_t Blocks = 0;
  std::int64_t PartialBytes = 0;
  TRunOutcome Outcome = TRunOutcome::Done;
  std::string ErrorText;
};

// Empty when io_uring can be used here; otherwise a sentence that says why not.
std::string QueuedTransferUnavailable();

// Moves Plan.BlockCount blocks of Plan.BufferSize through Handle (opened with
// Plan.OpenFlags; a write's file is already emptied, and a random write's file
// already has its full length) with Plan.Measure.QueueDepth requests in flight
// in each of Plan.Measure.Jobs threads. A write sends the block in Data. The
// calling thread updates View's gauge and Series at each progress update and
// serves pause and abort through Process; Latency gets every block's duration
// when Plan.Measure.RecordLatency.
TQueuedOutcome RunQueued(TProcess& Process, const TBenchmarkPlan& Plan, int Handle, const std::uint8_t* Data,
                         TBenchmarkView& View, TLatencyHistogram& Latency,
                         std::vector<TBenchmarkResult::TSeriesPoint>& Series);
