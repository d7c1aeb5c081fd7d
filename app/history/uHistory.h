// The run history: every stored run with the facts of the device it ran on, in
// history.sqlite in the user's data folder, for torvane-cli history, the
// History window and the exports.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/engine/uBenchmark.h"
#include "app/history/uStoredRun.h"
#include "platform/uOsMounts.h"

// Which runs to list; an empty field lets every run pass. A field of how a
// file test ran lets no memory run pass.
struct THistoryFilter {
  std::string Device;          // a device's name, mount point or model (as DeviceLabel gives it, or any of the three)
  std::string Test;            // "read", "write" or "memory"
  std::optional<bool> Random;  // random (true) or sequential access
  std::optional<bool> BypassedCache;  // as BypassedCache tells
  std::optional<bool> WroteThrough;   // as WroteThrough tells: no read passes true
  std::optional<int> QueueDepth;      // as the run ran, which may be less than asked
  std::optional<int> Jobs;
  std::optional<int> Passes;
  std::optional<TRunOutcome> Outcome;
};

// Whether Run passes the fields of Filter beyond its device and test.
bool PassesModeFilter(const THistoryRun& Run, const THistoryFilter& Filter);

// history.sqlite in the user's data folder.
std::string HistoryFileName();

// How an operation waits while another program holds the history locked.
struct THistoryWait {
  // Then the history counts as busy and the operation fails.
  int Milliseconds = 10000;
  // Asked at each step of the wait (every few milliseconds); true ends the
  // wait at once and the operation fails as interrupted. None: never.
  std::function<bool()> Interrupted;
};

class THistory {
 public:
  // The layout this program writes (PRAGMA user_version); an older file is
  // upgraded when it is opened, a newer one refused.
  static constexpr int SchemaVersion = 2;

  THistory();
  ~THistory();
  THistory(const THistory&) = delete;
  THistory& operator=(const THistory&) = delete;

  // Opens FileName, creating it and its folder when missing, and upgrades an
  // older layout. A file that is no history or one of a newer version is
  // reported through the message routines and left untouched: false, and the
  // history stays closed (the program goes on without it).
  // A history that another program holds locked for longer than the wait is
  // reported as busy; an interrupted wait is not reported (see Interrupted).
  bool Open(const std::string& FileName = HistoryFileName());
  bool IsOpen() const;
  const std::string& FileName() const;
  // For the operations from now on.
  void SetWait(THistoryWait Wait);
  // True when the last operation failed because its wait was interrupted.
  bool Interrupted() const;

  // Stores the run and the device facts in one transaction: all of it or
  // nothing. False with Error when the history is closed or the write failed.
  // Waits for another program that is writing at the same time (SetWait).
  bool Add(const TBenchmarkResult& Result, const os::TDeviceFacts& Device, std::string& Error);
  // The same with the run's time (0: now), host (empty: this one), ranks and hosts as Run gives them.
  bool Add(const THistoryRun& Run, std::string& Error);
  // The runs that pass the filter, oldest first. A failure is reported through
  // the message routines; the runs are those read until then.
  std::vector<THistoryRun> Runs(const THistoryFilter& Filter = {});
  // Removes the runs with these keys in one transaction.
  bool Delete(const std::vector<std::int64_t>& Ids, std::string& Error);
  // The device labels that occur (DeviceLabel, empty ones left out), sorted.
  std::vector<std::string> Devices();

 private:
  class TImpl;
  std::unique_ptr<TImpl> Impl;
};

enum class TStoreOutcome : std::uint8_t { Stored, Failed, Interrupted };

// Stores a run that ran (done, aborted or failed, as its outcome says) in the
// user's history with the facts of the device of its test file (none for the
// memory test), waiting for other programs as Wait says. A run that is not
// stored, also after an interrupted wait, is reported as a warning through
// the message routines: the run itself is not affected.
TStoreOutcome StoreRun(const TBenchmarkResult& Result, const THistoryWait& Wait = {});
// The same for a run of many processes: its ranks and hosts as Run gives them.
TStoreOutcome StoreRun(const THistoryRun& Run, const THistoryWait& Wait = {});
