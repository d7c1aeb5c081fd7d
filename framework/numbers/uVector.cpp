/*
 * Element-wise arithmetic on vectors of long double. EachElement maps one operation over A. Mul,
 * Div and Mod reduce their second operand to its element sum and apply it to every element of the
 * first, while Add pads the shorter operand with zeros. Division by a zero sum goes through
 * DivideByZero. The rounding helpers turn extended reals into 64-bit integers.
 */
#include "framework/numbers/uVector.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

template <typename TOperation>
TVector EachElement(const TVector& A, TOperation Operation) {
  TVector Result(A.size());
  for (std::size_t i = 0; i < A.size(); ++i) Result[i] = Operation(A[i]);
  return Result;
}

// Keeps the sign of the dividend, and 0 / 0 gives 0 instead of NaN.
long double DivideByZero(long double X) {
  if (X > 0) return std::numeric_limits<long double>::infinity();
  if (X < 0) return -std::numeric_limits<long double>::infinity();
  return 0;
}

}  // namespace

long double FirstElement(const TVector& A) { return A.empty() ? 0 : A[0]; }

long double ElementSum(const TVector& A) {
  long double Sum = 0;
  for (long double X : A) Sum += X;
  return Sum;
}

TVector VectorNeg(const TVector& A) {
  return EachElement(A, [](long double X) { return -X; });
}

TVector VectorAdd(const TVector& A, const TVector& B) {
  // Zero-filled to the longer length, so [1;2] + [5] gives [6;2].
  TVector Result(std::max(A.size(), B.size()), 0.0L);
  for (std::size_t i = 0; i < A.size(); ++i) Result[i] = A[i];
  for (std::size_t i = 0; i < B.size(); ++i) Result[i] += B[i];
  return Result;
}

TVector VectorSub(const TVector& A, const TVector& B) { return VectorAdd(A, VectorNeg(B)); }

TVector VectorMul(const TVector& A, const TVector& B) {
  // [1;2] times [3;4] gives [7;14].
  const long double S = ElementSum(B);
  return EachElement(A, [S](long double X) { return X * S; });
}

TVector VectorDiv(const TVector& A, const TVector& B) {
  const long double S = ElementSum(B);
  if (S == 0) return EachElement(A, DivideByZero);
  return EachElement(A, [S](long double X) { return X / S; });
}

// The floor is taken in full range: a quotient beyond 32 bits still gives the true remainder.
TVector VectorMod(const TVector& A, const TVector& B) {
  const long double S = ElementSum(B);
  if (S == 0) return EachElement(A, DivideByZero);
  // mod(-7;3): floor(-7 / 3) is -3, and -7 - 3 * -3 gives 2.
  return EachElement(A, [S](long double X) { return X - S * std::floor(X / S); });
}

TVector VectorSqr(const TVector& A) {
  return EachElement(A, [](long double X) { return X * X; });
}

TVector VectorSqrt(const TVector& A) {
  return EachElement(A, [](long double X) { return std::sqrt(X); });
}

bool TryRoundToInt64(long double X, std::int64_t& Result) {
  // Rounded first: just below 2^63 a half rounds up to it. 2^63 is exact in
  // long double; every whole value below it and from -2^63 on converts.
  const long double Rounded = std::nearbyint(X);
  // NaN fails both comparisons, and so it is caught by the negated first test.
  if (!(Rounded < 9223372036854775808.0L) || Rounded < -9223372036854775808.0L) return false;
  Result = std::int64_t(Rounded);
  return true;
}

std::int64_t RoundToInt64(long double X) {
  std::int64_t Result = 0;
  if (TryRoundToInt64(X, Result)) return Result;
  // NaN is not below 0 and so gives INT64_MAX.
  return X < 0 ? INT64_MIN : INT64_MAX;
}
