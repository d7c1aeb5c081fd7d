// The statistics library over any number of arguments, with the counts at
// which a spread is undefined.
#include <gtest/gtest.h>

#include <cmath>

#include "NumbersTestSupport.h"
#include "framework/numbers/uClock.h"
#include "framework/numbers/uStatisticsFunctions.h"

namespace {

// Reads only the first element of the result, which is enough for the functions that return one
// number.
long double Of(const char* Name, const std::vector<TVector>& Args) { return FirstElement(Call(Name, Args)); }

TEST(StatisticsFunctions, MeansAndExtremes) {
  EXPECT_EQ(Call("Count", {{7}, {8}}), TVector{2});
  EXPECT_EQ(Call("Count"), TVector{0});
  // Vectors are summed element by element, and the longest length is kept: 1+2+3 = 6 in the first
  // slot and 4 alone in the second.
  EXPECT_EQ(Call("Sum", {{1}, {2}, {3, 4}}), (TVector{6, 4}));
  EXPECT_EQ(Call("Avg", {{1}, {2}, {3}, {4}}), TVector{2.5L});
  EXPECT_EQ(Call("Avg"), TVector{});
  // Geometric mean: sqrt(2*8) = 4. Harmonic mean: 3 / (1 + 1/4 + 1/4) = 2.
  EXPECT_NEAR(double(Of("AvgG", {{2}, {8}})), 4, 1e-15);
  EXPECT_NEAR(double(Of("AvgH", {{1}, {4}, {4}})), 2, 1e-15);
  // Arguments are compared by their element sums, so {1, 0} and {1} tie at 1, and the earlier one
  // is returned.
  EXPECT_EQ(Call("Min", {{3}, {1, 0}, {1}}), (TVector{1, 0})) << "the first of equal sums";
  EXPECT_EQ(Call("Max", {{1}, {5}, {3}}), TVector{5});
  EXPECT_EQ(Call("Min"), TVector{});
  EXPECT_EQ(Call("Max"), TVector{});
}

TEST(StatisticsFunctions, Spreads) {
  EXPECT_EQ(Call("dx", {{1}, {5}}), TVector{2});
  EXPECT_EQ(Call("Variance0", {{1}, {5}}), TVector{4});
  EXPECT_EQ(Call("ex", {{1}, {5}}), TVector{2});
  EXPECT_NEAR(double(Of("VarianceCoef", {{1}, {5}})), std::sqrt(4.0 / 3), 1e-15);
  // With a single argument there is no spread, and each of these functions gives an empty vector
  // rather than 0.
  for (const char* Name : {"dx", "Variance0", "ex", "Skew"}) EXPECT_EQ(Call(Name, {{1}}), TVector{}) << Name;
}

// The population skewness: the third central moment over the cube of the standard deviation.
TEST(StatisticsFunctions, Skewness) {
  // Mean 13/3; deviations -10/3, -7/3, 17/3.
  const long double Variance = (100 + 49 + 289) / 27.0L;
  // Cubes of the deviations over 27 give the cubed denominator, and dividing by the count of 3
  // gives 81.
  const long double Third = (-1000 - 343 + 4913) / 81.0L;
  EXPECT_NEAR(double(Of("Skew", {{1}, {2}, {10}})), double(Third / std::pow(std::sqrt(Variance), 3)), 1e-15);
  // A symmetric sample has deviations that cancel, so the result is exactly 0 and not merely close
  // to it.
  EXPECT_EQ(Of("Skew", {{1}, {2}, {3}}), 0) << "symmetric";
  EXPECT_LT(Of("Skew", {{-1}, {-2}, {-10}}), 0);
}

TEST(StatisticsFunctions, RandomFollowsTheSharedSource) {
  // Reseeding to the same value before both draws makes the "Random" function yield the same
  // number as a direct Random(10) call, which shows that the two share the seed.
  RandSeed = 42;
  const std::int32_t Expected = Random(10);
  RandSeed = 42;
  EXPECT_EQ(Call("Random", {{10}}), TVector{static_cast<long double>(Expected)});
  // With no argument, the function returns a fraction in [0, 1) instead of an integer below a
  // bound.
  const long double Fraction = Of("Random", {});
  EXPECT_GE(Fraction, 0);
  EXPECT_LT(Fraction, 1);
}

}  // namespace
