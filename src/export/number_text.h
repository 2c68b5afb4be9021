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

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/decimal_digits.h"

// The general form of a float: 15 significant digits without trailing zeros,
// scientific ("1E15", "1.5E-5") when the decimal exponent is above 15 or
// below -3; "NAN", "INF" and "-INF" for the values that are no numbers;
// "0" for zero of either sign.
constexpr size_t kFloatTextRoom = 32;  // "-1.23456789012346E-308" and scratch
char* WriteFloatText(double value, char decimal_separator, char* out);
void AppendFloatText(double value, char decimal_separator, std::string* out);

// The exact form of `count` times 10 to the power `scale` (0 or below): up
// to minus-`scale` decimals, never trailing zeros, never scientific ("12.5",
// "3", "-0.05"). Every int64_t, INT64_MIN included, has its text. The value
// alone decides the text, whatever the scale: 1250 with scale -2 and 125000
// with scale -4 both give "12.5".
size_t ScaledTextRoom(int scale);
char* WriteScaledText(int64_t count, int scale, char decimal_separator, char* out);
void AppendScaledText(int64_t count, int scale, char decimal_separator, std::string* out);

// Decimal digits, "-" before a negative number, no separators.
constexpr size_t kIntegerTextRoom = 20;  // "-9223372036854775808"
// Inline: a row's values take it at every integer.
inline char* WriteIntegerText(int64_t value, char* out) {
  if (value < 0) *out++ = '-';
  const uint64_t magnitude =
      value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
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
