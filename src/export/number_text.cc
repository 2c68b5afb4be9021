#include "export/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "base/decimal_digits.h"

namespace {

// Writes the digits 0.d1d2...dn times 10 to the power `exponent` in fixed
// notation: "0," and zeros before the digits when the exponent is 0 or less,
// otherwise the whole part (filled up with zeros) and any decimals. The text
// is written into the string's new room at once.
void AppendFixed(const char* digits, int count, int exponent, char decimal_separator,
                 std::string* out) {
  const size_t length = exponent <= 0       ? static_cast<size_t>(2 - exponent + count)
                        : count <= exponent ? static_cast<size_t>(exponent)
                                            : static_cast<size_t>(count + 1);
  const size_t start = out->size();
  out->resize(start + length);
  char* end = &(*out)[start];
  if (exponent <= 0) {
    *end++ = '0';
    *end++ = decimal_separator;
    end = std::fill_n(end, -exponent, '0');
    std::copy_n(digits, count, end);
  } else if (count <= exponent) {
    end = std::copy_n(digits, count, end);
    std::fill_n(end, exponent - count, '0');
  } else {
    end = std::copy_n(digits, exponent, end);
    *end++ = decimal_separator;
    std::copy_n(digits + exponent, count - exponent, end);
  }
}

// The decimal digits of a 128-bit magnitude, given as its halves, without
// leading zeros ("0" for zero); returns their number. `digits` has room
// for 45.
int MagnitudeDigits(uint64_t high, uint64_t low, char* digits) {
  constexpr uint32_t kChunk = 1000000000;  // nine digits at a time
  constexpr int kChunkDigits = 9;
  // 32-bit limbs, most significant first, so each step divides in 64 bits.
  uint32_t limbs[4] = {static_cast<uint32_t>(high >> 32), static_cast<uint32_t>(high),
                       static_cast<uint32_t>(low >> 32), static_cast<uint32_t>(low)};
  char reversed[45];
  int count = 0;
  bool more = true;
  while (more) {
    uint64_t remainder = 0;
    more = false;
    for (uint32_t& limb : limbs) {
      const uint64_t current = (remainder << 32) | limb;
      limb = static_cast<uint32_t>(current / kChunk);
      remainder = current % kChunk;
      more = more || limb != 0;
    }
    for (int i = 0; i < kChunkDigits; ++i) {
      reversed[count++] = static_cast<char>('0' + remainder % 10);
      remainder /= 10;
    }
  }
  while (count > 1 && reversed[count - 1] == '0') --count;
  std::reverse_copy(reversed, reversed + count, digits);
  return count;
}

}  // namespace

void AppendFloatText(double value, char decimal_separator, std::string* out) {
  if (std::isnan(value)) {
    out->append("NAN");
    return;
  }
  if (std::signbit(value)) out->push_back('-');
  if (std::isinf(value)) {
    out->append("INF");
    return;
  }
  if (value == 0) {
    // Negative zero shows no sign.
    if (std::signbit(value)) out->pop_back();
    out->push_back('0');
    return;
  }
  char digits[kExpansionDigits];
  int exponent = ExpandDigits(std::fabs(value), digits);
  int count = RoundDigits(digits, kFloatDigits, &exponent);
  if (exponent > kFloatDigits || exponent < -3) {
    out->push_back(digits[0]);
    if (count > 1) {
      out->push_back(decimal_separator);
      out->append(digits + 1, static_cast<size_t>(count - 1));
    }
    out->push_back('E');
    char text[8];
    std::to_chars_result result = std::to_chars(text, text + sizeof text, exponent - 1);
    out->append(text, result.ptr);
    return;
  }
  AppendFixed(digits, count, exponent, decimal_separator, out);
}

void AppendScaledText(int64_t count, int scale, char decimal_separator, std::string* out) {
  if (count == 0) {
    out->push_back('0');
    return;
  }
  // Negated as unsigned, so INT64_MIN has its magnitude too.
  uint64_t magnitude = static_cast<uint64_t>(count);
  if (count < 0) {
    out->push_back('-');
    magnitude = 0 - magnitude;
  }
  char text[24];
  char* const end = text + sizeof text;
  const char* digits = WriteDigitsBefore(end, magnitude);
  int digit_count = static_cast<int>(end - digits);
  const int exponent = digit_count + scale;
  while (digits[digit_count - 1] == '0') --digit_count;
  AppendFixed(digits, digit_count, exponent, decimal_separator, out);
}

void AppendIntegerText(int64_t value, std::string* out) {
  char text[24];
  char* const end = text + sizeof text;
  // Negated as unsigned, so INT64_MIN has its magnitude too.
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  char* begin = WriteDigitsBefore(end, magnitude);
  if (value < 0) *--begin = '-';
  out->append(begin, static_cast<size_t>(end - begin));
}

void AppendInt128Text(const char* little_endian, int scale, char decimal_separator,
                      std::string* out) {
  uint64_t low;
  uint64_t high;
  std::memcpy(&low, little_endian, sizeof low);
  std::memcpy(&high, little_endian + sizeof low, sizeof high);
  if (high >> 63) {
    // The two's complement negated as unsigned, so the smallest value has
    // its magnitude too.
    out->push_back('-');
    low = 0 - low;
    high = ~high + (low == 0 ? 1 : 0);
  }
  char digits[45];
  int count = MagnitudeDigits(high, low, digits);
  if (count == 1 && digits[0] == '0') {
    out->push_back('0');
    return;
  }
  const int exponent = count + scale;
  while (digits[count - 1] == '0') --count;
  AppendFixed(digits, count, exponent, decimal_separator, out);
}
