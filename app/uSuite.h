// The suite: eight file tests that together describe a device (sequential and
// random, read and write, deep and shallow queues), run one after another by
// torvane-cli suite and the window, and their results as one table.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/uBenchmark.h"

struct TSuiteCase {
  TBenchmarkTest Test = TBenchmarkTest::Read;
  bool Random = false;  // random whole blocks bypassing the cache, else sequential
  std::int64_t BufferSize = 0;
  int QueueDepth = 1;
};

// Every case in the order they run: the writes first, so the reads find the file written.
std::vector<TSuiteCase> SuiteCases();

// The case's name: "Sequential 1 MiB write, depth 8".
std::string SuiteCaseName(const TSuiteCase& Case);

// Base's file, size and unit with the case's test, block size and depth; the
// file cache is always bypassed.
TBenchmarkSettings SuiteSettings(const TBenchmarkSettings& Base, const TSuiteCase& Case);

// One row per result (case, MB/s, IOPS, p99 latency, notes) under a heading,
// the columns aligned; a run that did not finish shows its outcome for the figures.
std::string SuiteTable(const std::vector<TBenchmarkResult>& Results);
