// The memory test through the engine, with its pause and abort checks, against
// a bare loop of the same fills over a fresh buffer of the same size. Both
// alternate within each round; medians in GB/s (10^9 bytes/s).
//
//   memory_run_vs_loop [rounds]
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/uBenchmark.h"
#include "app/uMemoryFill.h"
#include "app/uProcess.h"
#include "platform/uOsClock.h"
#include "platform/uOsMemory.h"

namespace {

constexpr std::int64_t KiB = 1024, MiB = KiB * KiB, GiB = MiB * KiB;
constexpr std::array<std::int64_t, 4> BlockSizes{4 * KiB, 32 * KiB, 1 * MiB, 256 * MiB};
// Cache-resident blocks fill at over 100 GB/s: a sample must still last a good part of a second.
constexpr std::int64_t BytesPerSample = 64 * GiB;

class TQuietView : public TBenchmarkView {
 public:
  void ClearLines() override {}
  void AddLine(const std::string&) override {}
  void SetGaugeMax(std::int64_t) override {}
  void SetGaugePosition(std::int64_t) override {}
  void TestFileUsed(const TTestFile&) override {}
  bool ConfirmOverwrite(const std::string&) override { return false; }
  bool ConfirmLowSpace(const std::string&, std::int64_t, std::int64_t) override { return false; }
};

double EngineSample(std::int64_t BlockSize) {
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

// The same fills with nothing else in the loop, after the same settling pause.
double LoopSample(std::int64_t BlockSize) {
  const std::int64_t Blocks = BytesPerSample / BlockSize;
  os::TTransferBuffer Buffer{std::size_t(BlockSize)};
  os::SleepMs(40);
  const std::int64_t Start = os::MonotonicCounter();
  for (std::int64_t i = 0; i < Blocks; ++i) FillMemory(Buffer.Data(), std::size_t(BlockSize), std::uint8_t(i));
  const std::int64_t Elapsed = os::MonotonicCounter() - Start;
  return double(Blocks * BlockSize) / double(Elapsed);
}

double Median(std::vector<double> Values) {
  std::sort(Values.begin(), Values.end());
  const std::size_t Middle = Values.size() / 2;
  return Values.size() % 2 ? Values[Middle] : (Values[Middle - 1] + Values[Middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int Rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::printf("%-10s %10s %10s %8s  %s\n", "block", "engine", "loop", "ratio", "goal >= 0.98");
  bool AllMet = true;
  for (std::int64_t BlockSize : BlockSizes) {
    std::vector<double> Engine, Loop;
    for (int Round = 0; Round < Rounds; ++Round) {
      if (Round % 2) Loop.push_back(LoopSample(BlockSize));
      Engine.push_back(EngineSample(BlockSize));
      if (Round % 2 == 0) Loop.push_back(LoopSample(BlockSize));
    }
    const double Ratio = Median(Engine) / Median(Loop);
    AllMet = AllMet && Ratio >= 0.98;
    std::printf("%-10s %10.2f %10.2f %8.3f  %s\n",
                (BlockSize >= MiB ? std::to_string(BlockSize / MiB) + " MiB" : std::to_string(BlockSize / KiB) + " KiB")
                    .c_str(),
                Median(Engine), Median(Loop), Ratio, Ratio >= 0.98 ? "met" : "MISSED");
  }
  return AllMet ? 0 : 2;
}
