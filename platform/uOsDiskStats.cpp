/*
 * Reads the kernel's disk, cache and per-process I/O counters, keeping each parse apart from its
 * file so the parsers also work on given text. Each "Now" function reads the live file through
 * ReadSystemText and hands the text to its parser. ParseDiskStats turns lines into TDiskCounters,
 * and DiskBytes picks one device from them. DiskOf maps a file system's device number to a disk
 * name through sysfs, and that name is what DiskBytesNow expects. SumOf serves both meminfo and
 * the process's io file.
 */
#include "platform/uOsDiskStats.h"

#include <sys/sysmacros.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <sstream>

#include "platform/uOsSysInfo.h"

namespace os {

namespace {

// The kernel counts in sectors of 512 bytes whatever the device's own block size.
constexpr std::int64_t SectorBytes = 512;

// The stream fails when any of the first ten fields is missing or not numeric, and the caller then
// drops the line. Fields after the written sectors are not read.
bool ParseLine(const std::string& Line, TDiskCounters& Counters) {
  std::istringstream Fields(Line);
  std::int64_t Reads = 0, ReadsMerged = 0, ReadTime = 0, Writes = 0, WritesMerged = 0;
  Fields >> Counters.Major >> Counters.Minor >> Counters.Name >> Reads >> ReadsMerged >> Counters.SectorsRead >>
      ReadTime >> Writes >> WritesMerged >> Counters.SectorsWritten;
  return bool(Fields);
}

// The sum of the values of two keys in lines of "key value [unit]", times Scale.
std::int64_t SumOf(const std::string& Text, const std::string& First, const std::string& Second, std::int64_t Scale) {
  std::istringstream Lines(Text);
  std::string Line, Key;
  std::int64_t Sum = 0;
  bool Found = false;
  while (std::getline(Lines, Line)) {
    std::istringstream Fields(Line);
    std::int64_t Value = 0;
    // Keys keep their colon. Meminfo values are in kB, so with Scale 1024 "Dirty: 12 kB" adds
    // 12288.
    if (!(Fields >> Key >> Value) || (Key != First && Key != Second)) continue;
    Sum += Value * Scale;
    Found = true;
  }
  // Returning -1 tells absent keys apart from a real sum of zero.
  return Found ? Sum : -1;
}

}  // namespace

std::vector<TDiskCounters> ParseDiskStats(const std::string& Text) {
  std::vector<TDiskCounters> Disks;
  std::istringstream Lines(Text);
  std::string Line;
  while (std::getline(Lines, Line)) {
    TDiskCounters Counters;
    if (ParseLine(Line, Counters)) Disks.push_back(Counters);
  }
  return Disks;
}

std::int64_t DiskBytes(const std::string& Text, const std::string& Name) {
  for (const TDiskCounters& Disk : ParseDiskStats(Text))
    if (Disk.Name == Name) return (Disk.SectorsRead + Disk.SectorsWritten) * SectorBytes;
  return -1;
}

std::int64_t DiskBytesNow(const std::string& Name) {
  // An empty name, as DiskOf returns without a block device, gives -1 without reading the file.
  return Name.empty() ? -1 : DiskBytes(ReadSystemText("/proc/diskstats"), Name);
}

std::string DiskOf(std::uint64_t Device, const std::string& SysRoot) {
  const std::string Link =
      SysRoot + "/dev/block/" + std::to_string(major(Device)) + ":" + std::to_string(minor(Device));
  char Real[PATH_MAX];
  // When no such link exists, as for a device number with no block device, the result is an empty
  // name.
  if (!realpath(Link.c_str(), Real)) return {};
  std::string Disk = Real;
  // A partition is a folder inside its disk's folder.
  if (access((Disk + "/partition").c_str(), F_OK) == 0) Disk.erase(Disk.rfind('/'));
  return Disk.substr(Disk.rfind('/') + 1);
}

std::int64_t ParsePendingWrites(const std::string& Text) { return SumOf(Text, "Dirty:", "Writeback:", 1024); }

std::int64_t PendingWritesNow() { return ParsePendingWrites(ReadSystemText("/proc/meminfo")); }

std::int64_t ParseProcessIo(const std::string& Text) { return SumOf(Text, "read_bytes:", "write_bytes:", 1); }

std::int64_t ProcessIoBytesNow() { return ParseProcessIo(ReadSystemText("/proc/self/io")); }

}  // namespace os
