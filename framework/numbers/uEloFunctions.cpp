/*
 * Turns score fractions into rating differences and back through one table of differences by
 * hundredths, and builds the chess functions on top of that. Elo and ArcElo pass summed arguments
 * through EloDifference and EloScore. EloRating reads alternating opponent ratings and results and
 * gives either a performance or a rating change. Which of the two it gives depends only on whether
 * the argument count is odd or even, so the three rating entries registered at the end share it.
 * Every argument contributes only its first element, and each function writes one value or leaves
 * Result empty.
 */
#include "framework/numbers/uEloFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/numbers/uNamespace.h"

namespace {

using TArgs = std::span<const TVector>;

// Differences for the scores 1.00, 0.99 ... 0.50.
constexpr int DifferenceTable[51] = {765, 677, 589, 538, 501, 470, 444, 422, 401, 383, 368, 351, 336,
                                     322, 309, 296, 284, 273, 262, 251, 240, 230, 220, 211, 202, 193,
                                     184, 175, 166, 158, 149, 141, 133, 125, 117, 110, 102, 95,  87,
                                     80,  72,  65,  57,  50,  43,  36,  29,  21,  14,  7,   0};
// A player rated further below counts as this much below, for rating changes.
constexpr long double LargestCountedGap = 300;

// An empty span gives 0.
long double FirstElementSum(TArgs Args) {
  long double Sum = 0;
  for (const TVector& A : Args) Sum += FirstElement(A);
  return Sum;
}

// The values before the last are summed, and the last is read as a score and turned into a
// difference; the total is divided by the count of earlier values, or by 1 when there are none. So
// (0.75) gives 202, and (1500; 0.75) gives (1500 + 202) / 1 = 1702.
void Elo(TArgs Args, TVector& Result) {
  Result.clear();
  if (Args.empty()) return;
  const std::size_t Ratings = Args.size() == 1 ? 1 : Args.size() - 1;
  const long double Ratio = EloDifference(FirstElement(Args.back()));
  Result.assign(1, (FirstElementSum(Args.first(Args.size() - 1)) + Ratio) / Ratings);
}

// The first elements are summed before the lookup, so ArcElo(100; 100) reads a difference of 200,
// whose nearest score is 0.75; no arguments give the score for 0, which is 0.50.
void ArcElo(TArgs Args, TVector& Result) { Result.assign(1, EloScore(FirstElementSum(Args))); }

struct TOpponents {
  long double Count = 0;
  long double RatingSum = 0;
  long double ResultSum = 0;
};

// The (rating; result) pairs from First on; only opponents rated above 0 count,
// and none below Floor.
TOpponents CountOpponents(TArgs Args, std::size_t First, long double Floor) {
  TOpponents Opponents;
  // A trailing rating without its result is left out by the i + 1 bound.
  for (std::size_t i = First; i + 1 < Args.size(); i += 2) {
    const long double Rating = FirstElement(Args[i]);
    // Written as a negation so a NaN rating is skipped too, together with its result.
    if (!(Rating > 0)) continue;
    ++Opponents.Count;
    Opponents.RatingSum += std::max(Rating, Floor);
    Opponents.ResultSum += FirstElement(Args[i + 1]);
  }
  return Opponents;
}

// (your rating; opponent; result; ...) gives the performance; (coefficient;
// your rating; opponent; result; ...) the rating change.
void EloRating(TArgs Args, TVector& Result) {
  Result.clear();
  if (Args.size() < 3) return;
  // An odd count means own rating followed by pairs, giving a performance; an even count puts the
  // coefficient in front, giving a rating change.
  const bool Performance = Args.size() % 2 == 1;
  const long double Own = FirstElement(Args[Performance ? 0 : 1]);
  // For a rating change an opponent far below counts at Own - 300: with Own 1700, a 1200 opponent
  // enters the mean as 1400. Performances take every rating as it is.
  const long double Floor = Performance ? -std::numeric_limits<long double>::infinity() : Own - LargestCountedGap;
  const TOpponents Opponents = CountOpponents(Args, Performance ? 1 : 2, Floor);
  if (Opponents.Count == 0) return;
  // The mean opponent rating is rounded to a whole number before either use.
  const long double MeanRating = std::nearbyint(Opponents.RatingSum / Opponents.Count);
  if (Performance) {
    // Opponents 1600 and 1700 with results 1 and 0.5 give mean 1650 and average score 0.75, so
    // 1650 + 202 = 1852.
    Result.assign(1, MeanRating + EloDifference(Opponents.ResultSum / Opponents.Count));
    return;
  }
  // The expected score per game comes from the rating gap, is multiplied by the game count and is
  // rounded to hundredths: own 1700 against one 1500 gives gap 200, score 0.75, expected 0.75.
  const long double Expected = std::nearbyint(Opponents.Count * EloScore(Own - MeanRating) * 100) / 100;
  // The coefficient is rounded to a whole number first; with coefficient 10 and a win, the example
  // above gives 10 * (1 - 0.75) = 2.5.
  Result.assign(1, std::nearbyint(FirstElement(Args[0])) * (Opponents.ResultSum - Expected));
}

const char* const GameDescription =
    "Your elo; 1st opponent elo; 1st opponent result; 2nd opponent elo; 2nd opponent result...)";

}  // namespace

// From 0.50 upward the table is indexed from its end, so 0.75 reads entry 25, which is 202. Below
// 0.50 the mirrored entry is negated, so 0.25 gives -202. Scores at or past 1 or 0 take the
// outermost entry with its sign.
long double EloDifference(long double P) {
  if (std::isnan(P)) return P;
  if (P >= 1) return DifferenceTable[0];
  if (P >= 0.5L) return DifferenceTable[100 - int(std::nearbyint(100 * P))];
  if (P > 0) return -DifferenceTable[int(std::nearbyint(100 * P))];
  return -DifferenceTable[0];
}

long double EloScore(long double Difference) {
  // Scans all 101 scores. The strict comparison keeps the lower score on a tie, and a NaN
  // difference never beats score 0.
  int Best = 0;
  for (int i = 1; i <= 100; ++i)
    if (std::fabs(EloDifference(i / 100.0L) - Difference) < std::fabs(EloDifference(Best / 100.0L) - Difference))
      Best = i;
  return Best / 100.0L;
}

void AddEloFunctions() {
  // EloC, EloDif and EloPerfo all call EloRating, so the number of arguments passed decides what
  // each computes, not the name.
  const TLibraryFunction Functions[] = {
      {"Elo", AnyArgCount, Elo, "Probably Elo difference for result <0..1>. " + ReferenceLink("Elo_rating_system")},
      {"ArcElo", AnyArgCount, ArcElo,
       "Probably result <0..1> for Elo difference. " + ReferenceLink("Elo_rating_system")},
      {"EloC", AnyArgCount, EloRating, std::string("([Coef.]; ") + GameDescription},
      {"EloDif", AnyArgCount, EloRating,
       std::string("Return elo difference (Coef.; ") + GameDescription + " " + ReferenceLink("Elo_rating_system")},
      {"EloPerfo", AnyArgCount, EloRating,
       std::string("Return Elo performance (") + GameDescription + " " + ReferenceLink("Performance_rating")},
  };
  AddLibrary("Chess", Functions);
}
