/*
 * Registers three groups: the variable x, the three-argument IfElse and the arithmetic table; it
 * also defines Gamma and Factorial for use outside the file. Most scalar routines are plain long
 * double functions wrapped by OfFirstElement or OfFirstElements, so they see only the first
 * element of each argument and return one element. The vector routines (neg, inv, plus and the
 * like) go through OfVector or OfVectors and keep whole vectors. The arithmetic table is a
 * function-local static, built on the first call and handed to AddLibrary as a span.
 */
#include "framework/numbers/uMathFunctions.h"

#include <specialfunctions.h>

#include <cmath>
#include <limits>

#include "framework/numbers/uNamespace.h"

TVector VariableX;

namespace {

constexpr long double Infinity = std::numeric_limits<long double>::infinity();
constexpr long double LargestFactorial = 1754;  // 1755! is beyond the extended range

// Copies the shared vector, so x yields whatever VariableX holds at the moment of the call.
void GetX(TVector& Result) { Result = VariableX; }

void IfElse(const TVector& Condition, const TVector& Then, const TVector& Else, TVector& Result) {
  // Only the first element of the condition is tested; the chosen branch is copied whole, so the
  // result can have any length.
  Result = FirstElement(Condition) != 0 ? Then : Else;
}

long double Equal(long double X, long double Y) { return (X < Y || X > Y) ? 0 : 1; }
long double Greater(long double X, long double Y) { return X > Y ? 1 : 0; }
long double Less(long double X, long double Y) { return X >= Y ? 0 : 1; }
long double GreaterOrEqual(long double X, long double Y) { return X >= Y ? 1 : 0; }
long double LessOrEqual(long double X, long double Y) { return X > Y ? 0 : 1; }

void EulerNumber(TVector& Result) { Result.assign(1, 2.7182818284590452354L); }

// These reuse the vector operations with a one-element constant operand; how that operand pairs
// with a longer vector is decided by VectorDiv and VectorAdd.
TVector Inverse(const TVector& A) { return VectorDiv({1}, A); }
TVector Increment(const TVector& A) { return VectorAdd(A, {1}); }
TVector Decrement(const TVector& A) { return VectorAdd(A, {-1}); }

long double Power(long double Base, long double Exponent) { return std::pow(Base, Exponent); }
// Change of base through natural logs, with the base as the first argument: log(2, 8) = ln 8 / ln
// 2 = 3.
long double Logarithm(long double Base, long double X) { return std::log(X) / std::log(Base); }
long double NaturalLog(long double X) { return std::log(X); }
long double Exp(long double X) { return std::exp(X); }
long double Abs(long double X) { return std::fabs(X); }

// Saturated to the 64-bit range, as the integer it stands for.
long double InInt64Range(long double X) {
  // Example: trunc(1e30) gives 9223372036854775807 and round(-1e30) gives the negative bound;
  // values inside the range pass unchanged.
  if (X >= 9223372036854775807.0L) return 9223372036854775807.0L;
  if (X <= -9223372036854775808.0L) return -9223372036854775808.0L;
  return X;
}
long double Trunc(long double X) { return InInt64Range(std::trunc(X)); }
long double Round(long double X) { return InInt64Range(std::nearbyint(X)); }
// Beyond the 32-bit range the floor and ceiling are taken in full range, which is still exact.
long double Floor(long double X) { return std::floor(X); }
long double Ceil(long double X) { return std::ceil(X); }
// Keeps the sign of X: frac(-2.75) is -0.75.
long double Frac(long double X) { return X - std::trunc(X); }
// The complement of the rounded value, which for a whole n is -(n + 1): not(5) is -6.
long double Not(long double X) { return static_cast<long double>(~RoundToInt64(X)); }

const std::vector<TLibraryFunction>& ArithmeticFunctions() {
  static const std::vector<TLibraryFunction> Functions = {
      {"Equal", 2, OfFirstElements<Equal>, ReferenceLink("Equality_(mathematics)")},
      {"Greater", 2, OfFirstElements<Greater>, ReferenceLink("Inequality_(mathematics)")},
      {"Less", 2, OfFirstElements<Less>, ReferenceLink("Inequality_(mathematics)")},
      {"GreaterOrEqual", 2, OfFirstElements<GreaterOrEqual>, ReferenceLink("Inequality_(mathematics)")},
      {"LessOrEqual", 2, OfFirstElements<LessOrEqual>, ReferenceLink("Inequality_(mathematics)")},
      {"E", 0, EulerNumber, ReferenceLink("E_(mathematical_constant)")},
      {"neg", 1, OfVector<VectorNeg>, ReferenceLink("Additive_inverse")},
      {"inv", 1, OfVector<Inverse>, ReferenceLink("Multiplicative_inverse")},
      {"plus", 2, OfVectors<VectorAdd>, ReferenceLink("Addition")},
      {"minus", 2, OfVectors<VectorSub>, ReferenceLink("Subtraction")},
      {"mul", 2, OfVectors<VectorMul>, ReferenceLink("Multiplication")},
      {"div", 2, OfVectors<VectorDiv>, "(Dividend;Divisor) " + ReferenceLink("Division_(mathematics)")},
      {"mod", 2, OfVectors<VectorMod>, "(Dividend;Divisor) " + ReferenceLink("Modulo")},
      {"power", 2, OfFirstElements<Power>, "(Base;Exponent) " + ReferenceLink("Exponentiation")},
      {"log", 2, OfFirstElements<Logarithm>, "(Base;Exponent) " + ReferenceLink("Logarithm")},
      {"ln", 1, OfFirstElement<NaturalLog>, ReferenceLink("Natural_logarithm")},
      {"sqr", 1, OfVector<VectorSqr>, ReferenceLink("Square_(algebra)")},
      {"sqrt", 1, OfVector<VectorSqrt>, ReferenceLink("Square_root")},
      {"trunc", 1, OfFirstElement<Trunc>, ReferenceLink("Truncation")},
      {"floor", 1, OfFirstElement<Floor>, ReferenceLink("Floor_and_ceiling_functions")},
      {"round", 1, OfFirstElement<Round>, ReferenceLink("Rounding")},
      {"ceil", 1, OfFirstElement<Ceil>, ReferenceLink("Floor_and_ceiling_functions")},
      {"frac", 1, OfFirstElement<Frac>, ReferenceLink("Fractional_part")},
      {"abs", 1, OfFirstElement<Abs>, ReferenceLink("Absolute_value")},
      {"not", 1, OfFirstElement<Not>, ReferenceLink("Bitwise_operation#NOT")},
      {"inc", 1, OfVector<Increment>, ReferenceLink("Increment_and_decrement_operators")},
      {"dec", 1, OfVector<Decrement>, ReferenceLink("Increment_and_decrement_operators")},
      {"exp", 1, OfFirstElement<Exp>, ReferenceLink("Exponential_function")},
      {"fact", 1, OfFirstElement<Factorial>, ReferenceLink("Factorial")},
      {"gamma", 1, OfFirstElement<Gamma>, ReferenceLink("Gamma_function")},
  };
  return Functions;
}

}  // namespace

long double Gamma(long double X) {
  // Outside these bounds the double result is +inf, or 0 or NaN for negative
  // arguments; the library's own range reduction is not asked to handle them.
  if (std::isnan(X) || X == -Infinity) return std::numeric_limits<long double>::quiet_NaN();
  if (X > 172) return Infinity;
  // Below -200 a whole number, which is a pole, gives NaN, and any other value gives 0.
  if (X < -200) return X == std::floor(X) ? std::numeric_limits<long double>::quiet_NaN() : 0.0L;
  try {
    // The argument is narrowed to double, so any precision beyond double is lost; an ap_error
    // raised by the library becomes NaN.
    return alglib::gammafunction(double(X));
  } catch (const alglib::ap_error&) {
    return std::numeric_limits<long double>::quiet_NaN();
  }
}

long double Factorial(long double X) {
  // A fractional X goes to Gamma, and so does NaN, since it differs from its own trunc: fact(0.5)
  // is Gamma(1.5).
  if (X != std::trunc(X)) return Gamma(X + 1);
  if (X < 0) return 1;
  // +inf also lands here, because trunc leaves it unchanged.
  if (X > LargestFactorial) return Infinity;
  long double Product = 1;
  // Multiplies up in long double: fact(5) is 2*3*4*5 = 120, and 0 and 1 skip the loop and give 1.
  for (int i = 2; i <= int(X); ++i) Product *= i;
  return Product;
}

void AddMathFunctions() {
  // AddLibrary forwards each row to AddFunction, so a later row with a name already registered
  // replaces the earlier entry.
  const TLibraryFunction Variable[] = {{"x", 0, GetX, "Variable X."}};
  const TLibraryFunction Conditional[] = {{"IfElse", 3, IfElse, ReferenceLink("Conditional_(computer_programming)")}};
  AddLibrary("Variable", Variable);
  AddLibrary("Conditional Tests", Conditional);
  AddLibrary("Arithmetic", ArithmeticFunctions());
}
