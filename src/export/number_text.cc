#include "export/number_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/decimal_digits.h"

namespace {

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

}  // namespace

void AppendFloatText(double value, char decimal_separator, std::string* out) {
  char text[kFloatTextRoom];
  out->append(text, static_cast<size_t>(WriteFloatText(value, decimal_separator, text) - text));
}

size_t ScaledTextRoom(int scale) {
  // A sign, 20 digits, the separator, the decimals, and scratch for digits
  // written eight at a time.
  return 29 + static_cast<size_t>(-static_cast<int64_t>(scale));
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
  if (count == 1 && digits[0] == '0') return WriteBytes("0", 1, out);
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
