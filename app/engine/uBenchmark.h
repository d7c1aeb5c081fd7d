// The benchmark run: reads the settings, moves a file or a memory buffer block
// by block, and hands its view the progress and the result. The window and
// torvane-cli both drive it; the report units turn the result into text and JSON.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/engine/uRunPlan.h"

class TProcess;

// Reads the sizes (raising EConvertError for a bad text), rounds the file size
// to whole blocks and resolves the file name. Allocates, opens and transfers nothing.
TBenchmarkPlan PlanBenchmark(const TBenchmarkSettings& Settings);

// The checks of a file test's file before anything is opened, as a run makes
// them: the refusals of CheckTestFile, and for a write a file that is not its
// own or too little free space, which need the view's consent. False when the
// run must not go on, ErrorText then holding the refusal (empty when the view
// declined). Check gets what was found.
bool TestFileAllowed(const TBenchmarkPlan& Plan, TBenchmarkView& View, TTestFileCheck& Check, std::string& ErrorText);

std::string_view TestName(TBenchmarkTest Test);  // "read", "write", "memory"

// What a write puts into its buffer: the pattern (byte j holds j mod 256),
// zeros, or bytes of a generator started from Seed (one Seed, one content).
void FillData(std::uint8_t* Buffer, std::int64_t Size, TDataKind Kind, std::uint64_t Seed);

struct TPassStatistics {
  std::int64_t Best = 0;
  std::int64_t Median = 0;  // of an even count the mean of the middle two
  std::int64_t Mean = 0;
};
// Of the passes' speeds, rounded to whole bytes per second; all 0 for none.
TPassStatistics PassStatistics(std::vector<std::int64_t> Speeds);

// One run from Start to Finish. Every failure that ends a run has been
// reported through the message routines when this returns. A bad size text
// raises EConvertError after the process has finished, the view told only
// that the run started.
TRunStart RunBenchmark(TProcess& Process, const TBenchmarkSettings& Settings, TBenchmarkView& View,
                       TBenchmarkResult& Result);
