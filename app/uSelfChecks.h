// Checks around a run that tell when its figure cannot be trusted: the cache,
// the file system, the clock and other users of the same device.
#pragma once

#include <string>
#include <vector>

#include "app/uBenchmark.h"

// The engine calls Begin before the measured span, Dropped after a cold drop
// and End after the span while the file is still open.
class TRunWatch {
 public:
  void Begin(const TBenchmarkPlan& Plan);
  // After the file was flushed and its pages dropped before a read.
  void Dropped(int Handle);
  void End(const TBenchmarkPlan& Plan, int Handle);
  // Each note one sentence, without "Note:".
  std::vector<std::string> Notes(const TBenchmarkResult& Result) const;
};
