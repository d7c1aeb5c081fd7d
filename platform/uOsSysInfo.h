// What the machine is and how busy it is: the processor (/proc/cpuinfo and
// CPUID), its usage (/proc/stat), memory and swap, the system's name and
// version, and the allocator's own counters. Each parser takes the file's text.
#pragma once

#include <cstdint>
#include <string>

namespace os {

// The text of a /proc or /etc file (whose size reads as 0); empty when unreadable.
std::string ReadSystemText(const std::string& Path);

// Family, model and stepping of a CPUID signature (leaf 1, EAX), with the
// extended fields added as the processor makers define them: the extended
// family counts only under base family 15, the extended model only under 6 and 15.
struct TCpuSignature {
  int Family = 0;
  int Model = 0;
  int Stepping = 0;
};
TCpuSignature DecodeSignature(std::uint32_t Signature);

// The processor's answers to CPUID; Available false where there is no CPUID.
struct TCpuId {
  bool Available = false;
  // Leaf 0 (EBX, EDX, ECX); 12 spaces when unknown.
  std::string Vendor = std::string(12, ' ');
  std::uint32_t Signature = 0;
  // max(1, bits 16-23 of leaf 1 EBX): logical processors per package as the processor counts them.
  int LogicalProcessors = 1;
  // Leaves 0x80000002 to 0x80000004 without the padding; empty when missing.
  std::string Brand;
};
TCpuId ReadCpuId();

// The processors as /proc/cpuinfo lists them. Counts are 0 and the text empty
// where the file says nothing (a virtual machine often gives no "cpu MHz").
struct TCpuInfo {
  std::string Vendor;
  std::string ModelName;
  int Family = -1;
  int Model = -1;
  int Stepping = -1;
  // "processor" entries: the processors the system runs on.
  int Processors = 0;
  // Physical cores: "cpu cores" of each distinct "physical id".
  int Cores = 0;
  // The first processor's "cpu MHz" rounded to whole kHz; 0 when absent.
  std::int64_t KHz = 0;
};
TCpuInfo ParseCpuInfo(const std::string& Text);

// The aggregate "cpu" line of /proc/stat in clock ticks: Idle counts idle and
// waiting for I/O, Total every column up to steal (guest time is inside user).
struct TCpuTimes {
  bool Valid = false;
  std::uint64_t Idle = 0;
  std::uint64_t Total = 0;
};
TCpuTimes ParseProcStat(const std::string& Text);
// Hundredths of a percent busy between two samples, 0 .. 10000; -1 when the
// samples are invalid, equal in time, or the later one went backwards.
int UsageBetween(const TCpuTimes& Earlier, const TCpuTimes& Later);

// Bytes of physical memory and of swap (the page file), each total and available.
struct TMemoryStatus {
  std::int64_t TotalPhys = 0;
  std::int64_t AvailPhys = 0;
  std::int64_t TotalSwap = 0;
  std::int64_t AvailSwap = 0;
};
// From /proc/meminfo: MemAvailable, or on old kernels MemFree + Buffers + Cached.
// False when MemTotal is missing.
bool ParseMemInfo(const std::string& Text, TMemoryStatus& Status);
// /proc/meminfo, else sysinfo(2).
TMemoryStatus MemoryStatus();

// /etc/os-release (else /usr/lib/os-release): values unquoted.
struct TOsRelease {
  std::string Name;
  std::string PrettyName;
  std::string VersionId;
  std::string Id;
};
TOsRelease ParseOsRelease(const std::string& Text);

// uname(2) with the distribution.
struct TSystemVersion {
  std::string SysName;
  std::string Release;
  std::string Version;
  std::string Machine;
  TOsRelease Distribution;
};
TSystemVersion SystemVersion();

// The allocator's counters (mallinfo2), in bytes or blocks as named.
struct THeapStatus {
  std::int64_t Arena = 0;          // bytes taken from the system by the main heap
  std::int64_t FreeChunks = 0;     // ordinary free blocks
  std::int64_t FastChunks = 0;     // small free blocks kept for reuse
  std::int64_t MappedChunks = 0;   // blocks mapped on their own
  std::int64_t MappedBytes = 0;    // bytes in those blocks
  std::int64_t FastFreeBytes = 0;  // bytes in the small free blocks
  std::int64_t InUseBytes = 0;     // bytes allocated and not freed
  std::int64_t FreeBytes = 0;      // bytes in free blocks
  std::int64_t TopPad = 0;         // releasable bytes at the top of the heap
};
THeapStatus HeapStatus();

}  // namespace os
