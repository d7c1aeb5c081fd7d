// The chess library against hand-computed ratings.
#include <gtest/gtest.h>

#include <cmath>

#include "NumbersTestSupport.h"
#include "framework/numbers/uEloFunctions.h"

namespace {

// A score is turned into a rating difference in whole points: 0.75 gives 193 and 0.99 gives 677.
// Scores at or above 1 give 765, scores at or below 0 give -765, and NaN stays NaN.
TEST(EloFunctions, DifferenceForAScore) {
  const std::vector<std::pair<long double, long double>> Cases = {{1, 765},  {1.5L, 765}, {0.99L, 677},  {0.75L, 193},
                                                                  {0.5L, 0}, {0.49L, -7}, {0.25L, -193}, {0.01L, -677},
                                                                  {0, -765}, {-2, -765},  {0.6L, 72},    {0.4L, -72}};
  for (const auto& [Score, Difference] : Cases) EXPECT_EQ(EloDifference(Score), Difference) << double(Score);
  EXPECT_TRUE(std::isnan(EloDifference(NAN)));
}

// EloScore is the inverse of EloDifference: 193 gives 0.75, and large differences saturate at 1
// and 0. ArcElo adds its arguments first, so 100 + 93 = 193 gives 0.75, and no arguments give a
// difference of 0, which is 0.5.
TEST(EloFunctions, ScoreForADifference) {
  EXPECT_EQ(EloScore(0), 0.5L);
  EXPECT_EQ(EloScore(193), 0.75L);
  EXPECT_EQ(EloScore(-72), 0.4L);
  EXPECT_EQ(EloScore(2000), 1);
  EXPECT_EQ(EloScore(-2000), 0) << "the lowest score of equal distance";
  EXPECT_EQ(Call("ArcElo", {{100}, {93}}), TVector{0.75L}) << "the sum of the arguments";
  EXPECT_EQ(Call("ArcElo"), TVector{0.5L});
}

TEST(EloFunctions, EloOfResultsAndRatings) {
  // One score alone gives its difference. With two ratings and the score 0.75, the result is (2000
  // + 2100 + 193) / 2.
  EXPECT_EQ(Call("Elo", {{0.75L}}), TVector{193});
  EXPECT_EQ(Call("Elo", {{2000}, {2100}, {0.75L}}), TVector{(4100 + 193) / 2.0L});
  EXPECT_EQ(Call("Elo"), TVector{});
}

TEST(EloFunctions, PerformanceAndRatingChange) {
  // Performance: mean opponent 2000, mean result 0.75 (193).
  EXPECT_EQ(Call("EloPerfo", {{2000}, {2100}, {1}, {1900}, {0.5L}}), TVector{2193});
  // Opponents rated 0 do not count.
  EXPECT_EQ(Call("EloPerfo", {{2000}, {2100}, {1}, {0}, {0}, {1900}, {0.5L}}), TVector{2193});
  // Change: mean 2000 equals own rating, expected 0.5 each, 1.5 - 1.0 = 0.5, times 20.
  EXPECT_EQ(Call("EloDif", {{20}, {2000}, {2100}, {1}, {1900}, {0.5L}}), TVector{10});
  // An opponent 500 below counts as 300 below: 2000 - 1700 = 300 gives 0.85; 1 - 0.85 = 0.15, times 10.
  EXPECT_NEAR(double(FirstElement(Call("EloC", {{10}, {2000}, {1500}, {1}}))), 1.5, 1e-15);
  // Two opponents: mean 1950 (1900, 2000): 2000 - 1950 = 50 gives 0.57; 2 * 0.57 = 1.14; (1 - 1.14) * 15.
  EXPECT_NEAR(double(FirstElement(Call("EloC", {{15}, {2000}, {1900}, {0.5L}, {2000}, {0.5L}}))), -2.1, 1e-15);
  // A K factor and an own rating with no opponents give an empty vector.
  EXPECT_EQ(Call("EloC", {{20}, {2000}}), TVector{});
  EXPECT_EQ(Call("EloC", {{2000}, {0}, {1}}), TVector{}) << "no opponent counted";
}

}  // namespace
