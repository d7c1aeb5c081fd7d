// Vector arithmetic: lengths, absent operands and division by a zero sum.
#include <gtest/gtest.h>

#include <limits>

#include "framework/numbers/uVector.h"

namespace {

constexpr long double Inf = std::numeric_limits<long double>::infinity();

TEST(Vector, ArithmeticOfVectorsAndAbsentOperands) {
  struct TCase {
    const char* Name;
    TVector Result, Expected;
  };
  // An absent operand counts as 0. A vector times or divided by another is scaled by that other's
  // element sum: {1,2} times {3,4} scales by 7, and {6,3} divided by {1,2} divides by 3.
  const TCase Cases[] = {
      {"leading minus", VectorSub({}, {5}), {-5}},
      {"longer length", VectorAdd({1, 2, 3}, {10}), {11, 2, 3}},
      {"sub", VectorSub({1}, {1, 2}), {0, -2}},
      {"mul by the sum", VectorMul({1, 2}, {3, 4}), {7, 14}},
      {"mul by absent", VectorMul({5}, {}), {0}},
      {"div by the sum", VectorDiv({6, 3}, {1, 2}), {2, 1}},
      {"div by zero", VectorDiv({1, -1, 0}, {}), {Inf, -Inf, 0}},
      {"mod floored", VectorMod({-7, 7}, {3}), {2, 1}},
      {"mod negative divisor", VectorMod({7}, {-3}), {-2}},
      {"mod beyond 32 bits", VectorMod({1e12L + 5}, {10}), {5}},
      {"mod by zero", VectorMod({2}, {0}), {Inf}},
      {"sqr", VectorSqr({-3, 2}), {9, 4}},
      {"sqrt", VectorSqrt({9, 4}), {3, 2}},
      {"neg", VectorNeg({1, -2}), {-1, 2}},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(Case.Result, Case.Expected) << Case.Name;
}

TEST(Vector, FirstElementAndRounding) {
  EXPECT_EQ(FirstElement({}), 0);
  EXPECT_EQ(FirstElement({4, 5}), 4);
  // Ties go to the even neighbour: 2.5 becomes 2 and -3.5 becomes -4. Values out of range
  // saturate, and NaN saturates to INT64_MAX.
  EXPECT_EQ(RoundToInt64(2.5L), 2);
  EXPECT_EQ(RoundToInt64(-3.5L), -4);
  EXPECT_EQ(RoundToInt64(1e30L), INT64_MAX);
  EXPECT_EQ(RoundToInt64(-1e30L), INT64_MIN);
  EXPECT_EQ(RoundToInt64(std::numeric_limits<long double>::quiet_NaN()), INT64_MAX);
}

// Ties to even, and a value that only its rounding takes past the 64-bit range is refused.
TEST(Vector, TryRoundToInt64) {
  struct TCase {
    const char* Name;
    long double X;
    bool Fits;
    std::int64_t Result;
  };
  const TCase Cases[] = {
      {"HalfToZero", 0.5L, true, 0},
      {"HalfToEvenBelow", 2.5L, true, 2},
      {"HalfToEvenAbove", 3.5L, true, 4},
      {"NegativeHalf", -0.5L, true, 0},
      {"Largest", 9223372036854775807.0L, true, INT64_MAX},
      {"HalfBelowTwoTo63RoundsOut", 9223372036854775807.5L, false, -1},
      {"Smallest", -9223372036854775808.0L, true, INT64_MIN},
      {"NaN", std::numeric_limits<long double>::quiet_NaN(), false, -1},
  };
  for (const TCase& Case : Cases) {
    // Result starts at -1, and the refused cases expect -1, so a failed conversion leaves the
    // output untouched.
    std::int64_t Result = -1;
    EXPECT_EQ(TryRoundToInt64(Case.X, Result), Case.Fits) << Case.Name;
    EXPECT_EQ(Result, Case.Result) << Case.Name;
  }
  // The value that TryRoundToInt64 refuses is clamped by RoundToInt64 instead.
  EXPECT_EQ(RoundToInt64(9223372036854775807.5L), INT64_MAX);
}

}  // namespace
