// The logic library: shifts at and beyond 64 bits, the bitwise combinations
// over any number of arguments.
#include <gtest/gtest.h>

#include "NumbersTestSupport.h"
#include "framework/numbers/uLogicFunctions.h"

namespace {

// Call runs a function by name on vector arguments. Shift counts from 64 to 200 clear the value,
// but 256 leaves it unchanged. Extra arguments shift again, so 1 << 2 << 3 = 32. nor combines
// pairwise: nor(1, 2) = -4, and then nor(-4, 4) = 3.
TEST(LogicFunctions, Results) {
  struct TCase {
    const char* Name;
    std::vector<TVector> Args;
    TVector Expected;
  };
  const TCase Cases[] = {
      {"false", {}, {0}},
      {"true", {}, {1}},
      {"shl", {{1}, {10}}, {1024}},
      {"shl", {{1, 2}, {1}}, {2, 4}},
      {"shl", {{2.5L}, {1}}, {4}},
      {"shl", {{1}, {63}}, {-9223372036854775808.0L}},
      {"shl", {{1}, {64}}, {0}},
      {"shl", {{1}, {127}}, {0}},
      {"shl", {{1}, {200}}, {0}},
      {"shl", {{1}, {256}}, {1}},
      {"shl", {{1}, {2}, {3}}, {32}},
      {"shl", {{3}}, {3}},
      {"shl", {}, {}},
      {"shr", {{1024}, {10}}, {1}},
      {"shr", {{-1}, {60}}, {15}},
      {"shr", {{-1}, {64}}, {0}},
      {"and", {{12}, {10}}, {8}},
      {"and", {{15}, {6}, {3}}, {2}},
      {"and", {{7}, {1, 2}}, {1}},
      {"or", {{12}, {10}}, {14}},
      {"xor", {{12}, {10}}, {6}},
      {"xnor", {{12}, {10}}, {-7}},
      {"nor", {{0}, {0}}, {-1}},
      {"nor", {{1}, {2}}, {-4}},
      {"nor", {{1}, {2}, {4}}, {3}},
      {"nor", {{1, 5}, {2}}, {-4}},
  };
  for (const TCase& Case : Cases) EXPECT_EQ(Call(Case.Name, Case.Args), Case.Expected) << Case.Name;
}

}  // namespace
