#include "export/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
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

struct FloatCase {
  double value;
  char separator;
  const char* text;
};

TEST(FloatTextTest, GeneralForm) {
  const double inf = std::numeric_limits<double>::infinity();
  const FloatCase cases[] = {
      {2.5, '.', "2.5"},
      {-0.25, '.', "-0.25"},
      {100, '.', "100"},
      {123456789012345.0, '.', "123456789012345"},
      {999999999999999.0, '.', "999999999999999"},
      {1e15, '.', "1E15"},
      {1e16, '.', "1E16"},
      // The carry out of the 15 digits raises the exponent past 15.
      {999999999999999.9, '.', "1E15"},
      {123456789012345.6, '.', "123456789012346"},
      {123456789012345678.0, '.', "1.23456789012346E17"},
      {-123456789012345678.0, '.', "-1.23456789012346E17"},
      {123456789012.345678, '.', "123456789012.346"},
      {0.001, '.', "0.001"},
      {0.0001, '.', "0.0001"},
      {0.00012345, '.', "0.00012345"},
      {0.00001, '.', "1E-5"},
      {-1.5e-7, '.', "-1.5E-7"},
      {1e100, '.', "1E100"},
      {static_cast<double>(0.1f), '.', "0.100000001490116"},
      {0.1, '.', "0.1"},
      {0.30000000000000004, '.', "0.3"},
      {1.0 / 3, '.', "0.333333333333333"},
      {2.0 / 3, '.', "0.666666666666667"},
      // Exactly 2.42107249376944499985..., whose 18-digit expansion ends in
      // 500: the 16th digit of that expansion decides, not the exact value.
      {2.421072493769445, '.', "2.42107249376945"},
      {DBL_MAX, '.', "1.79769313486232E308"},
      {-DBL_MAX, '.', "-1.79769313486232E308"},
      {DBL_MIN, '.', "2.2250738585072E-308"},
      {std::numeric_limits<double>::denorm_min(), '.', "4.94065645841247E-324"},
      {0.0, '.', "0"},
      {-0.0, '.', "0"},
      {std::nan(""), '.', "NAN"},
      {-std::nan(""), '.', "NAN"},
      {inf, '.', "INF"},
      {-inf, '.', "-INF"},
      {2.5, ',', "2,5"},
      {-0.0001, ',', "-0,0001"},
      {1.5e-5, ',', "1,5E-5"},
      {1e15, ',', "1E15"},
  };
  for (const FloatCase& c : cases) {
    std::string text;
    AppendFloatText(c.value, c.separator, &text);
    EXPECT_EQ(text, c.text) << "value " << c.value;
  }
}

// The general form built the slow way, from printf's correctly rounded
// 18 digits, for comparing with whatever shortcut the code takes.
std::string ReferenceFloatText(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17e", std::fabs(value));
  std::string digits = std::string(1, text[0]) + std::string(text + 2, 17);
  int exponent = std::atoi(text + 20) + 1;
  bool carry = digits[15] >= '5';
  digits.resize(15);
  for (int i = 14; carry && i >= 0; --i) {
    carry = digits[i] == '9';
    digits[i] = carry ? '0' : static_cast<char>(digits[i] + 1);
  }
  if (carry) {
    digits = "1";
    ++exponent;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  std::string sign = value < 0 ? "-" : "";
  if (exponent > 15 || exponent < -3) {
    std::string mantissa = digits.substr(0, 1);
    if (digits.size() > 1) mantissa += "." + digits.substr(1);
    return sign + mantissa + "E" + std::to_string(exponent - 1);
  }
  if (exponent <= 0) return sign + "0." + std::string(-exponent, '0') + digits;
  if (static_cast<int>(digits.size()) <= exponent) {
    return sign + digits + std::string(exponent - digits.size(), '0');
  }
  return sign + digits.substr(0, exponent) + "." + digits.substr(exponent);
}

TEST(FloatTextTest, AgreesWithTheFullExpansion) {
  // Random bit patterns cover every magnitude; values with few digits (the
  // common case in real data) and halves at the 16th digit are added.
  std::mt19937_64 random(20261211);
  std::vector<double> values;
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (std::isfinite(value) && value != 0) values.push_back(value);
    values.push_back(static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) /
                     std::pow(10.0, static_cast<int>(random() % 12)));
    values.push_back(static_cast<double>(static_cast<float>(values.back())));
  }
  // The doubles around halfway points between 15-digit numbers, where the
  // rounding is decided by digits that a short form of the double lacks.
  for (int i = 0; i < 3000; ++i) {
    char text[40];
    std::snprintf(text, sizeof text, "%d.%014llu5e%d", static_cast<int>(random() % 9 + 1),
                  static_cast<unsigned long long>(random() % 100000000000000),
                  static_cast<int>(random() % 40) - 20);
    double value = std::strtod(text, nullptr);
    for (int step = 0; step < 30; ++step) value = std::nextafter(value, 0.0);
    for (int step = 0; step < 60; ++step) {
      values.push_back(value);
      value = std::nextafter(value, 1e300);
    }
  }
  for (double value : values) {
    if (value == 0) continue;
    std::string text;
    AppendFloatText(value, '.', &text);
    ASSERT_EQ(text, ReferenceFloatText(value)) << "bits of " << value;
  }
}

// The writer against the slow form over a few million values: every
// magnitude, short decimals, halves at the 16th digit (with their
// neighbours), exact halves at the 18th digit (which the expansion takes to
// even), carries out of the 15 digits, and the neighbours of the powers of
// ten where the decimal exponent turns. Each is written into its room with a
// guard behind it, with both separators.
TEST(FloatTextTest, WriterAgreesOverMillionsOfValues) {
  std::mt19937_64 random(20261214);
  size_t compared = 0;
  auto check = [&compared](double value, char separator) {
    if (value == 0 || !std::isfinite(value)) return;
    constexpr char kGuard = '\x7f';
    char room[kFloatTextRoom + 16];
    std::memset(room, kGuard, sizeof room);
    char* end = WriteFloatText(value, separator, room);
    std::string expected = ReferenceFloatText(value);
    std::replace(expected.begin(), expected.end(), '.', separator);
    ASSERT_EQ(std::string(room, end), expected) << "bits of " << value;
    for (size_t i = kFloatTextRoom; i < sizeof room; ++i) ASSERT_EQ(room[i], kGuard);
    ++compared;
  };
  auto around = [&](double center, int steps) {
    double value = center;
    for (int i = 0; i < steps; ++i) value = std::nextafter(value, 0.0);
    for (int i = 0; i < 2 * steps + 1; ++i) {
      check(value, i % 2 == 0 ? '.' : ',');
      check(-value, '.');
      value = std::nextafter(value, 1e308);
    }
  };
  for (int i = 0; i < 1000000; ++i) {
    const uint64_t bits = random();
    double value;
    std::memcpy(&value, &bits, sizeof value);
    check(value, '.');
  }
  for (int i = 0; i < 500000; ++i) {
    const auto digits = static_cast<int64_t>(random() % 2000000001) - 1000000000;
    check(static_cast<double>(digits) / std::pow(10.0, static_cast<int>(random() % 20)), ',');
  }
  // d.dddddddddddddd5 times a power of ten and the doubles around it.
  for (int i = 0; i < 5000; ++i) {
    char text[40];
    std::snprintf(text, sizeof text, "%d.%014llu5e%d", static_cast<int>(random() % 9 + 1),
                  static_cast<unsigned long long>(random() % 100000000000000),
                  static_cast<int>(random() % 44) - 22);
    around(std::strtod(text, nullptr), 40);
  }
  // Exact halves at the 18th digit: m / 2^k with k binary digits after the
  // point has k decimals ending in 5, 19 significant digits where the value
  // lies from 10^j to 10^(j+1) and k is 18 - j.
  for (int i = 0; i < 100000; ++i) {
    const int j = static_cast<int>(random() % 19) - 5;  // 10^-5 to 10^14
    const int k = 18 - j;
    const double low = std::ldexp(std::pow(10.0, j), k);
    const auto m =
        static_cast<uint64_t>(low + static_cast<double>(random() % 1000000000) * (low * 9 / 1e9)) |
        1;
    if (m >= (uint64_t{1} << 53)) continue;
    around(std::ldexp(static_cast<double>(m), -k), 1);
  }
  // Carries: just below a power of ten, where 15 nines round up to it, and
  // the powers of ten themselves, where the exponent turns.
  for (int e = -25; e <= 25; ++e) {
    const double power = std::pow(10.0, e);
    around(power, 1000);
    around(power * (1 - 5e-16), 200);
    around(power * (1 - 5e-15), 200);
  }
  EXPECT_GT(compared, 3000000u);
}

TEST(FloatTextTest, AppendsToWhatIsThere) {
  std::string text = "a\t";
  AppendFloatText(2.5, '.', &text);
  AppendScaledText(125000, -4, '.', &text);
  AppendIntegerText(-7, &text);
  EXPECT_EQ(text, "a\t2.512.5-7");
}

struct ScaledCase {
  int64_t count;
  int scale;
  char separator;
  const char* text;
};

TEST(ScaledTextTest, ExactForm) {
  const ScaledCase cases[] = {
      {125000, -4, '.', "12.5"},
      {30000, -4, '.', "3"},
      {-500, -4, '.', "-0.05"},
      {1000000, -4, '.', "100"},
      {50000, -4, '.', "5"},
      {12345678900, -4, '.', "1234567.89"},
      {0, -4, '.', "0"},
      {1, -4, '.', "0.0001"},
      {-1, -4, '.', "-0.0001"},
      {10000, -4, '.', "1"},
      {12345678, -4, '.', "1234.5678"},
      {100000000000, -4, '.', "10000000"},
      {INT64_MAX, -4, '.', "922337203685477.5807"},
      {INT64_MIN, -4, '.', "-922337203685477.5808"},
      {125000, -4, ',', "12,5"},
      {-500, -4, ',', "-0,05"},
      // The stored integers of NUMERIC(18,2), NUMERIC(18,1), NUMERIC(18,3),
      // far beyond the range of ten-thousandths.
      {1250, -2, '.', "12.5"},
      {-5, -2, '.', "-0.05"},
      {0, -2, '.', "0"},
      {92233720368547759, -2, '.', "922337203685477.59"},
      {100000000000000000, -2, '.', "1000000000000000"},
      {INT64_MAX, -2, '.', "92233720368547758.07"},
      {INT64_MIN, -2, ',', "-92233720368547758,08"},
      {INT64_MAX, -1, '.', "922337203685477580.7"},
      {-9000000000000000000, -1, '.', "-900000000000000000"},
      {INT64_MAX, -3, '.', "9223372036854775.807"},
      {1, -3, '.', "0.001"},
      {7, 0, '.', "7"},
  };
  for (const ScaledCase& c : cases) {
    std::string text;
    AppendScaledText(c.count, c.scale, c.separator, &text);
    EXPECT_EQ(text, c.text) << "count " << c.count << " scale " << c.scale;
  }
}

// A value's text is the same at every scale that can hold it: the count of
// ten-thousandths that values used to be held as gives the text that the
// column's own integer gives now.
TEST(ScaledTextTest, EveryScaleGivesTheSameText) {
  const int64_t integers[] = {0, 1, -1, 7, 10, -120, 1250, 99999, -100000, 123456789, 922337203685};
  for (int64_t integer : integers) {
    for (int scale = -1; scale >= -4; --scale) {
      int64_t ten_thousandths = integer;
      for (int i = scale; i > -4; --i) ten_thousandths *= 10;
      std::string text;
      std::string reference;
      AppendScaledText(integer, scale, '.', &text);
      AppendScaledText(ten_thousandths, -4, '.', &reference);
      EXPECT_EQ(text, reference) << integer << " scale " << scale;
    }
  }
}

TEST(IntegerTextTest, DecimalDigits) {
  const struct {
    int64_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-1, "-1"},
      {32767, "32767"},
      {INT64_MAX, "9223372036854775807"},
      {INT64_MIN, "-9223372036854775808"},
  };
  for (const auto& c : cases) {
    std::string text;
    AppendIntegerText(c.value, &text);
    EXPECT_EQ(text, c.text);
  }
}

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 Uint128;

// A decimal integer text as a 128-bit integer, with wrap-around past the
// range (so "-170141183460469231731687303715884105728" is the smallest).
Int128 Parse128(const std::string& text) {
  Uint128 magnitude = 0;
  for (char c : text) {
    if (c != '-') magnitude = magnitude * 10 + static_cast<unsigned>(c - '0');
  }
  return static_cast<Int128>(text[0] == '-' ? 0 - magnitude : magnitude);
}

std::string Int128Text(Int128 value, int scale, char separator) {
  char bytes[16];
  std::memcpy(bytes, &value, sizeof bytes);
  std::string text;
  AppendInt128Text(bytes, scale, separator, &text);
  return text;
}

TEST(Int128TextTest, ExactForm) {
  const struct {
    const char* value;
    int scale;
    char separator;
    const char* text;
  } cases[] = {
      {"0", 0, '.', "0"},
      {"0", -10, '.', "0"},
      {"1", 0, '.', "1"},
      {"-1", 0, '.', "-1"},
      {"170141183460469231731687303715884105727", 0, '.',
       "170141183460469231731687303715884105727"},
      {"-170141183460469231731687303715884105728", 0, '.',
       "-170141183460469231731687303715884105728"},
      {"10000000000000000000", 0, '.', "10000000000000000000"},  // 10^19: one more chunk
      {"1000000000", 0, '.', "1000000000"},
      {"1", -2, '.', "0.01"},
      {"-1", -2, '.', "-0.01"},
      {"1250", -2, '.', "12.5"},
      {"10000", -2, '.', "100"},
      {"-5", -2, '.', "-0.05"},
      {"170141183460469231731687303715884105727", -2, '.',
       "1701411834604692317316873037158841057.27"},
      {"-170141183460469231731687303715884105728", -10, '.',
       "-17014118346046923173168730371.5884105728"},
      {"99999999999999999999999999999999999999", -38, '.',
       "0.99999999999999999999999999999999999999"},
      {"1", -40, '.', "0.0000000000000000000000000000000000000001"},
      {"15000000000", -10, '.', "1.5"},
      {"1250", -2, ',', "12,5"},
      {"-1", -10, ',', "-0,0000000001"},
      {"7", 3, '.', "7000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " scale " + std::to_string(c.scale));
    EXPECT_EQ(Int128Text(Parse128(c.value), c.scale, c.separator), c.text);
  }
}

// The exact form built the slow way, a digit at a time.
std::string ReferenceInt128Text(Int128 value, int decimals) {
  Uint128 magnitude = value < 0 ? 0 - static_cast<Uint128>(value) : static_cast<Uint128>(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  if (digits.size() <= static_cast<size_t>(decimals)) {
    digits.insert(0, static_cast<size_t>(decimals) + 1 - digits.size(), '0');
  }
  std::string whole = digits.substr(0, digits.size() - static_cast<size_t>(decimals));
  std::string fraction = digits.substr(whole.size());
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  return (value < 0 ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
}

TEST(Int128TextTest, AgreesWithTheDigitByDigitForm) {
  // Values of every length: random bits shifted right by a random amount.
  std::mt19937_64 random(20260114);
  for (int i = 0; i < 100000; ++i) {
    Uint128 bits = (static_cast<Uint128>(random()) << 64) | random();
    Int128 value = static_cast<Int128>(bits) >> (random() % 127);
    int decimals = static_cast<int>(random() % 40);
    ASSERT_EQ(Int128Text(value, -decimals, '.'), ReferenceInt128Text(value, decimals))
        << "decimals " << decimals;
  }
}

}  // namespace
