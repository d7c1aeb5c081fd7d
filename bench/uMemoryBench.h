// What the memory benchmarks share: the reference fills (a plain memset loop
// and a streaming-store loop over blocks), the caches' sizes as sysfs lists
// them, a timed fill, medians and size texts.
#pragma once

#include <immintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/uOsClock.h"

namespace membench {

constexpr std::size_t KiB = 1024, MiB = KiB * KiB, GiB = MiB * KiB;

// Fills Size bytes at Buffer once per block First .. End - 1 with the block's
// number mod 256, the memory test's loop.
using TFillBlocks = void (*)(void* Buffer, std::size_t Size, std::int64_t First, std::int64_t End);

inline void Barrier(void* Buffer) { asm volatile("" : : "r"(Buffer) : "memory"); }

inline void MemsetBlocks(void* Buffer, std::size_t Size, std::int64_t First, std::int64_t End) {
  for (std::int64_t i = First; i < End; ++i) {
    std::memset(Buffer, std::uint8_t(i), Size);
    Barrier(Buffer);
  }
}

// The streaming reference: the widest streaming store of the machine over a
// 64-byte aligned buffer whose size is a multiple of 256, nothing else in the
// loop. TStores puts one value into the four vectors from Out on, compiled for
// its instruction set; flatten then takes it into the one loop below.
template <class TStores>
inline void StreamBlocksWith(void* Buffer, std::size_t Size, std::int64_t First, std::int64_t End) {
  for (std::int64_t i = First; i < End; ++i) {
    auto* Out = static_cast<typename TStores::TVector*>(Buffer);
    for (auto* Stop = Out + Size / sizeof(*Out); Out < Stop; Out += 4) TStores::Stream4(Out, std::uint8_t(i));
    _mm_sfence();
    Barrier(Buffer);
  }
}

struct TAvx512Stores {
  using TVector = __m512i;
  // Bytes broadcast as 32-bit words: a byte broadcast needs AVX-512 BW.
  __attribute__((target("avx512f"))) static void Stream4(TVector* Out, std::uint8_t Value) {
    const TVector Pattern = _mm512_set1_epi32(int(Value * 0x01010101u));
    for (int k = 0; k < 4; ++k) _mm512_stream_si512(Out + k, Pattern);
  }
};

struct TAvx2Stores {
  using TVector = __m256i;
  __attribute__((target("avx2"))) static void Stream4(TVector* Out, std::uint8_t Value) {
    const TVector Pattern = _mm256_set1_epi8(char(Value));
    for (int k = 0; k < 4; ++k) _mm256_stream_si256(Out + k, Pattern);
  }
};

__attribute__((target("avx512f"), flatten)) inline void StreamBlocksAvx512(void* Buffer, std::size_t Size,
                                                                           std::int64_t First, std::int64_t End) {
  StreamBlocksWith<TAvx512Stores>(Buffer, Size, First, End);
}

__attribute__((target("avx2"), flatten)) inline void StreamBlocksAvx2(void* Buffer, std::size_t Size,
                                                                      std::int64_t First, std::int64_t End) {
  StreamBlocksWith<TAvx2Stores>(Buffer, Size, First, End);
}

inline bool HasAvx512() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f");
}

inline TFillBlocks StreamBlocks() { return HasAvx512() ? StreamBlocksAvx512 : StreamBlocksAvx2; }

// GB/s (10^9 bytes/s) of one timed Fill of blocks 0 .. Blocks - 1.
inline double TimedFill(TFillBlocks Fill, void* Buffer, std::size_t Size, std::int64_t Blocks) {
  const std::int64_t Start = os::MonotonicCounter();
  Fill(Buffer, Size, 0, Blocks);
  const std::int64_t Elapsed = os::MonotonicCounter() - Start;
  return double(Size) * double(Blocks) / double(Elapsed);
}

inline double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  const std::size_t Middle = Values.size() / 2;
  return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

// "[lowest-highest]" of the samples.
inline std::string Spread(const std::vector<double>& Values) {
  const auto [Low, High] = std::minmax_element(Values.begin(), Values.end());
  char Text[48];
  std::snprintf(Text, sizeof Text, "[%.1f-%.1f]", *Low, *High);
  return Text;
}

// The sizes in bytes given from argument First on, else Defaults; rounded
// down to whole steps of the streaming reference (256 bytes).
template <class TSizes>
std::vector<std::size_t> SizesFrom(int argc, char** argv, int First, const TSizes& Defaults) {
  std::vector<std::size_t> Sizes;
  for (int i = First; i < argc; ++i)
    Sizes.push_back(std::max<std::size_t>(1, std::strtoull(argv[i], nullptr, 0) / 256) * 256);
  return Sizes.empty() ? std::vector<std::size_t>(Defaults.begin(), Defaults.end()) : Sizes;
}

inline std::string SizeText(std::size_t Size) {
  return Size >= GiB && Size % GiB == 0   ? std::to_string(Size / GiB) + " GiB"
         : Size >= MiB && Size % MiB == 0 ? std::to_string(Size / MiB) + " MiB"
         : Size >= KiB && Size % KiB == 0 ? std::to_string(Size / KiB) + " KiB"
                                          : std::to_string(Size) + " B";
}

// "48K" or "32M" as sysfs writes cache sizes; 0 for anything else.
inline std::size_t ParseCacheSize(const std::string& Text) {
  std::size_t Value = 0, End = 0;
  while (End < Text.size() && Text[End] >= '0' && Text[End] <= '9') Value = Value * 10 + std::size_t(Text[End++] - '0');
  if (End < Text.size() && Text[End] == 'K') return Value * KiB;
  if (End < Text.size() && Text[End] == 'M') return Value * MiB;
  return 0;
}

// The data caches of the first processor as "L1 48 KiB, L2 2 MiB, ...", lowest level first.
inline std::string CacheLevels() {
  std::vector<std::pair<int, std::size_t>> Levels;
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator("/sys/devices/system/cpu/cpu0/cache", Error)) {
    int Level = 0;
    std::string Type, Size;
    std::ifstream(Entry.path() / "level") >> Level;
    std::ifstream(Entry.path() / "type") >> Type;
    std::ifstream(Entry.path() / "size") >> Size;
    if (Level > 0 && Type != "Instruction" && ParseCacheSize(Size) > 0)
      Levels.emplace_back(Level, ParseCacheSize(Size));
  }
  std::sort(Levels.begin(), Levels.end());
  std::string Text;
  for (const auto& [Level, Size] : Levels)
    Text += (Text.empty() ? "L" : ", L") + std::to_string(Level) + " " + SizeText(Size);
  return Text.empty() ? "not listed" : Text;
}

}  // namespace membench
