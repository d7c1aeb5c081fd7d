/*
 * Implements the log-linear histogram whose Add, in the header, drops each sample into one of 2240
 * fixed buckets and keeps count, sum, minimum and maximum. The code here merges and clears
 * histograms, reads percentiles and the non-empty buckets, and rebuilds a state from those
 * buckets. Buckets below 128 ns are 1 ns wide; from there each power of two is split into 64 equal
 * buckets. An empty histogram holds FMin at INT64_MAX, which Min() reports as 0.
 */
#include "framework/numbers/uLatencyHistogram.h"

#include <algorithm>
#include <cmath>

namespace {

// Durations from 2^40 ns on share the last bucket.
constexpr std::int64_t Limit = std::int64_t(1) << TLatencyHistogram::MaxBits;

}  // namespace

void TLatencyHistogram::Merge(const TLatencyHistogram& Other) noexcept {
  for (std::size_t Index = 0; Index < BucketCount; ++Index) FCounts[Index] += Other.FCounts[Index];
  FCount += Other.FCount;
  FSum += Other.FSum;
  FMax = std::max(FMax, Other.FMax);
  // On an empty side, FMin of INT64_MAX and FMax of 0 drop out of the minimum and maximum.
  FMin = std::min(FMin, Other.FMin);
}

void TLatencyHistogram::Clear() noexcept {
  FCounts.fill(0);
  FCount = 0;
  FSum = 0;
  FMax = 0;
  FMin = INT64_MAX;
}

std::int64_t TLatencyHistogram::Min() const { return FCount == 0 ? 0 : FMin; }

double TLatencyHistogram::Mean() const { return FCount == 0 ? 0.0 : double(FSum) / double(FCount); }

std::int64_t TLatencyHistogram::LowOf(std::size_t Index) noexcept {
  // Index 64 starts at 64, index 128 at (0 + 64) << 1 = 128, and index 130 at (2 + 64) << 1 = 132,
  // in a bucket two wide.
  if (Index >= BucketCount) return Limit;
  const std::size_t Block = Index / SubBuckets;
  const auto Sub = std::int64_t(Index % SubBuckets);
  if (Block == 0) return Sub;
  return (Sub + std::int64_t(SubBuckets)) << (Block - 1);
}

std::int64_t TLatencyHistogram::HighOf(std::size_t Index) const noexcept {
  // The last bucket also holds every longer duration.
  return Index == BucketCount - 1 ? std::max(Limit, FMax + 1) : LowOf(Index + 1);
}

std::int64_t TLatencyHistogram::Percentile(double Fraction) const {
  if (FCount == 0) return 0;
  Fraction = std::clamp(Fraction, 0.0, 1.0);
  // A product like 0.99 * 100 may come out a hair above 99; that must not move
  // the rank to the next sample.
  const double Exact = Fraction * double(FCount);
  // With 10 samples and Fraction 0.5 the rank is 5; a Fraction of 0 still gives rank 1.
  const auto Rank = std::clamp(std::int64_t(std::ceil(Exact - Exact * 1e-12)), std::int64_t(1), FCount);
  // The first and the last sample are known exactly.
  if (Rank == 1) return Min();
  if (Rank == FCount) return FMax;
  std::int64_t Seen = 0;
  // Seen counts the samples in earlier buckets; the walk stops at the bucket that holds the
  // Rank-th sample, which exists because Rank is below FCount here.
  std::size_t Index = 0;
  while (Seen + FCounts[Index] < Rank) Seen += FCounts[Index++];
  const std::int64_t Low = LowOf(Index);
  // The bucket from 132 up to 134 gives 132 + (133 - 132) / 2 = 132.
  return std::clamp(Low + (HighOf(Index) - 1 - Low) / 2, Min(), FMax);
}

std::vector<TLatencyHistogram::TBucket> TLatencyHistogram::Buckets() const {
  std::vector<TBucket> Result;
  for (std::size_t Index = 0; Index < BucketCount; ++Index) {
    if (FCounts[Index] == 0) continue;
    Result.push_back({LowOf(Index), HighOf(Index), FCounts[Index]});
  }
  return Result;
}

bool TLatencyHistogram::Restore(const std::vector<TBucket>& Stored, std::int64_t Count, std::int64_t Sum,
                                std::int64_t Min, std::int64_t Max) noexcept {
  Clear();
  // With no buckets, only a count of 0 is accepted, and the histogram is left cleared.
  if (Stored.empty()) return Count == 0;
  // Buckets come shortest first, each once, so the next one starts at Next or later.
  std::size_t Next = 0;
  std::int64_t Total = 0;
  for (const TBucket& Bucket : Stored) {
    const std::size_t Index = IndexOf(Bucket.Low);
    // Comparing against Count - Total stops Total from overflowing or passing Count.
    if (Bucket.Low < 0 || Index < Next || LowOf(Index) != Bucket.Low || Bucket.Count <= 0 ||
        Bucket.Count > Count - Total) {
      Clear();
      return false;
    }
    FCounts[Index] = Bucket.Count;
    Total += Bucket.Count;
    Next = Index + 1;
  }
  const std::size_t First = IndexOf(Stored.front().Low), Last = Next - 1;
  // The 128-bit products keep Min * Count and Max * Count from overflowing.
  const bool Fits = Total == Count && Min >= 0 && Min <= Max && IndexOf(Min) == First && IndexOf(Max) == Last &&
                    Sum >= __int128(Min) * Count && Sum <= __int128(Max) * Count;
  if (!Fits) {
    Clear();
    return false;
  }
  FCount = Count;
  FSum = Sum;
  FMin = Min;
  FMax = Max;
  return true;
}
