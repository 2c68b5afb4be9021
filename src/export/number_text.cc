#include "export/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/decimal_digits.h"

namespace {

constexpr uint64_t kPowersOfTen[] = {1,
                                     10,
                                     100,
                                     1000,
                                     10000,
                                     100000,
                                     1000000,
                                     10000000,
                                     100000000,
                                     1000000000,
                                     10000000000,
                                     100000000000,
                                     1000000000000,
                                     10000000000000,
                                     100000000000000,
                                     1000000000000000,
                                     10000000000000000,
                                     100000000000000000,
                                     1000000000000000000,
                                     10000000000000000000u};
constexpr int kLargestPowerOfTen = 19;

// The 15 digits a float is shown with, as an integer from 10^14 to below
// 10^15, before its trailing zeros are dropped.
constexpr uint64_t kLeastShown = 100000000000000;  // 10^14
constexpr uint64_t kBeyondShown = 10 * kLeastShown;
// The digits of the 18-digit expansion below the 15 shown.
constexpr uint64_t kCutOff = 1000;

// Copies `count` (at most 15) digits as 16 bytes, the rest scratch.
char* CopyDigits(const char* digits, int count, char* out) {
  std::memcpy(out, digits, 16);
  return out + count;
}

char* WriteText(const char* text, size_t size, char* out) {
  std::memcpy(out, text, size);
  return out + size;
}

// Writes the digits d1d2...dn (`count` of them, without trailing zeros)
// times 10 to the power `exponent - count` as 0.d1d2...dn times 10 to the
// power `exponent`, in fixed notation: "0," and zeros before the digits when
// the exponent is 0 or less, otherwise the whole part (filled up with zeros)
// and any decimals.
char* WriteFixed(const char* digits, int count, int exponent, char decimal_separator, char* out) {
  if (exponent <= 0) {
    *out++ = '0';
    *out++ = decimal_separator;
    out = std::fill_n(out, -exponent, '0');
    return std::copy_n(digits, count, out);
  }
  if (count <= exponent) {
    out = std::copy_n(digits, count, out);
    return std::fill_n(out, exponent - count, '0');
  }
  out = std::copy_n(digits, exponent, out);
  *out++ = decimal_separator;
  return std::copy_n(digits + exponent, count - exponent, out);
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

// The magnitude of a negative int64_t, INT64_MIN included.
uint64_t Magnitude(int64_t value) {
  return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

}  // namespace

// The digits come from the 18-digit expansion as one integer: its last three
// digits decide the rounding to 15, halves up, as the rounding of the digits
// one by one would; only a carry out of the 15 digits moves the exponent.
char* WriteFloatText(double value, char decimal_separator, char* out) {
  // NaN and the infinities, told apart only once the exponent says one.
  if (!std::isfinite(value)) {
    if (std::isnan(value)) return WriteText("NAN", 3, out);
    return value < 0 ? WriteText("-INF", 4, out) : WriteText("INF", 3, out);
  }
  // Negative zero shows no sign.
  if (value == 0) return WriteText("0", 1, out);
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
  const uint64_t high = digits / kPowersOfTen[8];
  const uint64_t high_word = EightDigitWord(high) >> 8;
  const uint64_t low_word = EightDigitWord(digits - high * kPowersOfTen[8]);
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

void AppendFloatText(double value, char decimal_separator, std::string* out) {
  char text[kFloatTextRoom];
  out->append(text, static_cast<size_t>(WriteFloatText(value, decimal_separator, text) - text));
}

size_t ScaledTextRoom(int scale) {
  // A sign, 20 digits, the separator, the decimals, and scratch for digits
  // written eight at a time.
  return 29 + static_cast<size_t>(-static_cast<int64_t>(scale));
}

// The whole part, and then the decimals without their trailing zeros.
char* WriteScaledText(int64_t count, int scale, char decimal_separator, char* out) {
  if (count == 0) return WriteText("0", 1, out);
  if (count < 0) *out++ = '-';
  const uint64_t magnitude = Magnitude(count);
  const int decimals = -scale;
  // Beyond 10^19 every int64_t is all decimals.
  const bool all_decimals = decimals > kLargestPowerOfTen;
  const uint64_t whole = all_decimals ? 0 : magnitude / kPowersOfTen[decimals];
  uint64_t fraction = all_decimals ? magnitude : magnitude % kPowersOfTen[decimals];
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

void AppendScaledText(int64_t count, int scale, char decimal_separator, std::string* out) {
  const size_t start = out->size();
  out->resize(start + ScaledTextRoom(scale));
  char* end = WriteScaledText(count, scale, decimal_separator, &(*out)[start]);
  out->resize(static_cast<size_t>(end - out->data()));
}

void AppendIntegerText(int64_t value, std::string* out) {
  char text[kIntegerTextRoom];
  out->append(text, static_cast<size_t>(WriteIntegerText(value, text) - text));
}

size_t Int128TextRoom(int scale) {
  // A sign, "0" and the separator, 39 digits, and the zeros the scale adds
  // before or after them.
  return 42 + static_cast<size_t>(std::abs(static_cast<int64_t>(scale)));
}

char* WriteInt128Text(const char* little_endian, int scale, char decimal_separator, char* out) {
  uint64_t low;
  uint64_t high;
  std::memcpy(&low, little_endian, sizeof low);
  std::memcpy(&high, little_endian + sizeof low, sizeof high);
  if (high >> 63) {
    // The two's complement negated as unsigned, so the smallest value has
    // its magnitude too.
    *out++ = '-';
    low = 0 - low;
    high = ~high + (low == 0 ? 1 : 0);
  }
  char digits[45];
  int count = MagnitudeDigits(high, low, digits);
  if (count == 1 && digits[0] == '0') return WriteText("0", 1, out);
  const int exponent = count + scale;
  while (digits[count - 1] == '0') --count;
  return WriteFixed(digits, count, exponent, decimal_separator, out);
}

void AppendInt128Text(const char* little_endian, int scale, char decimal_separator,
                      std::string* out) {
  const size_t start = out->size();
  out->resize(start + Int128TextRoom(scale));
  char* end = WriteInt128Text(little_endian, scale, decimal_separator, &(*out)[start]);
  out->resize(static_cast<size_t>(end - out->data()));
}
