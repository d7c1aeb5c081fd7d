// Vectors of extended reals, the values of every expression, and their
// arithmetic: one-element vectors behave as plain numbers, empty ones as absent.
#pragma once

#include <cstdint>
#include <vector>

using TVector = std::vector<long double>;

// Element 0, or 0 for the empty vector.
long double FirstElement(const TVector& A);
long double ElementSum(const TVector& A);

TVector VectorNeg(const TVector& A);
// The longer length; a missing element counts as 0.
TVector VectorAdd(const TVector& A, const TVector& B);
TVector VectorSub(const TVector& A, const TVector& B);
// Every element of A times the sum of B's elements.
TVector VectorMul(const TVector& A, const TVector& B);
// Every element of A divided by the sum of B's elements; by a zero sum a
// positive element gives +inf, a negative one -inf and 0 stays 0.
TVector VectorDiv(const TVector& A, const TVector& B);
// A - s * floor(A / s), s the sum of B's elements (floored: mod(-7;3) = 2);
// a zero sum as in VectorDiv.
TVector VectorMod(const TVector& A, const TVector& B);
TVector VectorSqr(const TVector& A);
TVector VectorSqrt(const TVector& A);

// X rounded to a whole number, ties to even (0.5 gives 0, 2.5 gives 2): the
// one rounding by which a typed size becomes whole bytes. False, and Result
// untouched, when the rounded value lies outside the 64-bit range or X is NaN.
bool TryRoundToInt64(long double X, std::int64_t& Result);
// As TryRoundToInt64, saturated to the 64-bit range; NaN gives the largest value.
std::int64_t RoundToInt64(long double X);
