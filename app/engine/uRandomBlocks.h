// The engine's random numbers and where a random test's blocks go: one rule
// for the single transfer, the queued jobs and the read-back that replays it.
#pragma once

#include <cstdint>

#include "app/engine/uRunPlan.h"

// One step of splitmix64: advances State and returns its next number.
std::uint64_t SplitMix64(std::uint64_t& State);

// A generator of its own (splitmix64), for a thread that must not share the
// framework's source.
class TSplitMixRandom {
 public:
  explicit TSplitMixRandom(std::uint64_t Seed) : State(Seed) {}
  // Uniform in 0 .. Range - 1 (0 for a Range of 0 or less).
  std::int64_t Below(std::int64_t Range);

 private:
  std::uint64_t State;
};

// True when the blocks of Plan go to whole-block positions: its file bypasses
// the cache, which takes only aligned transfers, or its blocks lie between
// those of other processes.
bool WholeBlockPositions(const TBenchmarkPlan& Plan);

// Where a position of the run's own blocks (0 .. FileSize, as if the file were
// the run's alone) lies in a file that it shares: the same when it does not.
std::int64_t SharedPosition(const TBenchmarkPlan& Plan, std::int64_t Position);

// Where the next block of a random test goes, drawn by Below(Range) (uniform
// in 0 .. Range - 1): a whole block where WholeBlockPositions, else any byte
// that leaves room for a block.
template <typename TBelow>
std::int64_t RandomBlockPosition(const TBenchmarkPlan& Plan, TBelow&& Below) {
  if (WholeBlockPositions(Plan)) return Below(Plan.BlockCount) * Plan.BufferSize;
  const std::int64_t SeekRange = Plan.FileSize - Plan.BufferSize;
  return SeekRange > 0 ? Below(SeekRange) : 0;
}

// The same from the framework's pseudo-random source, so that a pass's
// positions replay from the RandSeed it began with.
std::int64_t RandomBlockPosition(const TBenchmarkPlan& Plan);
