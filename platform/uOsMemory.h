// Memory for transfers: buffers aligned and backed by huge pages where the
// system allows, committed before use; and the size of the last-level cache.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/uOsResult.h"

namespace os {

// The alignment of every transfer buffer: one huge page.
inline constexpr std::size_t TransferBufferAlignment = std::size_t(2) << 20;

// Size bytes (at least one), 2 MiB-aligned, with every page committed, so that
// a transfer never waits for a page fault and an unbuffered request is
// physically contiguous when huge pages are available. Contents undefined.
// A failure when the system has no memory for it.
TOsResult<void*> AllocateTransferBuffer(std::size_t Size);
// Buffer from AllocateTransferBuffer with the same Size; nullptr is ignored.
void FreeTransferBuffer(void* Buffer, std::size_t Size);

// A transfer buffer owned for its lifetime. Data() is nullptr when the
// allocation failed, and Status() tells why.
class TTransferBuffer {
 public:
  explicit TTransferBuffer(std::size_t Size);
  ~TTransferBuffer();
  TTransferBuffer(TTransferBuffer&& Other) noexcept;
  TTransferBuffer& operator=(TTransferBuffer&& Other) noexcept;

  void* Data() const { return FData; }
  std::size_t Size() const { return FData ? FSize : 0; }
  const TOsStatus& Status() const { return FStatus; }

 private:
  TTransferBuffer(TOsResult<void*> Allocated, std::size_t Size);

  void* FData;
  std::size_t FSize;
  TOsStatus FStatus;
};

// Bytes of the processor's last-level cache as the system reports it
// (32 MiB when it reports nothing). Read once, then cached.
std::size_t LastLevelCacheSize();

// One level of the processor's data caches: 1 for the level closest to it.
struct TCacheLevel {
  int Level = 0;
  std::size_t Size = 0;  // bytes
  bool operator==(const TCacheLevel&) const = default;
};
inline constexpr const char* CpuCacheFolder = "/sys/devices/system/cpu/cpu0/cache";
// The data and unified caches of the first processor as the "index*" folders
// of Folder (sysfs) list them, lowest level first; instruction caches and
// entries without a size are left out. Empty when nothing is listed.
std::vector<TCacheLevel> DataCaches(const std::string& Folder = CpuCacheFolder);

}  // namespace os
