// The latency histogram against exact percentiles of known samples, its bucket
// bounds and merging.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

#include "framework/numbers/uLatencyHistogram.h"

namespace {

// This is one past the largest duration the regular buckets cover, and LowOf(BucketCount) must
// equal it.
constexpr std::int64_t Limit = std::int64_t(1) << TLatencyHistogram::MaxBits;
// The list includes both ends, so Percentile is checked at the minimum and at the maximum.
constexpr double Fractions[] = {0.0, 0.01, 0.25, 0.5, 0.9, 0.99, 0.999, 1.0};

// The nearest-rank percentile: the sample at rank ceil(Fraction * Count).
std::int64_t ExactPercentile(std::vector<std::int64_t> Samples, double Fraction) {
  // The function sorts its own copy, taken by value, so the caller's order is untouched.
  std::sort(Samples.begin(), Samples.end());
  // This is the nearest rank, at least 1 so that fraction 0 gives the smallest sample. The 1e-9
  // keeps a product such as 0.9 * 100, which can come out a hair above 90, from rounding up to 91.
  // With 10 samples, 0.25 gives ceil(2.5) = 3, the third smallest.
  const auto Rank = std::max<std::int64_t>(1, std::int64_t(std::ceil(Fraction * double(Samples.size()) - 1e-9)));
  return Samples[std::size_t(Rank - 1)];
}

TLatencyHistogram Of(const std::vector<std::int64_t>& Samples) {
  TLatencyHistogram Result;
  for (const std::int64_t Sample : Samples) Result.Add(Sample);
  return Result;
}

using TBucketRow = std::tuple<std::int64_t, std::int64_t, std::int64_t>;
// Buckets are flattened to tuples so whole lists compare with one equality check and print on
// failure.
std::vector<TBucketRow> Rows(const TLatencyHistogram& Histogram) {
  std::vector<TBucketRow> Result;
  for (const auto& Bucket : Histogram.Buckets()) Result.emplace_back(Bucket.Low, Bucket.High, Bucket.Count);
  return Result;
}

// The generator is seeded, so every run draws the same samples and any failure repeats.
std::vector<std::int64_t> Uniform(int Count, std::int64_t Low, std::int64_t High, unsigned Seed) {
  std::mt19937_64 Random(Seed);
  std::uniform_int_distribution<std::int64_t> Draw(Low, High);
  std::vector<std::int64_t> Result(std::size_t(Count), 0);
  for (auto& Sample : Result) Sample = Draw(Random);
  return Result;
}

std::vector<std::int64_t> Concat(std::vector<std::int64_t> A, const std::vector<std::int64_t>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

struct TSampleCase {
  const char* Name;
  std::vector<std::int64_t> Samples;
};

// This lets gtest print a case by its name instead of the whole sample vector.
void PrintTo(const TSampleCase& Case, std::ostream* Out) { *Out << Case.Name; }

class LatencyHistogramPercentiles : public testing::TestWithParam<TSampleCase> {};

// Each percentile may differ from the exact sample by at most 1/64 of it and must stay within
// [Min, Max]. Count, Min and Max must be exact, and the mean must be within 1e-9 of the maximum.
TEST_P(LatencyHistogramPercentiles, LieWithinOneSixtyFourthOfTheExactOnes) {
  const auto& Samples = GetParam().Samples;
  const TLatencyHistogram Histogram = Of(Samples);
  ASSERT_EQ(Histogram.Count(), std::int64_t(Samples.size()));
  EXPECT_EQ(Histogram.Min(), *std::min_element(Samples.begin(), Samples.end()));
  EXPECT_EQ(Histogram.Max(), *std::max_element(Samples.begin(), Samples.end()));
  long double Sum = 0;
  for (const std::int64_t Sample : Samples) Sum += Sample;
  EXPECT_NEAR(Histogram.Mean(), double(Sum / Samples.size()), 1e-9 * double(Histogram.Max()));
  for (const double Fraction : Fractions) {
    const std::int64_t Exact = ExactPercentile(Samples, Fraction);
    const std::int64_t Read = Histogram.Percentile(Fraction);
    EXPECT_LE(std::abs(double(Read - Exact)), double(Exact) / 64) << "fraction " << Fraction << ", exact " << Exact;
    EXPECT_GE(Read, Histogram.Min());
    EXPECT_LE(Read, Histogram.Max());
  }
}

// Two histograms match when their buckets, count, sum, min, max and mean are equal and every
// percentile in steps of 0.001 agrees exactly.
void ExpectSameFigures(const TLatencyHistogram& Read, const TLatencyHistogram& Original) {
  EXPECT_EQ(Rows(Read), Rows(Original));
  EXPECT_EQ(std::tuple(Read.Count(), Read.Sum(), Read.Min(), Read.Max()),
            std::tuple(Original.Count(), Original.Sum(), Original.Min(), Original.Max()));
  EXPECT_EQ(Read.Mean(), Original.Mean());
  for (int Permille = 0; Permille <= 1000; ++Permille)
    ASSERT_EQ(Read.Percentile(Permille / 1000.0), Original.Percentile(Permille / 1000.0)) << Permille;
}

// Restore replaces whatever was held. Afterwards the histogram must behave like the original,
// including after one more sample past the old maximum.
TEST_P(LatencyHistogramPercentiles, ComeBackTheSameFromTheStoredParts) {
  const TLatencyHistogram Original = Of(GetParam().Samples);
  TLatencyHistogram Restored = Of({5, 99999});  // what it held before goes
  ASSERT_TRUE(Restored.Restore(Original.Buckets(), Original.Count(), Original.Sum(), Original.Min(), Original.Max()));
  ExpectSameFigures(Restored, Original);
  Restored.Add(Original.Max() + 1);
  TLatencyHistogram Added = Original;
  Added.Add(Original.Max() + 1);
  ExpectSameFigures(Restored, Added);
}

// The cases cover one sample, small exact values, uniform spreads, two far-apart clusters,
// identical values, and samples just below Limit. The lambda names each instance.
INSTANTIATE_TEST_SUITE_P(Samples, LatencyHistogramPercentiles,
                         testing::Values(TSampleCase{"SingleSample", {123456}},
                                         TSampleCase{"SmallExactValues", {0, 1, 2, 3, 5, 8, 13, 21, 34, 55}},
                                         TSampleCase{"Uniform", Uniform(10000, 1, 1000000, 1)},
                                         TSampleCase{"TwoClusters", Concat(Uniform(9000, 40000, 60000, 2),
                                                                           Uniform(1000, 19000000, 21000000, 3))},
                                         TSampleCase{"EqualSamples", std::vector<std::int64_t>(100, 4096)},
                                         TSampleCase{"HundredSamples", Uniform(100, 100, 100000, 4)},
                                         TSampleCase{"UpToTheLimit", Uniform(1000, Limit / 2, Limit - 1, 5)}),
                         [](const testing::TestParamInfo<TSampleCase>& Info) { return std::string(Info.param.Name); });

TEST(LatencyHistogram, BucketBoundsEncloseEachDuration) {
  // For each power of two up to MaxBits, values just around it must fall in a bucket whose LowOf
  // bounds enclose them, and LowOf must map back to the same index.
  for (int Bits = 0; Bits <= TLatencyHistogram::MaxBits; ++Bits) {
    const std::int64_t Power = std::int64_t(1) << Bits;
    for (const std::int64_t Value : {Power - 1, Power, Power + 1, Power + Power / 3}) {
      // Values at or past Limit lie outside the regular buckets; the next test covers them.
      if (Value >= Limit) continue;
      const std::size_t Index = TLatencyHistogram::IndexOf(Value);
      ASSERT_LT(Index, TLatencyHistogram::BucketCount);
      EXPECT_LE(TLatencyHistogram::LowOf(Index), Value) << Value;
      EXPECT_GT(TLatencyHistogram::LowOf(Index + 1), Value) << Value;
      EXPECT_EQ(TLatencyHistogram::IndexOf(TLatencyHistogram::LowOf(Index)), Index) << Value;
    }
  }
  EXPECT_EQ(TLatencyHistogram::LowOf(TLatencyHistogram::BucketCount), Limit);
}

// 990 short samples plus 10 at multiples of Limit. The long ones share the last bucket, yet Max
// and the 1.0 percentile still report exactly 11 * Limit. Rank ceil(0.999 * 1000) = 999 lies past
// the 990 short samples, so that percentile must come from the long ones.
TEST(LatencyHistogram, DurationsBeyondTheLimitShareTheLastBucket) {
  std::vector<std::int64_t> Samples = Uniform(990, 1000, 2000, 6);
  for (int Index = 0; Index < 10; ++Index) Samples.push_back(Limit * (2 + Index));
  const TLatencyHistogram Histogram = Of(Samples);
  EXPECT_EQ(Histogram.Max(), Limit * 11);
  EXPECT_EQ(Histogram.Percentile(1.0), Limit * 11);
  const std::int64_t Median = Histogram.Percentile(0.5);
  EXPECT_LE(std::abs(double(Median - ExactPercentile(Samples, 0.5))), 2000.0 / 64);
  EXPECT_GE(Histogram.Percentile(0.999), Limit) << "within the long ones";
  const auto Buckets = Histogram.Buckets();
  ASSERT_FALSE(Buckets.empty());
  EXPECT_EQ(Buckets.back().Count, 10);
  EXPECT_GT(Buckets.back().High, Histogram.Max()) << "the last bucket reaches past the longest duration";
  double Sum = 0;
  for (const std::int64_t Sample : Samples) Sum += double(Sample);
  // The mean must match the true sum over 1000, even though the long samples share one bucket.
  EXPECT_DOUBLE_EQ(Histogram.Mean(), Sum / 1000);
}

// An empty histogram reports zero for every figure and has no buckets.
TEST(LatencyHistogram, EmptyReadsZero) {
  const TLatencyHistogram Histogram;
  EXPECT_EQ(Histogram.Count(), 0);
  EXPECT_EQ(Histogram.Min(), 0);
  EXPECT_EQ(Histogram.Max(), 0);
  EXPECT_EQ(Histogram.Mean(), 0.0);
  for (const double Fraction : Fractions) EXPECT_EQ(Histogram.Percentile(Fraction), 0);
  EXPECT_TRUE(Histogram.Buckets().empty());
}

// -5 is stored as 0, so the minimum and the median read 0. The rows show that buckets for small
// values are one unit wide.
TEST(LatencyHistogram, NegativeDurationsCountAsZero) {
  const TLatencyHistogram Histogram = Of({-5, 10});
  EXPECT_EQ(Histogram.Min(), 0);
  EXPECT_EQ(Histogram.Percentile(0.5), 0);
  EXPECT_EQ(Rows(Histogram), (std::vector<TBucketRow>{{0, 1, 1}, {10, 11, 1}}));
}

// Buckets() lists only non-empty buckets, ascending and non-overlapping, and their counts add up
// to every sample.
TEST(LatencyHistogram, BucketsCountEverySampleShortestFirst) {
  const auto Samples = Uniform(5000, 1, 50000000, 7);
  const auto Buckets = Of(Samples).Buckets();
  std::int64_t Total = 0;
  for (std::size_t Index = 0; Index < Buckets.size(); ++Index) {
    EXPECT_GT(Buckets[Index].Count, 0);
    EXPECT_LT(Buckets[Index].Low, Buckets[Index].High);
    if (Index > 0) {
      EXPECT_LE(Buckets[Index - 1].High, Buckets[Index].Low);
    }
    Total += Buckets[Index].Count;
  }
  EXPECT_EQ(Total, 5000);
}

// Merging must equal adding both sample sets, in either order and with an empty side.
TEST(LatencyHistogram, MergeEqualsAddingBoth) {
  const auto First = Uniform(3000, 500, 80000, 8);
  const auto Second = Uniform(2000, 70000, 9000000, 9);
  const TLatencyHistogram Both = Of(Concat(First, Second));
  for (const auto& [Into, From] : {std::pair{First, Second}, std::pair{Second, First},
                                   std::pair{std::vector<std::int64_t>{}, Concat(First, Second)},
                                   std::pair{Concat(First, Second), std::vector<std::int64_t>{}}}) {
    TLatencyHistogram Merged = Of(Into);
    Merged.Merge(Of(From));
    EXPECT_EQ(Rows(Merged), Rows(Both));
    EXPECT_EQ(Merged.Count(), Both.Count());
    EXPECT_EQ(Merged.Min(), Both.Min()) << "an empty side leaves the shortest duration";
    EXPECT_EQ(Merged.Max(), Both.Max());
    EXPECT_EQ(Merged.Mean(), Both.Mean());
    for (const double Fraction : Fractions) EXPECT_EQ(Merged.Percentile(Fraction), Both.Percentile(Fraction));
  }
}

// Parts that no histogram gives are refused whole: nothing of them stays.
TEST(LatencyHistogram, RestoreRefusesPartsThatDoNotFitTogether) {
  using TBuckets = std::vector<TLatencyHistogram::TBucket>;
  // 100, 200 and 5000 ns lie in the buckets starting at 100, 200 and 4992.
  const TBuckets Good = {{100, 101, 1}, {200, 202, 1}, {4992, 5056, 1}};
  // Each refused case holds the reason followed by the parts passed to Restore.
  struct TCase {
    const char* Fault;
    TBuckets Buckets;
    std::int64_t Count, Sum, Min, Max;
  };
  // Each case breaks one rule that Good keeps. Lows must start real buckets and be non-negative,
  // ascending and distinct. Counts must be positive and add up to Count without overflow. Min must
  // lie in the first bucket and Max in the last, and Sum must fit the buckets.
  const TCase Cases[] = {
      {"low that starts no bucket", {{100, 101, 1}, {201, 202, 1}, {4992, 5056, 1}}, 3, 5300, 100, 5000},
      {"negative low", {{-64, 0, 1}, {200, 202, 1}, {4992, 5056, 1}}, 3, 5300, 100, 5000},
      {"out of order", {{200, 202, 1}, {100, 101, 1}, {4992, 5056, 1}}, 3, 5300, 100, 5000},
      {"twice the same bucket", {{100, 101, 1}, {100, 101, 1}, {4992, 5056, 1}}, 3, 5200, 100, 5000},
      {"empty bucket", {{100, 101, 1}, {200, 202, 0}, {4992, 5056, 2}}, 3, 10100, 100, 5000},
      {"negative count", {{100, 101, 2}, {200, 202, -1}, {4992, 5056, 2}}, 3, 10200, 100, 5000},
      {"counts above the count", Good, 2, 5300, 100, 5000},
      {"counts below the count", Good, 4, 5300, 100, 5000},
      {"counts that overflow", {{100, 101, INT64_MAX}, {4992, 5056, INT64_MAX}}, INT64_MAX, 0, 100, 5000},
      {"minimum below the first bucket", Good, 3, 5300, 99, 5000},
      {"minimum above the first bucket", Good, 3, 5300, 101, 5000},
      {"maximum outside the last bucket", Good, 3, 5300, 100, 5056},
      {"sum too small", Good, 3, 299, 100, 5000},
      {"sum too large", Good, 3, 15001, 100, 5000},
      {"samples without buckets", {}, 3, 5300, 100, 5000},
  };
  for (const TCase& Case : Cases) {
    // The histogram starts from samples 7 and 8, so a refusal that kept the old content would
    // show.
    TLatencyHistogram Histogram = Of({7, 8});
    EXPECT_FALSE(Histogram.Restore(Case.Buckets, Case.Count, Case.Sum, Case.Min, Case.Max)) << Case.Fault;
    EXPECT_EQ(Histogram.Count(), 0) << Case.Fault;
    EXPECT_TRUE(Histogram.Buckets().empty()) << Case.Fault;
    // After a refusal, Min, Max and Sum also start over, so the first new sample sets all three.
    Histogram.Add(42);
    EXPECT_EQ(std::tuple(Histogram.Min(), Histogram.Max(), Histogram.Sum()), std::tuple(42, 42, 42)) << Case.Fault;
  }
  TLatencyHistogram Histogram;
  // The good parts, with sum 100 + 200 + 5000 = 5300, must rebuild exactly what adding those three
  // samples gives.
  EXPECT_TRUE(Histogram.Restore(Good, 3, 5300, 100, 5000));
  ExpectSameFigures(Histogram, Of({100, 200, 5000}));
  // Empty parts with zero totals are accepted and equal a fresh histogram.
  EXPECT_TRUE(Histogram.Restore({}, 0, 0, 0, 0));
  ExpectSameFigures(Histogram, TLatencyHistogram());
}

// Clear must also reset the minimum, so it is not left at 3 and the next sample becomes the new
// minimum.
TEST(LatencyHistogram, ClearForgetsEverySample) {
  TLatencyHistogram Histogram = Of({7, 900000, 3});
  Histogram.Clear();
  EXPECT_EQ(Histogram.Count(), 0);
  EXPECT_EQ(Histogram.Min(), 0);
  EXPECT_EQ(Histogram.Max(), 0);
  EXPECT_TRUE(Histogram.Buckets().empty());
  Histogram.Add(42);
  EXPECT_EQ(Histogram.Min(), 42) << "the shortest duration starts over";
  EXPECT_EQ(Histogram.Max(), 42);
}

}  // namespace
