// One run as the history keeps it: the result with the facts of the device its
// file lay on. The store, its exports and the History window share it.
#pragma once

#include <cstdint>
#include <string>

#include "app/engine/uRunPlan.h"
#include "platform/uOsMounts.h"

// One stored run.
struct THistoryRun {
  std::int64_t Id = 0;    // the history's key, rising with each run stored
  std::int64_t Time = 0;  // when it was stored: milliseconds since 1970 UTC
  TBenchmarkResult Result;
  os::TDeviceFacts Device;  // where its file lay; empty for the memory test
  std::string Host;         // the machine that ran it (rank 0's for a run of many)
  // A run of many processes at once (torvane-mpi): how many, on how many hosts.
  int Ranks = 1;
  int Hosts = 1;
};

// What makes a file test a different test from another on the same file, as
// the history lists and filters it; false for the memory test. Read from the
// switches, which every stored run holds, rather than the open flags.
bool BypassedCache(const TBenchmarkPlan& Plan);
// Only a write goes through to the device; a read ignores the switch.
bool WroteThrough(const TBenchmarkPlan& Plan);

// The device's name ("/dev/sda1"), else its mount point, else its model; empty
// when nothing is known (the memory test).
std::string DeviceLabel(const os::TDeviceFacts& Device);
