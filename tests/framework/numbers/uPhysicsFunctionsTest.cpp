// The physics library: the pull of the earth falls with the square of the distance.
#include <gtest/gtest.h>

#include "NumbersTestSupport.h"
#include "framework/numbers/uPhysicsFunctions.h"

namespace {

TEST(PhysicsFunctions, Values) {
  EXPECT_EQ(Call("C"), TVector{299792458});
  EXPECT_EQ(Call("Gravity"), TVector{9.80665L});
  EXPECT_EQ(Call("Gravity", {{6378000}}), TVector{9.80665L}) << "at the surface";
  EXPECT_NEAR(double(FirstElement(Call("Gravity", {{2 * 6378000.0L}}))), 9.80665 / 4, 1e-15) << "twice as far";
  EXPECT_EQ(Call("Gravity", {{0}}), TVector{});
  EXPECT_EQ(Call("Gravity", {{-1}}), TVector{});
}

}  // namespace
