#include "platform/uOsPageCache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

// Since Linux 6.5 the same number on every architecture; older headers lack it.
#ifndef SYS_cachestat
#define SYS_cachestat 451
#endif

namespace os {

namespace {

// The kernel's structures of cachestat(2), which older headers do not declare.
struct TCacheStatRange {
  std::uint64_t Offset;
  std::uint64_t Length;
};
struct TCacheStat {
  std::uint64_t Cached;
  std::uint64_t Dirty;
  std::uint64_t Writeback;
  std::uint64_t Evicted;
  std::uint64_t RecentlyEvicted;
};

std::int64_t PageSize() { return sysconf(_SC_PAGESIZE); }

std::int64_t PagesOf(std::int64_t Size) { return (Size + PageSize() - 1) / PageSize(); }

// Pages held, from the page cache's own counters; -1 where the kernel has no cachestat.
std::int64_t CachedPagesByCount(int Handle, std::int64_t Size) {
  TCacheStatRange Range{0, std::uint64_t(Size)};
  TCacheStat Stat{};
  if (syscall(SYS_cachestat, Handle, &Range, &Stat, 0) != 0) return -1;
  return std::int64_t(Stat.Cached);
}

// Pages held, from a read-only mapping that is never touched, so no page is
// read in by asking. Mapped a window at a time to bound the answer's memory.
std::int64_t CachedPagesByMapping(int Handle, std::int64_t Size) {
  constexpr std::int64_t Window = std::int64_t(256) << 20;
  std::vector<unsigned char> Resident;
  std::int64_t Cached = 0;
  for (std::int64_t Offset = 0; Offset < Size; Offset += Window) {
    const std::size_t Length = std::size_t(std::min(Window, Size - Offset));
    void* Mapping = mmap(nullptr, Length, PROT_READ, MAP_SHARED, Handle, Offset);
    if (Mapping == MAP_FAILED) return -1;
    Resident.resize(std::size_t(PagesOf(std::int64_t(Length))));
    const bool Known = mincore(Mapping, Length, Resident.data()) == 0;
    munmap(Mapping, Length);
    if (!Known) return -1;
    Cached += std::count_if(Resident.begin(), Resident.end(), [](unsigned char Page) { return Page & 1; });
  }
  return Cached;
}

}  // namespace

TOsStatus DropCachedPages(int Handle) {
  // Dirty pages cannot be dropped; a file system without syncing (EINVAL) has none.
  if (fdatasync(Handle) != 0 && errno != EINVAL) return ErrnoError("fdatasync");
  // posix_fadvise gives its error as the result and leaves errno alone.
  if (const int Code = posix_fadvise(Handle, 0, 0, POSIX_FADV_DONTNEED)) return TOsError{Code, "posix_fadvise"};
  return {};
}

double CachedShare(int Handle, std::int64_t Size) {
  if (Size <= 0) return -1;
  std::int64_t Cached = CachedPagesByCount(Handle, Size);
  if (Cached < 0) Cached = CachedPagesByMapping(Handle, Size);
  if (Cached < 0) return -1;
  return std::min(1.0, double(Cached) / double(PagesOf(Size)));
}

}  // namespace os
