/*
 * Implements the splitmix64 step, a bounded draw from it, the whole-block rule, and the mapping of
 * a run's own positions into a shared file.
 */
#include "app/engine/uRandomBlocks.h"

#include "framework/numbers/uClock.h"
#include "platform/uOsFile.h"

std::uint64_t SplitMix64(std::uint64_t& State) {
  std::uint64_t Z = (State += 0x9E3779B97F4A7C15u);
  Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9u;
  Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBu;
  return Z ^ (Z >> 31);
}

std::int64_t TSplitMixRandom::Below(std::int64_t Range) {
  if (Range <= 0) return 0;
  // The high 64 bits of the 128-bit product scale a full draw into 0 .. Range - 1; for a Range of
  // 4 these are the draw's top two bits.
  return std::int64_t((unsigned __int128)SplitMix64(State) * std::uint64_t(Range) >> 64);
}

bool WholeBlockPositions(const TBenchmarkPlan& Plan) {
  return Plan.Measure.DirectRandom || (Plan.OpenFlags & os::FILE_FLAG_NO_BUFFERING) != 0 || Plan.Share.Stride > 1;
}

std::int64_t SharedPosition(const TBenchmarkPlan& Plan, std::int64_t Position) {
  if (Plan.Share.Stride <= 1) return Plan.Share.Offset + Position;
  const std::int64_t Block = Position / Plan.BufferSize;
  // Example: BufferSize 4096, Stride 3, Offset 100 and Position 5000 give block 1 plus 904, so 100
  // + 12288 + 904 = 13292.
  return Plan.Share.Offset + Block * Plan.Share.Stride * Plan.BufferSize + Position % Plan.BufferSize;
}

std::int64_t RandomBlockPosition(const TBenchmarkPlan& Plan) {
  return RandomBlockPosition(Plan, [](std::int64_t Range) { return Random64(Range); });
}
