#include "export/exact_number_text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

std::string DoubleText(double value, char separator = '.') {
  std::string out = "x";
  AppendShortestDoubleText(value, separator, &out);
  return out.substr(1);
}

std::string FloatText(float value, char separator = '.') {
  std::string out = "x";
  AppendShortestFloatText(value, separator, &out);
  return out.substr(1);
}

TEST(ExactNumberTextTest, Doubles) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double value;
    char separator;
    const char* text;
  };
  const Case cases[] = {
      {DBL_MAX, '.', "1.7976931348623157e+308"},
      {-DBL_MAX, '.', "-1.7976931348623157e+308"},
      {DBL_MIN, '.', "2.2250738585072014e-308"},
      {std::numeric_limits<double>::denorm_min(), '.', "5e-324"},
      {0.0, '.', "0"},
      {-0.0, '.', "-0"},
      {0.1, '.', "0.1"},
      {0.30000000000000004, '.', "0.30000000000000004"},
      {1.0 / 3, '.', "0.3333333333333333"},
      {static_cast<double>(0.1f), '.', "0.10000000149011612"},
      {100, '.', "100"},
      {1e15, '.', "1e+15"},
      {123456789012345.6, '.', "123456789012345.6"},
      {1e300, '.', "1e+300"},
      {0.0001, '.', "1e-04"},
      {0.00012345, '.', "0.00012345"},
      {2.5, ',', "2,5"},
      {-1.5e-7, ',', "-1,5e-07"},
      {DBL_MAX, ',', "1,7976931348623157e+308"},
      {std::nan(""), '.', "NaN"},
      {-std::nan(""), '.', "NaN"},
      {inf, '.', "Infinity"},
      {-inf, '.', "-Infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(DoubleText(c.value, c.separator), c.text);
  }
}

// A FLOAT is written as a float: its own shortest digits, not those of the
// double it widens to.
TEST(ExactNumberTextTest, Floats) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.1f, "0.1"},
      {-0.0f, "-0"},
      {FLT_MAX, "3.4028235e+38"},
      {FLT_MIN, "1.1754944e-38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {16777216.0f, "16777216"},
      {3.14159f, "3.14159"},
      {-2.5f, "-2.5"},
      {std::numeric_limits<float>::infinity(), "Infinity"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FloatText(c.value), c.text);
  }
  EXPECT_EQ(FloatText(0.5f, ','), "0,5");
}

// The number a text reads back as, by a correctly rounding reader (the C
// library's strtod is not one on every system the tests run on).
template <typename Number>
Number ReadBack(const std::string& text) {
  Number value = 0;
  const std::from_chars_result result =
      std::from_chars(text.data(), text.data() + text.size(), value);
  EXPECT_EQ(result.ptr, text.data() + text.size()) << text;
  return value;
}

// The shortest scientific text with which `value` reads back, found by
// trying each count of digits: the slow reference.
template <typename Number>
std::string ShortestScientific(Number value) {
  for (int digits = 1;; ++digits) {
    char text[64];
    const std::to_chars_result result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits - 1);
    const std::string written(text, result.ptr);
    if (ReadBack<Number>(written) == value) return written;
  }
}

// The significant digits of a text: its digits before any exponent, without
// the zeros that lead or, in plain notation, trail.
int SignificantDigits(const std::string& text) {
  const std::string mantissa = text.substr(0, text.find('e'));
  std::string digits;
  for (char c : mantissa) {
    if (c >= '0' && c <= '9') digits += c;
  }
  digits.erase(0, digits.find_first_not_of('0'));
  if (text.find('e') == std::string::npos && mantissa.find('.') == std::string::npos) {
    digits.erase(digits.find_last_not_of('0') + 1);
  }
  return static_cast<int>(digits.size());
}

// Whether `text` is as short as it can be: it has the fewest digits that
// read back, or, as a whole number in plain notation, no more bytes than
// the shortest scientific text.
template <typename Number>
bool Shortest(const std::string& text, Number value) {
  if (value == 0) return text == "0" || text == "-0";
  const std::string reference = ShortestScientific(value);
  if (SignificantDigits(text) == SignificantDigits(reference)) return true;
  return text.find_first_of(".e") == std::string::npos && text.size() <= reference.size();
}

// Every value of many, drawn over all bit patterns (subnormals included),
// reads back bit for bit, and with no more digits than the fewest that do.
TEST(ExactNumberTextTest, RandomValuesReadBackWithTheFewestDigits) {
  std::mt19937_64 random(26);
  for (int i = 0; i < 20000; ++i) {
    uint64_t bits = random();
    // Every fourth one small: subnormals and values near them.
    if (i % 4 == 0) bits &= 0x801FFFFFFFFFFFFF;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = DoubleText(value);
    SCOPED_TRACE(text);
    const double back = ReadBack<double>(text);
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0);
    ASSERT_TRUE(Shortest(text, value));
  }
  for (int i = 0; i < 20000; ++i) {
    uint32_t bits = static_cast<uint32_t>(random());
    if (i % 4 == 0) bits &= 0x80FFFFFF;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    const std::string text = FloatText(value);
    SCOPED_TRACE(text);
    const float back = ReadBack<float>(text);
    ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0);
    ASSERT_TRUE(Shortest(text, value));
  }
}

}  // namespace
