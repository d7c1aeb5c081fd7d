/*
 * Keeps run statistics in the "Statistics" section of a settings file. Calling RWStatistics with
 * Save false at start-up loads the totals and counts this run. Calling it with Save true later
 * adds the time elapsed since start-up to the loaded total and writes everything back.
 */
#include "framework/files/uStart.h"

#include <limits>
#include <string>

#include "framework/files/uDIniFile.h"
#include "framework/files/uFile.h"
#include "framework/files/uProjectInfo.h"
#include "platform/uOsClock.h"

namespace {

// Taken during static initialisation, so the elapsed time is measured from program load.
const std::uint32_t ProgramStartTick = os::TickCount();
std::uint32_t RunCount = 0;
std::int64_t RunTime = 0;
std::int64_t StartRunTime = 0;

constexpr const char* kSection = "Statistics";

// Totals of many runs stop at the type's maximum instead of wrapping.
template <typename T>
T SaturatingAdd(T A, T B) {
  T Sum;
  return __builtin_add_overflow(A, B, &Sum) ? std::numeric_limits<T>::max() : Sum;
}

}  // namespace

void RWStatistics(TDIniFile* Ini, bool Save) {
  // As an unsigned 32-bit difference, one wrap of the tick count is absorbed.
  if (Save) RunTime = SaturatingAdd<std::int64_t>(StartRunTime, std::uint32_t(os::TickCount() - ProgramStartTick));
  if (Ini) {
    // When loading, the stored version is read into this local and then discarded.
    std::string Version = Save ? GetProjectInfo(piProductVersion) : std::string();
    Ini->RWString(kSection, "Version", Save, Version);
    Ini->RWCount(kSection, "RunCount", Save, RunCount);
    Ini->RWCount(kSection, "RunTime", Save, RunTime);
    Ini->RWCount(kSection, "ReadCount", Save, ReadCount);
    Ini->RWCount(kSection, "ReadBytes", Save, ReadBytes);
    Ini->RWCount(kSection, "WriteCount", Save, WriteCount);
    Ini->RWCount(kSection, "WriteBytes", Save, WriteBytes);
  }
  // The run is counted even without a settings file, so a run with no file reports a run count of
  // 1.
  if (!Save) {
    RunCount = SaturatingAdd<std::uint32_t>(RunCount, 1);
    StartRunTime = RunTime;
  }
}

std::uint32_t GetRunCount() { return RunCount; }

std::int64_t GetRunTime() { return RunTime; }

std::uint32_t GetProgramStartTick() { return ProgramStartTick; }
