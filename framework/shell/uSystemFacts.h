// What the program knows of the machine it runs on (processor, its usage and
// measured clock, memory, system version, the storage of the test files),
// gathered at the first request and on demand, and the texts that show it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/numbers/uOutputFormat.h"
#include "platform/uOsSysInfo.h"

struct TSysInfo {
  // CPUID leaf 1 EAX: stepping in bits 0-3, model 4-7, family 8-11 (and the extended fields).
  std::uint32_t Signature = 0;
  // CPUID leaf 0; 12 spaces when unknown.
  std::string Vendor = std::string(12, ' ');
  int LogicalProcessors = 1;
  // The processor's own brand text (CPUID, else /proc/cpuinfo); empty when it gives none.
  std::string Brand;
  // Processors the system runs on and their physical cores (0 when unknown).
  int Processors = 1;
  int Cores = 0;
  // The clock the system states for the first processor; 0 when it states none.
  std::int64_t NominalHz = 0;
  // Measured time-stamp counter rate and the loop-speed comparison value; 0 until measured.
  std::int64_t ClockHz = 0;
  std::int64_t CompareHz = 0;
  std::int64_t CounterHz = 0;
  // Hundredths of a percent, 0 .. 10000.
  std::int32_t Usage = 0;
  os::TMemoryStatus Memory;
  os::TSystemVersion OSVersion;
};

// The record of this process, filled at the first call: processor, clock
// frequency, system version, memory and a first usage sample.
TSysInfo& SystemInfo();

// Memory, Usage (no minimum interval) and the clock measurement with a table of
// TableEntries 32-bit entries (a power of two).
void UpdateSystemInfo(std::int32_t TableEntries = 16384);

// Hundredths of a percent busy since the last sample, taken at most once per
// MinimumInterval (PerformanceCounter ticks); within it the previous value.
std::int32_t ProcessorUsage(std::int64_t MinimumInterval);

// Times 4 194 303 writes into the table against the time-stamp counter and the
// performance counter. False, with both values 0, when it failed; a failure is
// not retried in the same run.
bool MeasureClock(std::int32_t TableEntries, std::int64_t& ClockHz, std::int64_t& CompareHz);

// A name from the vendor text and the signature's base family and model, as
// makers named their processors when the brand text did not exist yet.
std::string ProcessorName(const std::string& Vendor, std::uint32_t Signature);
// The brand text where the processor has one, else ProcessorName.
std::string ProcessorText(const TSysInfo& Info);
// "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0-18-amd64 x86_64)".
std::string OSName(const os::TSystemVersion& Version);
// Name, family, model, stepping and cores, joined by the locale's list separator.
std::string CpuText(const TSysInfo& Info, TNumberStyle Style);
std::string UsageText(std::int32_t Usage, TNumberStyle Style);
std::string HzText(std::int64_t Hz, TNumberStyle Style);

// The storage of one proposed test file; unknown texts empty, sizes -1.
struct TStorageFacts {
  std::string TestFile;
  std::string MountPoint;
  std::string FileSystemType;
  std::string Device;
  std::string Model;
  std::int64_t Size = -1;
  std::int64_t Free = -1;
};
// The file itself when it exists, else its folder.
TStorageFacts StorageFactsOf(const std::string& TestFile);
// Where the proposed test files come from; the program installs its own list.
void SetStorageSource(std::function<std::vector<std::string>()> ProposedTestFiles);
// One entry per proposed test file; none without a source.
std::vector<TStorageFacts> KnownStorage();
// "ext4 on /dev/nvme0n1p2 (Disk Model), 12 GiB free of 100 GiB".
std::string StorageText(const TStorageFacts& Facts, TNumberStyle Style);

// The facts as labelled lines, in the order the system-information dialog shows them.
struct TFactLine {
  std::string Label;
  std::string Value;
};
std::vector<TFactLine> SystemFactLines(const TSysInfo& Info, TNumberStyle Style);
