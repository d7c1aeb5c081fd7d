/*
 * Fills a buffer with one byte value. Below the last-level cache size it uses memset; at or above
 * that size it uses streaming stores that bypass the cache, with AVX2 when the processor has it
 * and SSE2 otherwise. The streaming path writes the unaligned head and tail with memset and the
 * aligned middle one cache line at a time.
 */
#include "app/uMemoryFill.h"

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/uOsMemory.h"

namespace {

constexpr std::size_t LineSize = 64;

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
  // Chosen once, on the first streaming fill.
  static const TStreamLines StreamLines = ChooseStreamLines();
  // Counts the bytes up to the next 64-byte boundary, which also gives the 32- and 16-byte
  // alignment the stream stores need. An address 40 past a boundary gives 24, an aligned address
  // gives 0, and Size caps the count for tiny buffers.
  const std::size_t Head = std::min(Size, (LineSize - reinterpret_cast<std::uintptr_t>(Bytes) % LineSize) % LineSize);
  std::memset(Bytes, Value, Head);
  const std::size_t Lines = (Size - Head) / LineSize;
  StreamLines(Bytes + Head, Lines, Value);
  const std::size_t Done = Head + Lines * LineSize;
  std::memset(Bytes + Done, Value, Size - Done);
  // Orders the non-temporal stores before any later store.
  _mm_sfence();
}

}  // namespace

std::size_t StreamingFillThreshold() {
  static const std::size_t Threshold = os::LastLevelCacheSize();
  return Threshold;
}

void FillMemory(void* Buffer, std::size_t Size, std::uint8_t Value) {
  if (Size < StreamingFillThreshold())
    std::memset(Buffer, Value, Size);
  else
    StreamFill(static_cast<std::uint8_t*>(Buffer), Size, Value);
  // The empty asm with a memory clobber keeps the compiler from dropping the fill as stores that
  // nothing reads.
  asm volatile("" : : "r"(Buffer) : "memory");
}
