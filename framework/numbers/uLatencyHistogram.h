// Durations of single transfers in a log-linear histogram: fixed memory and no
// allocation when a sample is added, so the block loop can record every block.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class TLatencyHistogram {
 public:
  // Each power of two splits into 2^SubBucketBits buckets, so a percentile read
  // from the histogram lies within 1/64 of the exact one.
  static constexpr int SubBucketBits = 6;
  static constexpr std::size_t SubBuckets = std::size_t(1) << SubBucketBits;
  // Durations up to 2^MaxBits - 1 nanoseconds (about 18 minutes) are told apart;
  // longer ones share the last bucket (Max() still holds the exact value).
  static constexpr int MaxBits = 40;
  static constexpr std::size_t BucketCount = std::size_t(MaxBits - SubBucketBits + 1) * SubBuckets;

  // One sample in nanoseconds; negative ones count as 0.
  void Add(std::int64_t Nanoseconds) noexcept {
    if (Nanoseconds < 0) Nanoseconds = 0;
    ++FCounts[IndexOf(Nanoseconds)];
    ++FCount;
    FSum += Nanoseconds;
    if (Nanoseconds > FMax) FMax = Nanoseconds;
    if (Nanoseconds < FMin) FMin = Nanoseconds;
  }
  void Merge(const TLatencyHistogram& Other) noexcept;
  void Clear() noexcept;

  std::int64_t Count() const { return FCount; }
  // 0 for an empty histogram.
  std::int64_t Min() const;
  std::int64_t Max() const { return FMax; }
  // The samples added up, nanoseconds.
  std::int64_t Sum() const { return FSum; }
  double Mean() const;
  // The duration below which Fraction (0 to 1) of the samples lie, in
  // nanoseconds: the middle of the bucket that holds that rank, clamped to
  // Min()..Max(); 0 for an empty histogram.
  std::int64_t Percentile(double Fraction) const;

  struct TBucket {
    std::int64_t Low = 0;   // first duration of the bucket, nanoseconds
    std::int64_t High = 0;  // one past its last
    std::int64_t Count = 0;
  };
  // The buckets that hold samples, shortest first: for drawing and storing.
  std::vector<TBucket> Buckets() const;
  // Puts back a state that Buckets(), Count(), Sum(), Min() and Max() gave, in
  // as many steps as there are buckets, so that every figure read afterwards is
  // the one read then. A bucket's High is not needed. False, leaving the
  // histogram empty, when the parts do not fit together: a Low that starts no
  // bucket, buckets out of order or empty, counts that do not add up to Count,
  // a minimum or maximum outside the first or last bucket, or a sum that Count
  // samples between them cannot reach.
  bool Restore(const std::vector<TBucket>& Stored, std::int64_t Count, std::int64_t Sum, std::int64_t Min,
               std::int64_t Max) noexcept;

  static std::size_t IndexOf(std::int64_t Nanoseconds) noexcept {
    const auto Value = std::uint64_t(Nanoseconds);
    if (Value < SubBuckets) return Value;
    const int Bits = 64 - __builtin_clzll(Value);  // SubBucketBits + 1 or more
    if (Bits > MaxBits) return BucketCount - 1;
    const int Shift = Bits - SubBucketBits - 1;
    return std::size_t(Shift + 1) * SubBuckets + ((Value >> Shift) - SubBuckets);
  }
  // The first duration that falls into bucket Index.
  static std::int64_t LowOf(std::size_t Index) noexcept;

 private:
  // One past the last duration of bucket Index; the last bucket reaches past Max().
  std::int64_t HighOf(std::size_t Index) const noexcept;

  std::array<std::int64_t, BucketCount> FCounts{};
  std::int64_t FCount = 0;
  std::int64_t FSum = 0;
  std::int64_t FMax = 0;
  std::int64_t FMin = INT64_MAX;
};
