// Memory for transfers: 2 MiB-aligned, huge pages requested, committed up
// front, so unbuffered requests are physically contiguous and no page fault
// falls into a measured span. Also the size of the last-level cache.
#pragma once

#include <cstddef>

namespace os {

class TTransferBuffer {
 public:
  // Contents undefined. Data() is null when the system has no memory left.
  explicit TTransferBuffer(std::size_t Size);
  ~TTransferBuffer();
  TTransferBuffer(const TTransferBuffer&) = delete;
  TTransferBuffer& operator=(const TTransferBuffer&) = delete;

  void* Data() const { return Aligned; }
  std::size_t Size() const { return RequestedSize; }

 private:
  void* Mapping = nullptr;
  std::size_t MappingSize = 0;
  void* Aligned = nullptr;
  std::size_t RequestedSize = 0;
};

// Bytes of the largest cache level; a fixed guess when the system does not say.
std::size_t LastLevelCacheSize();

}  // namespace os
