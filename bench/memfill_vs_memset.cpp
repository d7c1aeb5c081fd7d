// The memory test's fill loop (FillMemoryBlocks) against a plain memset loop
// and a pure streaming-store loop over the same transfer buffer, from blocks
// inside the level-1 cache to blocks far beyond the last level. Methods
// alternate within each round; medians in GB/s (10^9 bytes/s). Run it under
// `chrt -f 50` on a loaded machine: a preempted sample says nothing of the fill.
//
//   memfill_vs_memset [rounds [block size in bytes...]]
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/engine/uMemoryFill.h"
#include "bench/uMemoryBench.h"
#include "platform/uOsMemory.h"

namespace {

using namespace membench;

constexpr std::array<std::size_t, 9> DefaultSizes{4 * KiB,  32 * KiB,  256 * KiB, 1 * MiB, 4 * MiB,
                                                  32 * MiB, 128 * MiB, 256 * MiB, 1 * GiB};
// Each timed sample moves at least this many bytes, so a sample lasts over 30 ms.
constexpr std::size_t BytesPerSample = 8 * GiB;

struct TMethod {
  const char* Name;
  TFillBlocks Fill;
  std::vector<double> Samples;
};

// GB/s of repeated fills of Size bytes, after one untimed fill that brings
// the buffer into the state the method leaves it in.
double Sample(TFillBlocks Fill, void* Buffer, std::size_t Size) {
  const std::int64_t Repeats = std::int64_t(std::max<std::size_t>(2, BytesPerSample / Size));
  Fill(Buffer, Size, 255, 256);
  return TimedFill(Fill, Buffer, Size, Repeats);
}

}  // namespace

int main(int argc, char** argv) {
  const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::vector<std::size_t> Sizes = SizesFrom(argc, argv, 2, DefaultSizes);
  os::TTransferBuffer Buffer(*std::max_element(Sizes.begin(), Sizes.end()));
  if (!Buffer.Data()) {
    std::perror("transfer buffer");
    return 1;
  }
  std::printf("data caches %s; streaming from %s, reference %s, %d rounds\n", CacheLevels().c_str(),
              SizeText(StreamingFillThreshold()).c_str(), HasAvx512() ? "AVX-512" : "AVX2", Rounds);
  std::printf("%-8s %10s %10s %10s %12s %12s  %s\n", "size", "blocks", "memset", "stream", "blocks/memset",
              "blocks/stream", "goal");
  bool AllMet = true;
  for (std::size_t Size : Sizes) {
    std::array<TMethod, 3> Methods{
        {{"blocks", FillMemoryBlocks, {}}, {"memset", MemsetBlocks, {}}, {"stream", StreamBlocks(), {}}}};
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
