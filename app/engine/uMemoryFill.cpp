#include "app/engine/uMemoryFill.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/uOsMemory.h"

namespace {

constexpr std::size_t LineSize = 64;

// Blocks from four of the widest vectors up to the smallest level-1 data
// cache of current x86-64 processors (32 KiB). There a plain loop of vector
// stores runs at the cache's own speed, while memset's string instruction
// pays a start-up cost on every block (about a tenth of a 4 KiB block's time).
constexpr std::size_t VectorFillMin = 4 * 64;
constexpr std::size_t VectorFillMax = 32 * 1024;

// A compiler barrier: the fill is observable, so no store of it is dropped
// or merged with the next block's.
inline void KeepStores(void* Buffer) { asm volatile("" : : "r"(Buffer) : "memory"); }

// Whole cache lines only, so that each line leaves the write-combining buffer
// in one piece.
__attribute__((target("avx2"))) void StreamLinesAvx2(std::uint8_t* Lines, std::size_t Count, std::uint8_t Value) {
  const __m256i Pattern = _mm256_set1_epi8(char(Value));
  auto* Out = reinterpret_cast<__m256i*>(Lines);
  for (std::size_t i = 0; i < Count; ++i, Out += 2) {
    _mm256_stream_si256(Out, Pattern);
    _mm256_stream_si256(Out + 1, Pattern);
  }
}

void StreamLinesSse2(std::uint8_t* Lines, std::size_t Count, std::uint8_t Value) {
  const __m128i Pattern = _mm_set1_epi8(char(Value));
  auto* Out = reinterpret_cast<__m128i*>(Lines);
  for (std::size_t i = 0; i < Count; ++i, Out += 4) {
    _mm_stream_si128(Out, Pattern);
    _mm_stream_si128(Out + 1, Pattern);
    _mm_stream_si128(Out + 2, Pattern);
    _mm_stream_si128(Out + 3, Pattern);
  }
}

using TStreamLines = void (*)(std::uint8_t*, std::size_t, std::uint8_t);

TStreamLines ChooseStreamLines() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") ? StreamLinesAvx2 : StreamLinesSse2;
}

// The partial lines at both ends go through ordinary stores.
void StreamFill(std::uint8_t* Bytes, std::size_t Size, std::uint8_t Value) {
  static const TStreamLines StreamLines = ChooseStreamLines();
  const std::size_t Head = std::min(Size, (LineSize - reinterpret_cast<std::uintptr_t>(Bytes) % LineSize) % LineSize);
  std::memset(Bytes, Value, Head);
  const std::size_t Lines = (Size - Head) / LineSize;
  StreamLines(Bytes + Head, Lines, Value);
  const std::size_t Done = Head + Lines * LineSize;
  std::memset(Bytes + Done, Value, Size - Done);
  _mm_sfence();
}

using TFillBlocks = void (*)(std::uint8_t* Bytes, std::size_t Size, std::int64_t First, std::int64_t End);

void StreamBlocks(std::uint8_t* Bytes, std::size_t Size, std::int64_t First, std::int64_t End) {
  for (std::int64_t i = First; i < End; ++i) {
    StreamFill(Bytes, Size, std::uint8_t(i));
    KeepStores(Bytes);
  }
}

void SetBlocks(std::uint8_t* Bytes, std::size_t Size, std::int64_t First, std::int64_t End) {
  for (std::int64_t i = First; i < End; ++i) {
    std::memset(Bytes, std::uint8_t(i), Size);
    KeepStores(Bytes);
  }
}

// Steps of four unaligned vectors of Width bytes; the last step ends at the
// block's end and may overlap the one before. Needs Size >= 4 * Width. The
// instructions follow the target of the function it is inlined into.
template <std::size_t Width>
[[gnu::always_inline]] inline void StoreBlocks(std::uint8_t* Bytes, std::size_t Size, std::int64_t First,
                                               std::int64_t End) {
  typedef std::uint8_t TVector __attribute__((vector_size(Width), aligned(1), may_alias));
  constexpr std::size_t Step = 4 * Width;
  std::uint8_t* const Last = Bytes + Size - Step;
  for (std::int64_t i = First; i < End; ++i) {
    const TVector Pattern = TVector{} + std::uint8_t(i);
    for (std::uint8_t* Out = Bytes; Out < Last; Out += Step)
      for (std::size_t k = 0; k < 4; ++k) *reinterpret_cast<TVector*>(Out + k * Width) = Pattern;
    for (std::size_t k = 0; k < 4; ++k) *reinterpret_cast<TVector*>(Last + k * Width) = Pattern;
    KeepStores(Bytes);
  }
}

__attribute__((target("avx512f"))) void StoreBlocksAvx512(std::uint8_t* Bytes, std::size_t Size, std::int64_t First,
                                                          std::int64_t End) {
  StoreBlocks<64>(Bytes, Size, First, End);
}

__attribute__((target("avx2"))) void StoreBlocksAvx2(std::uint8_t* Bytes, std::size_t Size, std::int64_t First,
                                                     std::int64_t End) {
  StoreBlocks<32>(Bytes, Size, First, End);
}

// The vector loop where the processor has 256-bit stores at least.
TFillBlocks ChooseStoreBlocks() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f")) return StoreBlocksAvx512;
  return __builtin_cpu_supports("avx2") ? StoreBlocksAvx2 : SetBlocks;
}

TFillBlocks ChooseFill(std::size_t Size) {
  static const TFillBlocks StoreVectors = ChooseStoreBlocks();
  if (Size >= StreamingFillThreshold()) return StreamBlocks;
  return Size >= VectorFillMin && Size <= VectorFillMax ? StoreVectors : SetBlocks;
}

}  // namespace

std::size_t StreamingFillThreshold() {
  static const std::size_t Threshold = os::LastLevelCacheSize();
  return Threshold;
}

void FillMemory(void* Buffer, std::size_t Size, std::uint8_t Value) {
  FillMemoryBlocks(Buffer, Size, Value, Value + 1);
}

void FillMemoryBlocks(void* Buffer, std::size_t Size, std::int64_t First, std::int64_t End) {
  ChooseFill(Size)(static_cast<std::uint8_t*>(Buffer), Size, First, End);
}
