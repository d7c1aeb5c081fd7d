/*
 * Defines a fixed suite of eight file tests and runs them in order through RunBenchmark, each with
 * settings derived from the base. RunSuite stops at the first case that does not start or that
 * ends aborted. Results of every case that ran are kept, failed ones included.
 */
#include "app/engine/uSuite.h"

#include <utility>

#include "app/engine/uBenchmark.h"

namespace {

constexpr std::int64_t Sequential = 1 << 20;
constexpr std::int64_t Random = 4096;

}  // namespace

std::vector<TSuiteCase> SuiteCases() {
  using enum TBenchmarkTest;
  // Example: the third case writes random 4096-byte blocks with 32 requests queued.
  return {{Write, false, Sequential, 8}, {Write, false, Sequential, 1}, {Write, true, Random, 32},
          {Write, true, Random, 1},      {Read, false, Sequential, 8},  {Read, false, Sequential, 1},
          {Read, true, Random, 32},      {Read, true, Random, 1}};
}

TBenchmarkSettings SuiteSettings(const TBenchmarkSettings& Base, const TSuiteCase& Case) {
  TBenchmarkSettings Settings = Base;
  Settings.Test = Case.Test;
  Settings.Random = Case.Random;
  // Every case skips the cache, and random cases also ask for direct random access.
  Settings.ThroughCache = false;
  Settings.BufferSizeText = std::to_string(Case.BufferSize);
  Settings.Measure.DirectRandom = Case.Random;
  Settings.Measure.QueueDepth = Case.QueueDepth;
  return Settings;
}

TSuiteRun RunSuite(TProcess& Process, const TBenchmarkSettings& Base, TSuiteView& View) {
  const std::vector<TSuiteCase> Cases = SuiteCases();
  TSuiteRun Suite;
  for (std::size_t k = 0; k < Cases.size(); ++k) {
    View.CaseStarting(k, Cases.size(), Cases[k]);
    TBenchmarkResult Result;
    Suite.Start = RunBenchmark(Process, SuiteSettings(Base, Cases[k]), View, Result);
    if (Suite.Start != TRunStart::Ran) {
      Suite.ErrorText = Result.ErrorText;
      break;
    }
    View.CaseRan(Result);
    Suite.Results.push_back(std::move(Result));
    // CaseRan may have turned the outcome to Aborted, so it is checked after the view saw it.
    if (Suite.Results.back().Outcome == TRunOutcome::Aborted) break;
  }
  return Suite;
}
