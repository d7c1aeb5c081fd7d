#include "platform/uOsMemory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

namespace os {

namespace {

constexpr std::size_t SmallPageSize = 4096;
constexpr std::size_t DefaultCacheSize = std::size_t(32) << 20;

std::size_t MappedSize(std::size_t Size) {
  std::size_t Wanted = Size ? Size : 1;
  return (Wanted + TransferBufferAlignment - 1) / TransferBufferAlignment * TransferBufferAlignment;
}

// A failure when the system has no memory for the range. Kernels before 5.14
// do not know MADV_POPULATE_WRITE (EINVAL); a write to every small page faults
// the range in just the same.
TOsStatus Commit(void* Buffer, std::size_t Size) {
  if (madvise(Buffer, Size, MADV_POPULATE_WRITE) == 0) return {};
  if (errno != EINVAL) return ErrnoError("madvise");
  auto* Bytes = static_cast<volatile std::uint8_t*>(Buffer);
  for (std::size_t Offset = 0; Offset < Size; Offset += SmallPageSize) Bytes[Offset] = 0;
  return {};
}

// The first fault gives small pages when no huge page was free at that moment
// (memory fragmented by the page cache, or "defer" compaction); a block of
// some hundred KiB then spans more pages than the first-level TLB holds, and
// the memory test fills it slower than a loop over a huge page. A synchronous
// collapse (Linux 6.1) compacts and gives huge pages after all; it fails
// harmlessly where it is unknown (EINVAL) or memory is short, and costs little
// for pages already huge.
void MakeHuge(void* Buffer, std::size_t Size) {
  constexpr int CollapseAdvice = 25;  // MADV_COLLAPSE, missing from older C library headers
  madvise(Buffer, Size, CollapseAdvice);
}

// "32K", "1024K" or "32M" as the cache folders of sysfs write sizes.
std::size_t ParseSysfsSize(const std::string& Text) {
  std::size_t End = 0;
  unsigned long long Value = 0;
  try {
    Value = std::stoull(Text, &End);
  } catch (...) {
    return 0;
  }
  std::size_t Scale = 1;
  if (End < Text.size() && Text[End] == 'K') Scale = std::size_t(1) << 10;
  if (End < Text.size() && Text[End] == 'M') Scale = std::size_t(1) << 20;
  return std::size_t(Value) * Scale;
}

std::size_t ReadLastLevelCacheSize() {
  long Reported = sysconf(_SC_LEVEL3_CACHE_SIZE);
  if (Reported > 0) return std::size_t(Reported);
  const std::vector<TCacheLevel> Listed = DataCaches();
  return Listed.empty() ? DefaultCacheSize : Listed.back().Size;
}

}  // namespace

TOsResult<void*> AllocateTransferBuffer(std::size_t Size) {
  const std::size_t Mapped = MappedSize(Size);
  // Map one alignment unit more than needed and trim both ends to the boundary.
  const std::size_t Spare = TransferBufferAlignment;
  void* Raw = mmap(nullptr, Mapped + Spare, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Raw == MAP_FAILED) return ErrnoError("mmap");
  const auto Start = reinterpret_cast<std::uintptr_t>(Raw);
  const std::uintptr_t Aligned = (Start + Spare - 1) & ~std::uintptr_t(Spare - 1);
  if (Aligned > Start) munmap(Raw, Aligned - Start);
  if (Aligned - Start < Spare) munmap(reinterpret_cast<void*>(Aligned + Mapped), Spare - (Aligned - Start));
  void* Buffer = reinterpret_cast<void*>(Aligned);
  // Without transparent huge pages ("never") the request fails and small pages serve.
  madvise(Buffer, Mapped, MADV_HUGEPAGE);
  const TOsStatus Committed = Commit(Buffer, Mapped);
  if (Committed) {
    MakeHuge(Buffer, Mapped);
    return Buffer;
  }
  munmap(Buffer, Mapped);
  return TOsError{Committed.Error(), Committed.Call()};
}

void FreeTransferBuffer(void* Buffer, std::size_t Size) {
  if (Buffer) munmap(Buffer, MappedSize(Size));
}

TTransferBuffer::TTransferBuffer(std::size_t Size) : TTransferBuffer(AllocateTransferBuffer(Size), Size) {}

TTransferBuffer::TTransferBuffer(TOsResult<void*> Allocated, std::size_t Size)
    : FData(Allocated.Value()), FSize(Size), FStatus(Allocated) {}

TTransferBuffer::~TTransferBuffer() { FreeTransferBuffer(FData, FSize); }

TTransferBuffer::TTransferBuffer(TTransferBuffer&& Other) noexcept
    : FData(std::exchange(Other.FData, nullptr)), FSize(std::exchange(Other.FSize, 0)), FStatus(Other.FStatus) {}

TTransferBuffer& TTransferBuffer::operator=(TTransferBuffer&& Other) noexcept {
  if (this != &Other) {
    FreeTransferBuffer(FData, FSize);
    FData = std::exchange(Other.FData, nullptr);
    FSize = std::exchange(Other.FSize, 0);
    FStatus = Other.FStatus;
  }
  return *this;
}

std::vector<TCacheLevel> DataCaches(const std::string& Folder) {
  std::vector<TCacheLevel> Levels;
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator(Folder, Error)) {
    if (Entry.path().filename().string().rfind("index", 0) != 0) continue;
    TCacheLevel Cache;
    std::string Type, SizeText;
    std::ifstream(Entry.path() / "level") >> Cache.Level;
    std::ifstream(Entry.path() / "type") >> Type;
    std::ifstream(Entry.path() / "size") >> SizeText;
    Cache.Size = ParseSysfsSize(SizeText);
    if (Cache.Level > 0 && Cache.Size > 0 && Type != "Instruction") Levels.push_back(Cache);
  }
  std::sort(Levels.begin(), Levels.end(), [](const TCacheLevel& A, const TCacheLevel& B) { return A.Level < B.Level; });
  return Levels;
}

std::size_t LastLevelCacheSize() {
  static const std::size_t Size = ReadLastLevelCacheSize();
  return Size;
}

}  // namespace os
