// The memory test through the engine (RunBenchmark with a view that does
// nothing), with its pause and abort checks, against a plain loop of the same
// number of blocks of the same size over a fresh buffer after the same
// settling pause: memset below the streaming threshold, streaming stores from
// it on. The two alternate within each round; medians in GB/s (10^9 bytes/s).
// Run it under `chrt -f 50` on a loaded machine: a preempted sample says
// nothing of the fill.
//
//   memory_run_vs_loop [rounds [block size in bytes...]]
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/engine/uBenchmark.h"
#include "app/engine/uMemoryFill.h"
#include "app/engine/uProcess.h"
#include "bench/uMemoryBench.h"
#include "platform/uOsClock.h"
#include "platform/uOsMemory.h"

namespace {

using namespace membench;

constexpr std::array<std::size_t, 7> DefaultBlockSizes{4 * KiB, 32 * KiB,  256 * KiB, 1 * MiB,
                                                       4 * MiB, 256 * MiB, 1 * GiB};
// Over 70 ms for blocks in the level-1 cache, where the fill is fastest.
constexpr std::size_t BytesPerSample = 16 * GiB;
// The engine's pause between allocating the buffer and the first fill.
constexpr std::uint32_t SettleMs = 40;

class TQuietView : public TBenchmarkView {
 public:
  void SetGaugeMax(std::int64_t) override {}
  void SetGaugePosition(std::int64_t) override {}
  void TestFileUsed(const TTestFile&) override {}
  bool ConfirmOverwrite(const std::string&) override { return false; }
  bool ConfirmLowSpace(const std::string&, std::int64_t, std::int64_t) override { return false; }
};

double EngineSample(std::size_t BlockSize) {
  TBenchmarkSettings Settings;
  Settings.Test = TBenchmarkTest::Memory;
  Settings.FileSizeText = std::to_string(BytesPerSample);
  Settings.UnitIndex = 0;
  Settings.BufferSizeText = std::to_string(BlockSize);
  TProcess Process;
  TQuietView View;
  TBenchmarkResult Result;
  RunBenchmark(Process, Settings, View, Result);
  return double(Result.Bytes) / double(Result.ElapsedNanoseconds);
}

double LoopSample(TFillBlocks Fill, std::size_t BlockSize) {
  const std::int64_t Blocks = std::int64_t(BytesPerSample / BlockSize);
  os::TTransferBuffer Buffer{BlockSize};
  os::SleepMs(SettleMs);
  return TimedFill(Fill, Buffer.Data(), BlockSize, Blocks);
}

}  // namespace

int main(int argc, char** argv) {
  const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  const std::vector<std::size_t> BlockSizes = SizesFrom(argc, argv, 2, DefaultBlockSizes);
  std::printf("data caches %s; streaming from %s, %s of blocks per sample, %d rounds\n", CacheLevels().c_str(),
              SizeText(StreamingFillThreshold()).c_str(), SizeText(BytesPerSample).c_str(), Rounds);
  std::printf("%-10s %10s %17s %10s %17s %8s  %s\n", "block", "engine", "[low-high]", "loop", "[low-high]", "ratio",
              "goal");
  bool AllMet = true;
  for (std::size_t BlockSize : BlockSizes) {
    const bool Cached = BlockSize < StreamingFillThreshold();
    const TFillBlocks Reference = Cached ? MemsetBlocks : StreamBlocks();
    std::vector<double> Engine, Loop;
    for (int Round = 0; Round < Rounds; ++Round) {
      if (Round % 2) Loop.push_back(LoopSample(Reference, BlockSize));
      Engine.push_back(EngineSample(BlockSize));
      if (Round % 2 == 0) Loop.push_back(LoopSample(Reference, BlockSize));
    }
    const double Ratio = Median(Engine) / Median(Loop);
    const bool Met = Ratio >= (Cached ? 0.95 : 0.9);
    AllMet = AllMet && Met;
    std::printf("%-10s %10.2f %17s %10.2f %17s %8.3f  %s %s\n", SizeText(BlockSize).c_str(), Median(Engine),
                Spread(Engine).c_str(), Median(Loop), Spread(Loop).c_str(), Ratio,
                Cached ? ">= 0.95 memset" : ">= 0.90 stream", Met ? "met" : "MISSED");
  }
  return AllMet ? 0 : 2;
}
