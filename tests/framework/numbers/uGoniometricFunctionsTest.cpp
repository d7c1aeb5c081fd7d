// The goniometric library, angles in radians.
#include <gtest/gtest.h>

#include <cmath>

#include "NumbersTestSupport.h"
#include "framework/numbers/uGoniometricFunctions.h"

namespace {

// Each function is called by name with one argument in radians and must match the value from the
// standard library within 1e-15. ArcSin(1) is π/2 and ArcCos(-1) is π.
TEST(GoniometricFunctions, Values) {
  const std::vector<std::pair<const char*, std::pair<long double, long double>>> Cases = {
      {"Sin", {0.5L, std::sin(0.5L)}},
      {"Cos", {0.5L, std::cos(0.5L)}},
      {"Tan", {0.5L, std::tan(0.5L)}},
      {"ArcSin", {1, 1.5707963267948966192L}},
      {"ArcCos", {-1, 3.1415926535897932385L}},
      {"Sinh", {1, std::sinh(1.0L)}},
      {"Cosh", {0, 1}},
      {"Tanh", {0, 0}},
      {"ArcSinh", {0, 0}},
      {"ArcCosh", {1, 0}},
      {"ArcTanh", {0.5L, std::atanh(0.5L)}}};
  for (const auto& [Name, Point] : Cases)
    EXPECT_NEAR(double(FirstElement(Call(Name, {{Point.first}}))), double(Point.second), 1e-15) << Name;
  // The constant takes no arguments, and its name ignores case, as "pi" and "PI" show.
  EXPECT_EQ(Call("pi"), TVector{3.1415926535897932385L});
  EXPECT_NEAR(double(FirstElement(Call("Sin", {Call("PI")}))), 0, 1e-18) << "radians";
  // An argument outside ArcSin's domain gives NaN.
  EXPECT_TRUE(std::isnan(FirstElement(Call("ArcSin", {{2}}))));
}

}  // namespace
