// The suite: eight file tests that together describe a device (sequential and
// random, read and write, deep and shallow queues), run one after another on
// one file by torvane-cli suite and the window's Suite button.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/engine/uRunPlan.h"

class TProcess;

struct TSuiteCase {
  TBenchmarkTest Test = TBenchmarkTest::Read;
  bool Random = false;  // random whole blocks bypassing the cache, else sequential
  std::int64_t BufferSize = 0;
  int QueueDepth = 1;
};

// Every case in the order they run: the writes first, so the reads find the file written.
std::vector<TSuiteCase> SuiteCases();

// Base's file, size and unit with the case's test, block size and depth; the
// file cache is always bypassed.
TBenchmarkSettings SuiteSettings(const TBenchmarkSettings& Base, const TSuiteCase& Case);

// Where a suite reports: each case's run as a single run reports, and the steps between the cases.
class TSuiteView : public TBenchmarkView {
 public:
  // Case Index (from 0) of Count runs next.
  virtual void CaseStarting(std::size_t /*Index*/, std::size_t /*Count*/, const TSuiteCase& /*Case*/) {}
  // The case ran. An outcome turned to Aborted here (the caller could not keep
  // the run) ends the suite like the user's abort.
  virtual void CaseRan(TBenchmarkResult& /*Result*/) {}
};

// What a suite did.
struct TSuiteRun {
  std::vector<TBenchmarkResult> Results;  // of the cases that ran, in order
  // Ran, or how the case that did not run ended the suite.
  TRunStart Start = TRunStart::Ran;
  std::string ErrorText;  // why that case's file was refused, when it was not the user's choice
};

// The cases one after another on Base's file. A failed case is kept and the
// suite goes on, since the next case may well run; an aborted case ends it,
// and so does a case that does not run (its file refused, another run under
// way). A bad size text raises EConvertError from the first case.
TSuiteRun RunSuite(TProcess& Process, const TBenchmarkSettings& Base, TSuiteView& View);
