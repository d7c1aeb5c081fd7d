/*
 * Tests the arithmetic helpers from uClock.h: rounded division for 32-, 64- and 128-bit values,
 * rounding to int32 with saturation, power-of-two capacity growth, ceiling log2, small clamps and
 * divisions, the seeded random generator, and the performance counter. Random, Random64 and
 * RandomPlusMinus all draw from the global RandSeed. For that reason each random test sets
 * RandSeed to 0 first, which makes the sequence repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "framework/numbers/uClock.h"

namespace {

// Holds one division case, shared by the 64-bit and 32-bit variants because every value fits in 32
// bits.
struct TDivCase {
  std::int64_t Dividend, Divisor, Expected;
};

TEST(Clock, RoundDivS64RoundsHalvesAwayFromZero) {
  const TDivCase Cases[] = {{-5, 2, -3}, {5, 2, 3}, {4, 3, 1}, {-4, 3, -1}, {0, 7, 0}, {7, 7, 1}, {-7, 2, -4}};
  for (const auto& Case : Cases) {
    EXPECT_EQ(RoundDivS64(Case.Dividend, Case.Divisor), Case.Expected) << Case.Dividend << " / " << Case.Divisor;
    EXPECT_EQ(RoundDivS32(std::int32_t(Case.Dividend), std::int32_t(Case.Divisor)), Case.Expected)
        << Case.Dividend << " / " << Case.Divisor;
  }
  EXPECT_EQ(RoundDiv(1000, 25), 40);
  EXPECT_EQ(RoundDiv(5, 2), 3);
}

// Only the dividend needs 128 bits. For example, (10^19 + 5) / 10 = 10^18 + 0.5 rounds away from
// zero to 10^18 + 1.
TEST(Clock, RoundDivS128TakesProductsBeyond64Bits) {
  // 10^19 + 5 does not fit a signed 64-bit value; the quotient does.
  const __int128 Dividend = __int128(1000000000) * 10000000000 + 5;
  EXPECT_EQ(RoundDivS128(Dividend, 10), 1000000000000000001);
  EXPECT_EQ(RoundDivS128(-Dividend, 10), -1000000000000000001);
  // Frequency times bytes over ticks, as a speed is computed: 1 GHz x 1 TiB / 3 s.
  EXPECT_EQ(RoundDivS128(__int128(1000000000) * (std::int64_t(1) << 40), 3000000000), 366503875925);
}

// Ties round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0. Values beyond the
// int32 range saturate at its limits. NaN gives the maximum.
TEST(Clock, RoundToIntTiesToEvenAndSaturates) {
  const struct {
    long double X;
    std::int32_t Expected;
  } Cases[] = {{2.5L, 2},
               {3.5L, 4},
               {-2.5L, -2},
               {-3.5L, -4},
               {0.5L, 0},
               {1.4999L, 1},
               {1e10L, 2147483647},
               {-1e10L, std::numeric_limits<std::int32_t>::min()},
               {2147483647.4L, 2147483647},
               {std::numeric_limits<long double>::quiet_NaN(), 2147483647}};
  for (const auto& Case : Cases) EXPECT_EQ(RoundToInt(Case.X), Case.Expected) << double(Case.X);
}

// NewCount is both input and output. A growth request becomes the next power of two, at least 8: 1
// gives 8, 9 gives 16 and 100 gives 128. The result is true when the capacity changes. A request
// for fewer items than the capacity, but not zero, returns false and leaves NewCount as requested.
// Zero is the only shrink that returns true.
TEST(Clock, AllocByExpGrowsByPowersOfTwoAndShrinksOnlyToZero) {
  const struct {
    std::int64_t Capacity, NewCount;
    bool Result;
    std::int64_t Expected;
  } Cases[] = {{0, 1, true, 8},
               {8, 9, true, 16},
               {16, 10, false, 10},
               {16, 0, true, 0},
               {0, 0, false, 0},
               {8, 8, false, 8},
               {0, 100, true, 128},
               // Beyond 32 bits the capacity must still cover the count.
               {0, (std::int64_t(1) << 32) + 1, true, std::int64_t(1) << 33}};
  for (const auto& Case : Cases) {
    std::int64_t NewCount = Case.NewCount;
    EXPECT_EQ(AllocByExp(Case.Capacity, NewCount), Case.Result) << Case.Capacity << ", " << Case.NewCount;
    EXPECT_EQ(NewCount, Case.Expected) << Case.Capacity << ", " << Case.NewCount;
  }
}

// 0 gives -1. Any other N gives the smallest exponent whose power of two reaches N; for example 5
// gives 3, because 4 < 5 ≤ 8.
TEST(Clock, CeilLog2) {
  const struct {
    std::uint32_t N;
    std::int32_t Expected;
  } Cases[] = {{0, -1}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {0x80000000u, 31}};
  for (const auto& Case : Cases) EXPECT_EQ(CeilLog2(Case.N), Case.Expected) << Case.N;
}

TEST(Clock, SmallHelpers) {
  // Range takes the bounds first and last and clamps the middle value.
  EXPECT_EQ(Range(1, 0, 5), 1);
  EXPECT_EQ(Range(1, 9, 5), 5);
  EXPECT_EQ(Range(1, 3, 5), 3);
  EXPECT_EQ(Sign(-0.5L), -1);
  EXPECT_EQ(Sign(0.0L), 0);
  EXPECT_EQ(Sign(std::numeric_limits<long double>::quiet_NaN()), 0);
  EXPECT_EQ(Sign(7.0L), 1);
  // The result of FloatMod takes the sign of the divisor: -1 mod 3 is 2 and 1 mod -3 is -2.
  EXPECT_EQ(FloatMod(-1, 3), 2);
  EXPECT_EQ(FloatMod(1, -3), -2);
  std::uint8_t Quotient8, Remainder8;
  // 1000 = 142 × 7 + 6.
  DivMod16(1000, 7, Quotient8, Remainder8);
  EXPECT_EQ(Quotient8, 142);
  EXPECT_EQ(Remainder8, 6);
  std::uint32_t Quotient32, Remainder32;
  DivMod64(10000000007, 10, Quotient32, Remainder32);
  EXPECT_EQ(Quotient32, 1000000000u);
  EXPECT_EQ(Remainder32, 7u);
  EXPECT_EQ(BitsToBytes(0), 0);
  // A partial byte counts as a whole one, so 9 bits need 2 bytes.
  EXPECT_EQ(BitsToBytes(9), 2);
  // A length of 0 compares nothing, so different data still counts as the same.
  EXPECT_TRUE(SameData("a", "b", 0));
  EXPECT_FALSE(SameData("ab", "ac", 2));
}

TEST(Clock, RandomSequenceFromSeedZeroIsFixed) {
  // Seed = Seed * 134775813 + 1 (mod 2^32) gives 1, 134775814, 3698175007, 870078620;
  // the result is (Seed * Range) >> 32.
  RandSeed = 0;
  const std::vector<std::int32_t> Values = {Random(100), Random(100), Random(100), Random(100)};
  EXPECT_EQ(Values, (std::vector<std::int32_t>{0, 3, 86, 20}));
  EXPECT_EQ(RandSeed, 870078620u);
  // A range of 0 always yields 0, since the seed is multiplied by the range.
  EXPECT_EQ(Random(0), 0);
}

// Below 2^32, Random64 uses the seed exactly as Random does, so both produce the same sequence
// from the same seed.
TEST(Clock, Random64EqualsRandomForSmallRanges) {
  RandSeed = 0;
  std::vector<std::int64_t> Small;
  for (int i = 0; i < 100; ++i) Small.push_back(Random(1000));
  RandSeed = 0;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(Random64(1000), Small[std::size_t(i)]) << i;
}

// Over 1000 draws in a 2^40 range, every value stays in [0, 2^40) and at least one exceeds 2^32.
// The full int64 range stays non-negative, and RandomPlusMinus(5) stays within -5..5.
TEST(Clock, Random64StaysInLargeRanges) {
  RandSeed = 0;
  const std::int64_t Large = std::int64_t(1) << 40;
  bool Beyond32Bits = false;
  for (int i = 0; i < 1000; ++i) {
    const std::int64_t Value = Random64(Large);
    ASSERT_GE(Value, 0);
    ASSERT_LT(Value, Large);
    Beyond32Bits = Beyond32Bits || Value >= (std::int64_t(1) << 32);
    const std::int64_t Huge = Random64(std::numeric_limits<std::int64_t>::max());
    ASSERT_GE(Huge, 0);
    const std::int32_t PlusMinus = RandomPlusMinus(5);
    ASSERT_GE(PlusMinus, -5);
    ASSERT_LE(PlusMinus, 5);
  }
  EXPECT_TRUE(Beyond32Bits);
}

TEST(Clock, PerformanceCounterAdvances) {
  // The frequency is at least 1000 ticks per second, and the counter never goes backwards.
  EXPECT_GE(PerformanceFrequency, 1000);
  const std::int64_t Start = PerformanceCounter();
  EXPECT_GE(PerformanceCounter(), Start);
}

}  // namespace
