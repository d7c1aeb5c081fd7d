// The chess library of the function namespace: rating differences for a
// score, the score for a difference, performances and rating changes.
#pragma once

// Rating difference dp(p) expected for the score fraction P (0 to 1), from the
// table of differences by hundredths; NaN for NaN.
long double EloDifference(long double P);
// The score 0.00, 0.01 ... 1.00 whose difference is nearest to Difference; the lowest on a tie.
long double EloScore(long double Difference);

// Registers the group "Chess".
void AddEloFunctions();
