// Run statistics kept in section "Statistics" of the settings file: how often
// and how long the program ran, and the file layer's I/O totals.
#pragma once

#include <cstdint>

class TDIniFile;

// Reading counts this run (RunCount + 1) and loads the stored I/O totals into
// the file layer's counters; writing stores RunTime up to now and the totals.
// Without Ini only the run count and time are updated.
void RWStatistics(TDIniFile* Ini, bool Save);

std::uint32_t GetRunCount();
// Milliseconds, up to the last write.
std::int64_t GetRunTime();
// The tick count when the program started.
std::uint32_t GetProgramStartTick();
