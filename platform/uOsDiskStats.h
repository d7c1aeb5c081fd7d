// How much each disk moved (/proc/diskstats) and how much of that this process
// caused (/proc/self/io): whether something else used a run's disk meanwhile.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace os {

// One line of /proc/diskstats: a disk or a partition, with its sectors of 512 bytes.
struct TDiskCounters {
  unsigned Major = 0;
  unsigned Minor = 0;
  std::string Name;
  std::int64_t SectorsRead = 0;
  std::int64_t SectorsWritten = 0;
};
// Lines too short or not numeric where numbers belong are skipped.
std::vector<TDiskCounters> ParseDiskStats(const std::string& Text);
// Bytes read and written so far by the device called Name in Text; -1 when Text lists none.
std::int64_t DiskBytes(const std::string& Text, const std::string& Name);
// The same from /proc/diskstats now.
std::int64_t DiskBytesNow(const std::string& Name);

// The disk that holds files of the device number Device (st_dev): the device
// itself, or the disk of a partition; empty for a file system without a block
// device (tmpfs, overlay, a network share). SysRoot is where sysfs is mounted.
std::string DiskOf(std::uint64_t Device, const std::string& SysRoot = "/sys");

// Dirty + Writeback of /proc/meminfo: bytes written to the cache that the disks
// have yet to take, whoever wrote them; -1 when Text has neither.
std::int64_t ParsePendingWrites(const std::string& Text);
std::int64_t PendingWritesNow();

// read_bytes + write_bytes of /proc/self/io: the bytes this process made the
// storage move (its writes when they were dirtied); -1 when Text has neither.
std::int64_t ParseProcessIo(const std::string& Text);
std::int64_t ProcessIoBytesNow();

}  // namespace os
