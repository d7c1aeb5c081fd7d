#include "framework/files/uStart.h"

#include <string>

#include "framework/files/uDIniFile.h"
#include "framework/files/uFile.h"
#include "framework/files/uProjectInfo.h"
#include "platform/uOsClock.h"

namespace {

const std::uint32_t ProgramStartTick = os::TickCount();
std::uint32_t RunCount = 0;
std::int64_t RunTime = 0;
std::int64_t StartRunTime = 0;

constexpr const char* kSection = "Statistics";

}  // namespace

void RWStatistics(TDIniFile* Ini, bool Save) {
  // As an unsigned 32-bit difference, one wrap of the tick count is absorbed.
  if (Save) RunTime = StartRunTime + std::uint32_t(os::TickCount() - ProgramStartTick);
  if (Ini) {
    std::string Version = Save ? GetProjectInfo(piProductVersion) : std::string();
    Ini->RWString(kSection, "Version", Save, Version);
    Ini->RWCardinal(kSection, "RunCount", Save, RunCount);
    Ini->RWInt64(kSection, "RunTime", Save, RunTime);
    Ini->RWCardinal(kSection, "ReadCount", Save, ReadCount);
    Ini->RWInt64(kSection, "ReadBytes", Save, ReadBytes);
    Ini->RWCardinal(kSection, "WriteCount", Save, WriteCount);
    Ini->RWInt64(kSection, "WriteBytes", Save, WriteBytes);
  }
  if (!Save) {
    ++RunCount;
    StartRunTime = RunTime;
  }
}

std::uint32_t GetRunCount() { return RunCount; }

std::int64_t GetRunTime() { return RunTime; }

std::uint32_t GetProgramStartTick() { return ProgramStartTick; }
