// The text forms of numbers in the result file.
//
// Each form has a Write function, which writes the text at a pointer with
// room for the form's most bytes (kFloatTextRoom, ScaledTextRoom(), ...) and
// returns the text's end, so that a row's values go into room reserved once
// for the row; it may leave scratch bytes past that end, within the room.
// And each has an Append function, which appends the same text to a string.
// None of them depends on the process's locale: the decimal separator is the
// caller's. None of them can fail.
#ifndef QELT_EXPORT_NUMBER_TEXT_H_
#define QELT_EXPORT_NUMBER_TEXT_H_

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/decimal_digits.h"

// The magnitude of a negative int64_t, INT64_MIN included.
inline uint64_t Magnitude(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

// The general form of a float: 15 significant digits without trailing zeros,
// scientific ("1E15", "1.5E-5") when the decimal exponent is above 15 or
// below -3; "NAN", "INF" and "-INF" for the values that are no numbers;
// "0" for zero of either sign.
constexpr size_t kFloatTextRoom = 32;  // "-1.23456789012346E-308" and scratch

namespace number_text_internal {

// The 15 digits a float is shown with, as an integer from 10^14 to below
// 10^15, before its trailing zeros are dropped.
constexpr uint64_t kLeastShown = 100000000000000;  // 10^14
constexpr uint64_t kBeyondShown = 10 * kLeastShown;
// The digits of the 18-digit expansion below the 15 shown.
constexpr uint64_t kCutOff = 1000;

// Copies `count` (at most 15) digits as 16 bytes, the rest scratch.
inline char* CopyDigits(const char* digits, int count, char* out) {
  std::memcpy(out, digits, 16);
  return out + count;
}

}  // namespace number_text_internal

// Writes `size` bytes at `out` and returns their end: the fixed texts of
// the writers here and of the row's other values.
inline char* WriteBytes(const char* text, size_t size, char* out) {
  std::memcpy(out, text, size);
  return out + size;
}

// Inline, as the integer's below: every float value of a row takes it.
// The digits come from the 18-digit expansion as one integer: its last three
// digits decide the rounding to 15, halves up, as the rounding of the digits
// one by one would; only a carry out of the 15 digits moves the exponent.
inline __attribute__((always_inline)) char* WriteFloatText(double value, char decimal_separator,
                                                           char* out) {
  using namespace number_text_internal;
  // NaN and the infinities, told apart only once the exponent says one.
  if (!std::isfinite(value)) {
    if (std::isnan(value)) return WriteBytes("NAN", 3, out);
    return value < 0 ? WriteBytes("-INF", 4, out) : WriteBytes("INF", 3, out);
  }
  // Negative zero shows no sign.
  if (value == 0) return WriteBytes("0", 1, out);
  if (value < 0) *out++ = '-';
  uint64_t expansion;
  int exponent = ExpandInteger(std::fabs(value), &expansion);
  uint64_t digits = expansion / kCutOff;
  if (expansion % kCutOff >= kCutOff / 2 && ++digits == kBeyondShown) {
    digits = kLeastShown;
    ++exponent;
  }
  // The 15 digits as text, seven and eight, with room to read 16 bytes from
  // any of them; the trailing zeros are the '0' bytes at the end of the
  // words, found as the zero bytes at their top once '0' is taken out.
  constexpr uint64_t kZeroBytes = 0x3030303030303030;
  const uint64_t high = digits / kPowersOfTen64[8];
  const uint64_t high_word = EightDigitWord(high) >> 8;
  const uint64_t low_word = EightDigitWord(digits - high * kPowersOfTen64[8]);
  char text[2 * kFloatDigits + 2];
  std::memcpy(text, &high_word, sizeof high_word);
  std::memcpy(text + 7, &low_word, sizeof low_word);
  const uint64_t low_rest = low_word ^ kZeroBytes;
  const int count = low_rest != 0 ? kFloatDigits - __builtin_clzll(low_rest) / 8
                                  : 8 - __builtin_clzll(high_word ^ (kZeroBytes >> 8)) / 8;
  if (exponent > kFloatDigits || exponent < -3) {
    // The first digit, the separator, the others, the exponent.
    *out++ = text[0];
    if (count > 1) {
      *out++ = decimal_separator;
      out = CopyDigits(text + 1, count - 1, out);
    }
    *out++ = 'E';
    int shown = exponent - 1;
    if (shown < 0) {
      *out++ = '-';
      shown = -shown;
    }
    const auto magnitude = static_cast<uint64_t>(shown);
    return WriteDigits(out, magnitude, DigitCount(magnitude));
  }
  if (exponent <= 0) {
    *out++ = '0';
    *out++ = decimal_separator;
    out = std::fill_n(out, -exponent, '0');
    return CopyDigits(text, count, out);
  }
  if (count <= exponent) {
    out = CopyDigits(text, count, out);
    return std::fill_n(out, exponent - count, '0');
  }
  out = CopyDigits(text, exponent, out);
  *out++ = decimal_separator;
  return CopyDigits(text + exponent, count - exponent, out);
}
void AppendFloatText(double value, char decimal_separator, std::string* out);

// The exact form of `count` times 10 to the power `scale` (0 or below): up
// to minus-`scale` decimals, never trailing zeros, never scientific ("12.5",
// "3", "-0.05"). Every int64_t, INT64_MIN included, has its text. The value
// alone decides the text, whatever the scale: 1250 with scale -2 and 125000
// with scale -4 both give "12.5".
size_t ScaledTextRoom(int scale);
// Inline, as the integer's below: the whole part, and then the decimals
// without their trailing zeros.
inline __attribute__((always_inline)) char* WriteScaledText(int64_t count, int scale,
                                                            char decimal_separator, char* out) {
  if (count == 0) {
    *out = '0';
    return out + 1;
  }
  if (count < 0) *out++ = '-';
  const uint64_t magnitude = Magnitude(count);
  const int decimals = -scale;
  // Beyond 10^19 every int64_t is all decimals.
  const bool all_decimals = decimals > kLargestPowerOfTen64;
  const uint64_t whole = all_decimals ? 0 : magnitude / kPowersOfTen64[decimals];
  uint64_t fraction = all_decimals ? magnitude : magnitude % kPowersOfTen64[decimals];
  out = WriteDigits(out, whole, DigitCount(whole));
  if (fraction == 0) return out;
  *out++ = decimal_separator;
  int shown = decimals;
  while (fraction % 10 == 0) {
    fraction /= 10;
    --shown;
  }
  return WriteDigits(out, fraction, shown);
}
void AppendScaledText(int64_t count, int scale, char decimal_separator, std::string* out);

// Decimal digits, "-" before a negative number, no separators.
constexpr size_t kIntegerTextRoom = 20;  // "-9223372036854775808"
// Inline: a row's values take it at every integer.
inline __attribute__((always_inline)) char* WriteIntegerText(int64_t value, char* out) {
  if (value < 0) *out++ = '-';
  const uint64_t magnitude = Magnitude(value);
  return WriteDigits(out, magnitude, DigitCount(magnitude));
}
void AppendIntegerText(int64_t value, std::string* out);

// The exact form of a 128-bit two's-complement integer, given as its 16
// little-endian bytes, times 10 to the power `scale`: every digit, "-"
// before a negative number, no trailing zeros among the decimals, never
// scientific. With scale 0 the integer's digits, like AppendIntegerText().
size_t Int128TextRoom(int scale);
char* WriteInt128Text(const char* little_endian, int scale, char decimal_separator, char* out);
void AppendInt128Text(const char* little_endian, int scale, char decimal_separator,
                      std::string* out);

#endif  // QELT_EXPORT_NUMBER_TEXT_H_
