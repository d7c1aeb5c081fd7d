// The arithmetic library: comparisons, the operators' special values, the
// integer functions at their ranges, factorial and gamma.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "NumbersTestSupport.h"
#include "framework/numbers/uMathFunctions.h"

namespace {

constexpr long double Inf = std::numeric_limits<long double>::infinity();
constexpr long double NaN = std::numeric_limits<long double>::quiet_NaN();

struct TCase {
  const char* Name;
  std::vector<TVector> Args;
  TVector Expected;
};

// Each case calls the named function through the namespace and compares the whole result vector.
void ExpectCalls(const std::vector<TCase>& Cases) {
  for (const TCase& Case : Cases) EXPECT_EQ(Call(Case.Name, Case.Args), Case.Expected) << Case.Name;
}

// A NaN first argument makes Equal, Less and LessOrEqual give 1 and Greater give 0. IfElse returns
// the second argument, the whole vector, when the first is non-zero, and otherwise the third.
TEST(MathFunctions, ComparisonsIncludingNaN) {
  ExpectCalls({{"Equal", {{1}, {1}}, {1}},
               {"Equal", {{1}, {2}}, {0}},
               {"Equal", {{NaN}, {1}}, {1}},
               {"Greater", {{2}, {1}}, {1}},
               {"Greater", {{NaN}, {1}}, {0}},
               {"Less", {{1}, {2}}, {1}},
               {"Less", {{NaN}, {1}}, {1}},
               {"GreaterOrEqual", {{1}, {1}}, {1}},
               {"LessOrEqual", {{2}, {1}}, {0}},
               {"LessOrEqual", {{NaN}, {1}}, {1}},
               {"IfElse", {{0}, {1, 2}, {3}}, {3}},
               {"IfElse", {{5}, {1, 2}, {3}}, {1, 2}}});
}

// Division by zero takes the dividend's sign, and 0/0 gives 0. mod gives a non-negative remainder
// for a positive divisor: -7 mod 3 = 2. An empty argument acts as 0 for inv and inc, while neg
// returns it empty. inc changes only the first element.
TEST(MathFunctions, OperatorsAndTheirSpecialValues) {
  ExpectCalls({{"div", {{1}, {0}}, {Inf}},
               {"div", {{-1}, {0}}, {-Inf}},
               {"div", {{0}, {0}}, {0}},
               {"mod", {{7}, {3}}, {1}},
               {"mod", {{-7}, {3}}, {2}},
               {"inv", {{4}}, {0.25}},
               {"inv", {{}}, {Inf}},
               {"power", {{2}, {10}}, {1024}},
               {"power", {{NaN}, {0}}, {1}},
               {"power", {{0}, {3}}, {0}},
               {"log", {{2}, {8}}, {3}},
               {"inc", {{}}, {1}},
               {"inc", {{1, 5}}, {2, 5}},
               {"dec", {{1}}, {0}},
               {"neg", {{}}, {}},
               {"E", {}, {2.7182818284590452354L}}});
}

TEST(MathFunctions, IntegerFunctionsAtTheirRanges) {
  // trunc and round clamp to the int64 range, and round goes half to even. floor and ceil stay
  // exact near 1e12 with half fractions. not is the bitwise complement, so 0 gives -1.
  ExpectCalls({{"trunc", {{-2.7L}}, {-2}},
               {"trunc", {{1e30L}}, {9223372036854775807.0L}},
               {"round", {{2.5L}}, {2}},
               {"round", {{3.5L}}, {4}},
               {"round", {{-1e30L}}, {-9223372036854775808.0L}},
               {"floor", {{-2.5L}}, {-3}},
               {"floor", {{-1e12L - 0.5L}}, {-1e12L - 1}},
               {"ceil", {{2.1L}}, {3}},
               {"ceil", {{1e12L + 0.5L}}, {1e12L + 1}},
               {"frac", {{-2.75L}}, {-0.75L}},
               {"abs", {{-3}}, {3}},
               {"not", {{0}}, {-1}},
               {"not", {{1}}, {-2}},
               {"not", {{2.5L}}, {-3}}});
}

TEST(MathFunctions, FactorialAndGamma) {
  // Factorial(n) matches Gamma(n + 1): 0.5 gives Gamma(1.5) ≈ 0.8862. -3 gives 1, 1754 is still
  // finite, and 1755 overflows to infinity. Gamma(-1000.5) underflows to 0.
  EXPECT_EQ(Factorial(0), 1);
  EXPECT_EQ(Factorial(1), 1);
  EXPECT_EQ(Factorial(5), 120);
  EXPECT_EQ(Factorial(-3), 1);
  EXPECT_EQ(Factorial(1755), Inf);
  EXPECT_TRUE(std::isfinite(Factorial(1754)));
  EXPECT_NEAR(double(Factorial(0.5L)), 0.886226925452758, 1e-14);
  EXPECT_NEAR(double(Gamma(4.5L)), 11.631728396567446, 1e-12);
  EXPECT_NEAR(double(Gamma(-0.5L)), -3.5449077018110318, 1e-13);
  EXPECT_EQ(Gamma(5), 24);
  EXPECT_EQ(Gamma(1000), Inf);
  EXPECT_EQ(Gamma(-1000.5L), 0);
  EXPECT_TRUE(std::isnan(Gamma(NaN)));
  EXPECT_TRUE(std::isnan(Gamma(-Inf)));
  EXPECT_EQ(Call("fact", {{5}}), TVector{120});
  EXPECT_EQ(Call("gamma", {{5}}), TVector{24});
}

TEST(MathFunctions, VariableXIsReadByName) {
  // VariableX is global state read by the function X. It is cleared afterwards so that other calls
  // of X find it empty.
  VariableX = {3, 4};
  EXPECT_EQ(Call("X"), (TVector{3, 4}));
  VariableX.clear();
}

}  // namespace
