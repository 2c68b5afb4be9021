#include "base/decimal_digits.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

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
      {0.125, 2, 0.13},  // a half, away from zero
      {-0.125, 2, -0.13},
      {2.675, 2, 2.67},  // 2.67499999999999982...: below the half
      {1.5, 0, 2},
      {-2.5, 0, -3},
      {0.004, 2, 0},
      {0.005, 2, 0.01},  // 0.005000000000000000104...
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

// printf's correctly rounded 18 digits and exponent, for comparing with the
// integer arithmetic the expansion takes where it can.
TEST(ExpandDigitsTest, AgreesWithPrintf) {
  std::mt19937_64 random(20261212);
  std::vector<double> values = {
      1.0 + std::ldexp(1.0, -18),  // 1.000003814697265625: a half at the 18th digit
      3.0 + std::ldexp(1.0, -18),  // ...8125 ends in 5 too, rounding the other way
      1e17,
      1e17 - 16,
      99999999999999999.0,
      1e-5,
      9.99999999999999e-6,
      0.1,
      5e-324,
      DBL_MAX,
      DBL_MIN,
      1.0,
      9007199254740993.0,
  };
  for (int i = 0; i < 300000; ++i) {
    // Magnitudes around the range the integer arithmetic takes, and beyond.
    values.push_back(std::ldexp(static_cast<double>(random() >> 11) + 1,
                                -120 + static_cast<int>(random() % 190)));
    uint64_t bits = random() >> 1;
    double any;
    std::memcpy(&any, &bits, sizeof any);
    if (std::isfinite(any) && any != 0) values.push_back(any);
  }
  // Odd numbers over powers of two: as many decimals as the power, the last
  // a 5, so every length of expansion comes up, and with it many exact
  // halves at the 18th digit, rounded to even one way or the other.
  for (int power = 1; power <= 80; ++power) {
    for (int i = 0; i < 2000; ++i) {
      values.push_back(std::ldexp(static_cast<double>((random() >> 40) | 1), -power));
    }
  }
  for (double value : values) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17e", value);
    char digits[kExpansionDigits];
    const int exponent = ExpandDigits(value, digits);
    ASSERT_EQ(std::string(digits, kExpansionDigits),
              std::string(1, text[0]) + std::string(text + 2, 17))
        << text;
    ASSERT_EQ(exponent, std::atoi(text + 20) + 1) << text;
  }
}

TEST(DecimalToDoubleTest, TheNearestDouble) {
  const struct {
    int64_t unscaled;
    int decimals;
    double value;
  } cases[] = {
      // Converted first and then divided, these land one step away.
      {893190873593827400, 6, 893190873593.8274},
      {-516876077521298480, 6, -516876077521.29848},
      {659829952967799502, 8, 6598299529.67799502},
      {INT64_MAX, 18, 9.223372036854775807},
      {INT64_MIN, 18, -9.223372036854775808},
      {INT64_MAX, 30, 9.223372036854775807e-12},
      {15, 1, 1.5},
      {-1, 4, -0.0001},
      {9007199254740993, 0, 9007199254740992.0},  // 2^53 + 1: ties to even
      {1, 400, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecimalToDouble(c.unscaled, c.decimals), c.value)
        << c.unscaled << " with " << c.decimals << " decimals";
  }
}

TEST(DecimalToDoubleTest, AgreesWithReadingTheDigits) {
  std::mt19937_64 random(893190873);
  for (int i = 0; i < 200000; ++i) {
    // Integers of every length, the long ones most often.
    const int64_t unscaled = static_cast<int64_t>(random()) >> (random() % 2 ? 0 : random() % 63);
    const int decimals = static_cast<int>(random() % 26);
    char text[48];
    std::snprintf(text, sizeof text, "%llde-%d", static_cast<long long>(unscaled), decimals);
    ASSERT_EQ(DecimalToDouble(unscaled, decimals), std::strtod(text, nullptr)) << text;
  }
}

}  // namespace
