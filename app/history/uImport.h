// Runs written elsewhere as JSON (by torvane-cli --json, torvane-mpi --json or
// the history's JSON export, on this machine or another), read back for the
// run history, which skips a run it holds already.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/history/uHistory.h"

// The runs in Text: one JSON value, or one per line; a value is a result
// object, an array of them, or an object with "cases" (the suite). A run's
// time is when it was stored ("time") or printed ("timestamp"), its host the
// machine that ran it; a run of many processes keeps its ranks and hosts.
// False with Error for text that holds no result.
bool ReadImportedRuns(const std::string& Text, std::vector<THistoryRun>& Runs, std::string& Error);

// What tells one run from another wherever it was written down: the same
// host, test, file, bytes and elapsed nanoseconds, at times less than a minute
// apart (a run is stored a moment before torvane-cli prints it).
bool SameRun(const THistoryRun& A, const THistoryRun& B);

struct TImportCount {
  int Added = 0;
  int Skipped = 0;  // the history held them already
};
// Adds each of Runs that the history holds no SameRun of, in one transaction each.
bool ImportRuns(THistory& History, const std::vector<THistoryRun>& Runs, TImportCount& Count, std::string& Error);

// Milliseconds since 1970 of a UTC time "2026-12-16T15:03:33Z", also with a
// fraction of a second; -1 when Text is no such time.
std::int64_t UtcMilliseconds(const std::string& Text);
