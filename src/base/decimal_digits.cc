#include "base/decimal_digits.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

const char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

namespace digits_internal {

int ExpandByText(double magnitude, uint64_t* digits) {
  int exponent = 0;
  // "d.ddddddddddddddddde-XXX": 18 digits, the point, the exponent.
  char text[32];
  std::to_chars_result result = std::to_chars(text, text + sizeof text, magnitude,
                                              std::chars_format::scientific, kExpansionDigits - 1);
  uint64_t whole = static_cast<uint64_t>(text[0] - '0');
  for (int i = 1; i < kExpansionDigits; ++i)
    whole = whole * 10 + static_cast<uint64_t>(text[i + 1] - '0');
  *digits = whole;
  const char* exponent_text = text + kExpansionDigits + 2;  // past the 'e'
  if (*exponent_text == '+') ++exponent_text;
  std::from_chars(exponent_text, result.ptr, exponent);
  return exponent + 1;
}

}  // namespace digits_internal

int ExpandDigits(double magnitude, char* digits) {
  uint64_t whole;
  const int exponent = ExpandInteger(magnitude, &whole);
  WriteDigits(digits, whole, kExpansionDigits);
  return exponent;
}

int RoundDigits(char* digits, int keep, int* exponent) {
  if (keep < 0) return 0;
  int count = keep;
  if (digits[keep] >= '5') {
    int i = keep - 1;
    while (i >= 0 && digits[i] == '9') {
      digits[i] = '0';
      --i;
    }
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      count = 1;
      ++*exponent;
    }
  }
  while (count > 0 && digits[count - 1] == '0') --count;
  return count;
}

// The rounding starts from the same 18-digit expansion as the general form,
// so a value that the general form shows as ending in 5 at the rounding place
// rounds up: 0.125 to two decimals gives 0.13, and the binary error below
// the 18th digit never decides a half.
double RoundToDecimals(double value, int decimals) {
  if (!std::isfinite(value)) return value;
  if (value == 0) return 0.0;
  char digits[kExpansionDigits];
  int exponent = ExpandDigits(std::fabs(value), digits);
  // The decimals end after exponent + decimals digits; written that way so a
  // huge `decimals` can't overflow.
  int keep = decimals > kFloatDigits - exponent ? kFloatDigits : exponent + decimals;
  int count = RoundDigits(digits, keep, &exponent);
  if (count == 0) return 0.0;
  // Read back as "-d1d2...dnE(exponent-n)".
  char text[40];
  char* end = text;
  if (value < 0) *end++ = '-';
  for (int i = 0; i < count; ++i) *end++ = digits[i];
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, exponent - count).ptr;
  double rounded = 0;
  // Only a value next to the largest double can round past it; it stays.
  if (std::from_chars(text, end, rounded).ec != std::errc()) return value;
  return rounded;
}

double DecimalToDouble(int64_t unscaled, int decimals) {
  // Every power of ten up to 10^22 is a double exactly.
  static constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                            1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                            1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  constexpr int kLargestExactPower = 22;
  // Integers below 2^53 are doubles exactly too: then the one division is the
  // one rounding.
  constexpr int64_t kExactIntegerLimit = int64_t{1} << 53;
  if (decimals <= kLargestExactPower && unscaled > -kExactIntegerLimit &&
      unscaled < kExactIntegerLimit) {
    return static_cast<double>(unscaled) / kExactPowers[decimals];
  }
  // Otherwise the digits with the exponent, which from_chars reads to the
  // nearest double.
  constexpr int kIntegerRoom = 20;  // "-9223372036854775808"
  char text[kIntegerRoom + 16];
  char* end = std::to_chars(text, text + kIntegerRoom, unscaled).ptr;
  *end++ = 'e';
  end = std::to_chars(end, text + sizeof text, -decimals).ptr;
  double value = 0;
  std::from_chars(text, end, value);
  return value;
}
