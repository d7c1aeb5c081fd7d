// FillMemory against a plain memset loop and a pure streaming-store loop over
// the same transfer buffer, from cache-resident sizes to sizes far beyond the
// cache. Methods alternate within each round; medians in GB/s (10^9 bytes/s).
//
//   memfill_vs_memset [rounds]
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/uMemoryFill.h"
#include "platform/uOsClock.h"
#include "platform/uOsMemory.h"

namespace {

constexpr std::size_t KiB = 1024, MiB = KiB * KiB, GiB = MiB * KiB;
constexpr std::array<std::size_t, 7> Sizes{256 * KiB, 4 * MiB, 32 * MiB, 64 * MiB, 128 * MiB, 256 * MiB, 1 * GiB};
// Each timed sample moves at least this many bytes, so a sample lasts well over 10 ms.
constexpr std::size_t BytesPerSample = 2 * GiB;

void Barrier(void* Buffer) { asm volatile("" : : "r"(Buffer) : "memory"); }

void PlainMemset(void* Buffer, std::size_t Size, std::uint8_t Value) {
  std::memset(Buffer, Value, Size);
  Barrier(Buffer);
}

// The reference: the widest streaming store of the machine over a 64-byte
// aligned buffer whose size is a multiple of 256, nothing else in the loop.
__attribute__((target("avx512f"))) void StreamAvx512(void* Buffer, std::size_t Size, std::uint8_t Value) {
  const __m512i Pattern = _mm512_set1_epi8(char(Value));
  auto* Out = static_cast<__m512i*>(Buffer);
  for (auto* End = Out + Size / sizeof(__m512i); Out < End; Out += 4) {
    _mm512_stream_si512(Out, Pattern);
    _mm512_stream_si512(Out + 1, Pattern);
    _mm512_stream_si512(Out + 2, Pattern);
    _mm512_stream_si512(Out + 3, Pattern);
  }
  _mm_sfence();
  Barrier(Buffer);
}

__attribute__((target("avx2"))) void StreamAvx2(void* Buffer, std::size_t Size, std::uint8_t Value) {
  const __m256i Pattern = _mm256_set1_epi8(char(Value));
  auto* Out = static_cast<__m256i*>(Buffer);
  for (auto* End = Out + Size / sizeof(__m256i); Out < End; Out += 4) {
    _mm256_stream_si256(Out, Pattern);
    _mm256_stream_si256(Out + 1, Pattern);
    _mm256_stream_si256(Out + 2, Pattern);
    _mm256_stream_si256(Out + 3, Pattern);
  }
  _mm_sfence();
  Barrier(Buffer);
}

using TFill = void (*)(void*, std::size_t, std::uint8_t);

struct TMethod {
  const char* Name;
  TFill Fill;
  std::vector<double> Samples;
};

// GB/s of repeated fills of Size bytes, after one untimed fill that brings
// the buffer into the state the method leaves it in.
double Sample(TFill Fill, void* Buffer, std::size_t Size) {
  const std::size_t Repeats = std::max<std::size_t>(1, BytesPerSample / Size);
  Fill(Buffer, Size, 0xFF);
  const std::int64_t Start = os::MonotonicCounter();
  for (std::size_t i = 0; i < Repeats; ++i) Fill(Buffer, Size, std::uint8_t(i));
  const std::int64_t Elapsed = os::MonotonicCounter() - Start;
  return double(Size) * double(Repeats) / double(Elapsed);
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  const std::size_t Middle = Values.size() / 2;
  return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

std::string SizeText(std::size_t Size) {
  return Size >= GiB   ? std::to_string(Size / GiB) + " GiB"
         : Size >= MiB ? std::to_string(Size / MiB) + " MiB"
                       : std::to_string(Size / KiB) + " KiB";
}

}  // namespace

int main(int argc, char** argv) {
  const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  os::TTransferBuffer Buffer(Sizes.back());
  if (!Buffer.Data()) {
    std::perror("transfer buffer");
    return 1;
  }
  __builtin_cpu_init();
  const bool Avx512 = __builtin_cpu_supports("avx512f");
  std::printf("last-level cache %s, streaming from %s, reference %s, %d rounds\n",
              SizeText(os::LastLevelCacheSize()).c_str(), SizeText(StreamingFillThreshold()).c_str(),
              Avx512 ? "AVX-512" : "AVX2", Rounds);
  std::printf("%-8s %10s %10s %10s %12s %12s  %s\n", "size", "FillMemory", "memset", "stream", "Fill/memset",
              "Fill/stream", "goal");
  bool AllMet = true;
  for (std::size_t Size : Sizes) {
    std::array<TMethod, 3> Methods{{{"FillMemory", FillMemory, {}},
                                    {"memset", PlainMemset, {}},
                                    {"stream", Avx512 ? StreamAvx512 : StreamAvx2, {}}}};
    for (int Round = 0; Round < Rounds; ++Round)
      for (std::size_t k = 0; k < Methods.size(); ++k) {
        TMethod& Method = Methods[(k + std::size_t(Round)) % Methods.size()];
        Method.Samples.push_back(Sample(Method.Fill, Buffer.Data(), Size));
      }
    const double Fill = Median(Methods[0].Samples), Set = Median(Methods[1].Samples),
                 Stream = Median(Methods[2].Samples);
    // Below the threshold the goal is memset's speed, beyond it the streaming loop's.
    const bool Cached = Size < StreamingFillThreshold();
    const bool Met = Cached ? Fill >= 0.95 * Set : Fill >= 0.9 * Stream;
    AllMet = AllMet && Met;
    std::printf("%-8s %10.2f %10.2f %10.2f %12.3f %12.3f  %s %s\n", SizeText(Size).c_str(), Fill, Set, Stream,
                Fill / Set, Fill / Stream, Cached ? ">= 0.95 memset" : ">= 0.90 stream", Met ? "met" : "MISSED");
  }
  return AllMet ? 0 : 2;
}
