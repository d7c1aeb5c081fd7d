/*
 * Gathers facts about the machine into one record and turns them into display texts. SystemInfo
 * fills the record once, at its first call, from CPUID, /proc/cpuinfo, memory and the system
 * version, and takes a first usage sample; UpdateSystemInfo later refreshes memory, usage and the
 * clock measurement in that same record. ProcessorUsage keeps the previous /proc/stat reading in
 * LastSample, so each call measures against the one before. Storage facts come from whatever list
 * SetStorageSource installed; without one KnownStorage returns none.
 */
#include "framework/shell/uSystemFacts.h"

#include <algorithm>
#include <memory>
#include <new>
#include <utility>

#include "framework/files/uFiles.h"
#include "framework/numbers/uClock.h"
#include "framework/shell/uDictionary.h"
#include "platform/uOsFile.h"
#include "platform/uOsMounts.h"

namespace {

// One /proc/stat reading and the performance-counter time it was taken at. Taken is false until
// the first sample, so the first ProcessorUsage call only records a sample and reports the kept
// value 0.
struct TUsageSample {
  bool Taken = false;
  std::int64_t Time = 0;
  os::TCpuTimes Times;
};

TUsageSample LastSample;
// Set when the table could not be allocated; every later MeasureClock call then returns false at
// once.
bool ClockFailed = false;
std::function<std::vector<std::string>()> StorageSource;

TSysInfo Gathered() {
  TSysInfo Info;
  const os::TCpuId Id = os::ReadCpuId();
  const os::TCpuInfo Listed = os::ParseCpuInfo(os::ReadSystemText("/proc/cpuinfo"));
  Info.Signature = Id.Signature;
  Info.Vendor = Id.Vendor;
  Info.LogicalProcessors = Id.LogicalProcessors;
  // The CPUID brand wins; the /proc/cpuinfo model name is used only when CPUID gives none.
  Info.Brand = Id.Brand.empty() ? Listed.ModelName : Id.Brand;
  // Kept at 1 or more even when /proc/cpuinfo lists no processors.
  Info.Processors = std::max(1, Listed.Processors);
  Info.Cores = Listed.Cores;
  // kHz to Hz: 2400000 kHz gives 2 400 000 000 Hz.
  Info.NominalHz = Listed.KHz * 1000;
  // The counter is initialised on first use, so CounterHz and MeasureClock's divisions have a
  // frequency.
  if (PerformanceFrequency == 0) InitPerformanceCounter();
  Info.CounterHz = PerformanceFrequency;
  Info.Memory = os::MemoryStatus();
  Info.OSVersion = os::SystemVersion();
  return Info;
}

std::string Joined(const std::vector<std::string>& Parts, const std::string& Separator) {
  std::string Text;
  // The separator is added only once Text holds something, so leading empty parts leave none: {"",
  // "12"} gives "12", while {"Linux", "", "x86_64"} joined by " " gives "Linux  x86_64".
  for (const std::string& Part : Parts) Text += (Text.empty() ? "" : Separator) + Part;
  return Text;
}

std::string AmdName(int Family, int Model) {
  // Family 6 with any model from 3 up other than 4 or 5 ends as "Duron", e.g. model 3.
  if (Family == 5) {
    if (Model < 4) return "K5";
    if (Model == 6 || Model == 7) return "K6";
    if (Model == 8) return "K6-II";
    if (Model == 9) return "K6-III";
  } else if (Family == 6) {
    if (Model < 3) return "Athlon";
    if (Model == 4 || Model == 5) return "Thunderbird";
    return "Duron";
  }
  return "Unknown";
}

std::string IntelFamily6Name(int Model) {
  if (Model <= 1) return "Pentium Pro";
  if (Model == 3 || Model == 5) return "Pentium II";
  if (Model == 6) return "Celeron";
  if (Model == 7) return "Pentium III";
  if (Model == 8) return "Pentium III E";
  if (Model >= 9 && Model <= 14) return "Pentium 4";
  // Models 2, 4 and 15 also reach this line.
  return "Dual Core";
}

std::string IntelName(int Family, int Model) {
  // Families up to 3 give "", so ProcessorName shows just "Intel ".
  if (Family <= 3) return "";
  if (Family == 4) return Model == 0 ? "i486DX" : Model == 3 ? "i486DX2" : Model == 8 ? "i486DX4" : "";
  if (Family == 5) {
    if (Model <= 2 || Model == 7) return "Pentium";
    return Model == 4 || Model == 8 ? "Pentium MMX" : "";
  }
  if (Family == 6) return IntelFamily6Name(Model);
  if (Family == 15) return Model > 5 ? "Pentium(R) D CPU" : "Pentium 4";
  return "Unknown";
}

}  // namespace

TSysInfo& SystemInfo() {
  // A function-local static, so the lambda runs once; its usage sample primes LastSample and
  // reports 0.
  static TSysInfo Info = [] {
    TSysInfo First = Gathered();
    First.Usage = ProcessorUsage(0);
    return First;
  }();
  return Info;
}

void UpdateSystemInfo(std::int32_t TableEntries) {
  TSysInfo& Info = SystemInfo();
  Info.Memory = os::MemoryStatus();
  // With an interval of 0 each call takes a new sample.
  Info.Usage = ProcessorUsage(0);
  MeasureClock(TableEntries, Info.ClockHz, Info.CompareHz);
}

std::int32_t ProcessorUsage(std::int64_t MinimumInterval) {
  static std::int32_t Usage = 0;
  const std::int64_t Now = PerformanceCounter();
  // When the counter went backwards the last time is moved back to Now, so the interval check
  // below does not wait for the counter to catch up.
  if (LastSample.Taken && Now < LastSample.Time) LastSample.Time = Now;
  if (LastSample.Taken && Now < LastSample.Time + MinimumInterval) return Usage;
  const os::TCpuTimes Times = os::ParseProcStat(os::ReadSystemText("/proc/stat"));
  if (LastSample.Taken) {
    const int Measured = os::UsageBetween(LastSample.Times, Times);
    // Within one clock tick of the kernel nothing is counted yet: keep the last value.
    if (Measured < 0 && Times.Valid && Times.Total == LastSample.Times.Total) return Usage;
    if (Measured >= 0) Usage = Measured;
  }
  // Also reached when Measured is negative with different totals or invalid times: Usage keeps its
  // old value, but this sample replaces the last.
  LastSample = {true, Now, Times};
  return Usage;
}

bool MeasureClock(std::int32_t TableEntries, std::int64_t& ClockHz, std::int64_t& CompareHz) {
  ClockHz = CompareHz = 0;
  if (ClockFailed || !os::ReadCpuId().Available || TableEntries < 1) return false;
  // TableEntries is taken as a power of two: 16384 gives Mask 0x3FFF, so i & Mask wraps every
  // index into the table.
  const std::uint32_t Mask = std::uint32_t(TableEntries) - 1;
  // volatile keeps the writes in the loop from being dropped; nothrow turns a failed allocation
  // into null.
  std::unique_ptr<volatile std::uint32_t[]> Table(new (std::nothrow) volatile std::uint32_t[Mask + 1]);
  if (!Table) {
    ClockFailed = true;
    return false;
  }
  const std::int64_t T0 = PerformanceCounter();
  const std::uint64_t C0 = ReadTimeStampCounter();
  // 4 194 303 writes, i from 4194303 down to 1.
  for (std::uint32_t i = 4194303; i >= 1; --i) Table[i & Mask] = Mask * 4 + 3;
  const std::uint64_t C1 = ReadTimeStampCounter();
  const std::int64_t T1 = PerformanceCounter();
  // A zero or negative elapsed time would divide by zero or give a negative rate; both values stay
  // 0.
  if (T1 - T0 <= 0) return false;
  // Cycles per second: 3 000 000 cycles over 10 000 ticks of a 10 MHz counter give 3 000 000 × 10
  // 000 000 / 10 000 = 3 000 000 000 Hz, computed in 128 bits against overflow and rounded.
  ClockHz = RoundDivS128(__int128(C1 - C0) * PerformanceFrequency, T1 - T0);
  // A fixed count of 16 777 216 over the same elapsed time, independent of the time-stamp counter,
  // so it rises as the loop runs faster.
  CompareHz = RoundDivS128(__int128(16777216) * PerformanceFrequency, T1 - T0);
  return true;
}

std::string ProcessorName(const std::string& Vendor, std::uint32_t Signature) {
  // Only the base fields; the extended family and model bits are ignored here.
  const int Family = int(Signature >> 8 & 0xF);
  const int Model = int(Signature >> 4 & 0xF);
  if (Vendor == "AuthenticAMD") return "AMD " + AmdName(Family, Model);
  if (Vendor == "GenuineIntel") return "Intel " + IntelName(Family, Model);
  static const std::pair<const char*, const char*> Others[] = {{"CyrixInstead", "Cyrix "},
                                                               {"NexGenDriven", "NexGen "},
                                                               {"CentaurHauls", "Centaur "},
                                                               {"RiseRiseRise", "Rise "},
                                                               {"UMC UMC UMC ", "UMC "}};
  for (const auto& [Text, Name] : Others)
    if (Vendor == Text) return Name;
  return "Unknown";
}

std::string ProcessorText(const TSysInfo& Info) {
  return Info.Brand.empty() ? ProcessorName(Info.Vendor, Info.Signature) : Info.Brand;
}

std::string OSName(const os::TSystemVersion& Version) {
  const os::TOsRelease& Distribution = Version.Distribution;
  std::string Name = Distribution.PrettyName;
  if (Name.empty()) Name = Joined({Distribution.Name, Distribution.VersionId}, " ");
  const std::string Kernel = Joined({Version.SysName, Version.Release, Version.Machine}, " ");
  // The kernel text alone when no distribution name is known; "Unknown System" when both are
  // empty.
  if (Name.empty()) return Kernel.empty() ? "Unknown System" : Kernel;
  return Kernel.empty() ? Name : Name + " (" + Kernel + ")";
}

std::string CpuText(const TSysInfo& Info, TNumberStyle Style) {
  const os::TCpuSignature Decoded = os::DecodeSignature(Info.Signature);
  // Unknown cores (0) fall back to Processors, and the Threads part is then left out.
  const int Cores = Info.Cores > 0 ? Info.Cores : Info.Processors;
  std::vector<std::string> Parts{ProcessorText(Info), Translate("Family: ") + FormatNumber(Decoded.Family, Style),
                                 Translate("Model: ") + FormatNumber(Decoded.Model, Style),
                                 Translate("Stepping: ") + FormatNumber(Decoded.Stepping, Style),
                                 Translate("Cores: ") + FormatNumber(Cores, Style)};
  if (Cores != Info.Processors) Parts.push_back(Translate("Threads: ") + FormatNumber(Info.Processors, Style));
  // Other styles join with ";".
  return Joined(Parts, Style == nsLocale ? NumberLocale.ListSeparator : ";");
}

std::string UsageText(std::int32_t Usage, TNumberStyle Style) {
  return FormatNumber(std::int64_t(Usage), 2, Style) + "%";
}

std::string HzText(std::int64_t Hz, TNumberStyle Style) { return FormatNumber(Hz, Style) + " Hz"; }

TStorageFacts StorageFactsOf(const std::string& TestFile) {
  TStorageFacts Facts;
  Facts.TestFile = TestFile;
  // A test file that does not exist yet is looked up through its folder.
  const std::string Existing = os::FileExists(TestFile) ? TestFile : FolderOf(TestFile);
  const os::TDeviceFacts Device = os::DeviceFacts(Existing);
  Facts.MountPoint = Device.MountPoint;
  Facts.FileSystemType = Device.FileSystemType;
  Facts.Device = Device.Device;
  Facts.Model = Device.Model;
  // When the space query fails, Size and Free stay -1, which StorageText reads as unknown.
  if (const os::TOsResult<os::TSpaceInfo> Space = os::FileSystemSpace(Existing)) {
    Facts.Size = Space.Value().Total;
    Facts.Free = Space.Value().Free;
  }
  return Facts;
}

void SetStorageSource(std::function<std::vector<std::string>()> ProposedTestFiles) {
  StorageSource = std::move(ProposedTestFiles);
}

std::vector<TStorageFacts> KnownStorage() {
  std::vector<TStorageFacts> Storage;
  if (!StorageSource) return Storage;
  // The source is called on each request, so its list may change between calls.
  for (const std::string& TestFile : StorageSource()) Storage.push_back(StorageFactsOf(TestFile));
  return Storage;
}

std::string StorageText(const TStorageFacts& Facts, TNumberStyle Style) {
  std::string Text = Facts.FileSystemType.empty() ? Translate("unknown file system") : Facts.FileSystemType;
  if (!Facts.Device.empty()) Text += " " + Translate("on") + " " + Facts.Device;
  if (!Facts.Model.empty()) Text += " (" + Facts.Model + ")";
  if (Facts.Size >= 0)
    Text +=
        ", " + FormatByteSize(Facts.Free, Style) + " " + Translate("free of") + " " + FormatByteSize(Facts.Size, Style);
  return Text;
}

std::vector<TFactLine> SystemFactLines(const TSysInfo& Info, TNumberStyle Style) {
  const os::TMemoryStatus& Memory = Info.Memory;
  // Used is Total minus Available.
  auto UsedFreeTotal = [Style](std::int64_t Total, std::int64_t Available) {
    return FormatByteSize(Total - Available, Style) + " " + Translate("used") + ", " +
           FormatByteSize(Available, Style) + " " + Translate("free") + ", " + FormatByteSize(Total, Style) + " " +
           Translate("total");
  };
  std::vector<TFactLine> Lines{{Translate("OS Id"), OSName(Info.OSVersion)},
                               {Translate("CPU Id"), CpuText(Info, Style)},
                               {Translate("CPU Usage"), UsageText(Info.Usage, Style)},
                               {Translate("CPU Frequency"), HzText(Info.ClockHz, Style)},
                               {Translate("Stated Frequency"), HzText(Info.NominalHz, Style)},
                               {Translate("AMD Duron Cmp"), HzText(Info.CompareHz, Style)},
                               {Translate("M-Board Counter"), HzText(Info.CounterHz, Style)},
                               {Translate("Physical Memory"), UsedFreeTotal(Memory.TotalPhys, Memory.AvailPhys)},
                               {Translate("Commit Charge"), UsedFreeTotal(Memory.TotalSwap, Memory.AvailSwap)}};
  return Lines;
}
