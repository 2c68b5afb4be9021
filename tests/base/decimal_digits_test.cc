#include "base/decimal_digits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace {

struct RoundCase {
  double value;
  int decimals;
  double rounded;
};

TEST(RoundToDecimalsTest, FixedTextReadBack) {
  const RoundCase cases[] = {
      {0.30000000000000004, 2, 0.3},
      {1234567.891, 2, 1234567.89},
      {1.5, 6, 1.5},
      {0.125, 2, 0.13},    // a half, away from zero
      {-0.125, 2, -0.13},
      {2.675, 2, 2.67},    // 2.67499999999999982...: below the half
      {1.5, 0, 2},
      {-2.5, 0, -3},
      {0.004, 2, 0},
      {0.005, 2, 0.01},    // 0.005000000000000000104...
      {0.0005, 2, 0},
      {1.0 / 3, 4, 0.3333},
      // Never more than 15 significant digits, whatever the decimals.
      {123456789012.3456789, 6, 123456789012.346},
      {1e20 + 16384, 4, 1e20},
      {999.9999, 2, 1000},
      {DBL_MAX, 2, DBL_MAX},
  };
  for (const RoundCase& c : cases) {
    EXPECT_EQ(RoundToDecimals(c.value, c.decimals), c.rounded)
        << "value " << c.value << " decimals " << c.decimals;
  }
}

TEST(RoundToDecimalsTest, NoNumbersStay) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(RoundToDecimals(std::nan(""), 2)));
  EXPECT_EQ(RoundToDecimals(inf, 2), inf);
  EXPECT_EQ(RoundToDecimals(-inf, 2), -inf);
  EXPECT_EQ(RoundToDecimals(0.0, 2), 0.0);
}

}  // namespace
