// The decimal digits of a double, and rounding a double to a number of
// decimals, as the result file's float form and the fetch of scaled values
// both need them.
//
// ExpandDigits() gives the correctly rounded 18-digit expansion that every
// float form starts from, ExpandInteger() the same as one integer;
// RoundDigits() rounds such digits to fewer, halves away from zero;
// RoundToDecimals() rounds a value as its fixed-notation text would show it;
// DecimalToDouble() takes an exact decimal to the nearest double.
// WriteDigits() and WriteTwoDigits() write an integer's digits for every
// number form; they are inline, as each value of a row takes them. None of
// them can fail or depends on the process's locale.
#ifndef QELT_BASE_DECIMAL_DIGITS_H_
#define QELT_BASE_DECIMAL_DIGITS_H_

#include <cstdint>
#include <cstring>

// Significant digits of the expansion every float form starts from.
constexpr int kExpansionDigits = 18;
// Significant digits a float is shown and rounded with.
constexpr int kFloatDigits = 15;

// The digits 00 to 99, two bytes each.
extern const char kDigitPairs[201];

// Writes the two digits of `value` (below 100) and returns their end.
inline char* WriteTwoDigits(char* out, unsigned value) {
  std::memcpy(out, kDigitPairs + 2 * value, 2);
  return out + 2;
}

// The number of decimal digits of `value`, 1 for 0: the bit length times
// log10(2) is the count or one more than it.
inline int DigitCount(uint64_t value) {
  static constexpr uint64_t kPowers[] = {1,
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
  const int bits = 64 - __builtin_clzll(value | 1);
  const int estimate = (bits * 1233) >> 12;  // 1233 / 4096 is just above log10(2)
  return estimate + 1 - ((value | 1) < kPowers[estimate] ? 1 : 0);
}

namespace digits_internal {

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "digits are put together in a word, the first in its lowest byte");

constexpr uint64_t kEightDigits = 100000000;
constexpr uint64_t kSixteenDigits = kEightDigits * kEightDigits;

inline uint64_t Pair(uint64_t value) {
  uint16_t digits;
  std::memcpy(&digits, kDigitPairs + 2 * value, sizeof digits);
  return digits;
}

}  // namespace digits_internal

// The eight digits of `value` (below 10^8), zeros first where it has fewer,
// as the bytes of one word, the first digit in its lowest byte. value / 10^6
// is taken in 48-bit fixed point, which holds the exact digits for every
// such value; each further pair is the fraction times 100.
inline uint64_t EightDigitWord(uint64_t value) {
  using digits_internal::Pair;
  constexpr int kPoint = 48;
  constexpr uint64_t kFraction = (uint64_t{1} << kPoint) - 1;
  constexpr uint64_t kReciprocal = ((uint64_t{1} << kPoint) + 999999) / 1000000;
  const uint64_t fixed0 = value * kReciprocal;
  const uint64_t fixed1 = (fixed0 & kFraction) * 100;
  const uint64_t fixed2 = (fixed1 & kFraction) * 100;
  const uint64_t fixed3 = (fixed2 & kFraction) * 100;
  return Pair(fixed0 >> kPoint) | Pair(fixed1 >> kPoint) << 16 | Pair(fixed2 >> kPoint) << 32 |
         Pair(fixed3 >> kPoint) << 48;
}

namespace digits_internal {

// Writes the last `count` (1 to 8) digits of `value` (below 10^8) at `out`
// as one store of 4 or 8 bytes: zero bytes follow them.
inline void PutLastDigits(char* out, uint64_t value, int count) {
  if (count <= 4) {
    const auto small = static_cast<uint32_t>(value);
    const uint32_t high = small / 100;
    const auto word =
        static_cast<uint32_t>((Pair(high) | Pair(small - high * 100) << 16) >> (8 * (4 - count)));
    std::memcpy(out, &word, sizeof word);
    return;
  }
  const uint64_t word = EightDigitWord(value) >> (8 * (8 - count));
  std::memcpy(out, &word, sizeof word);
}

}  // namespace digits_internal

// Writes the `count` (1 to 20) decimal digits of `value`, which is below
// 10^count, at `out`, zeros before them where it has fewer, and returns their
// end. Eight digits
// go at a time as one word, so the call may write up to 7 bytes past the
// end: `out` has room for at least 8 bytes.
inline __attribute__((always_inline)) char* WriteDigits(char* out, uint64_t value, int count) {
  using digits_internal::kEightDigits;
  using digits_internal::kSixteenDigits;
  using digits_internal::PutLastDigits;
  char* const end = out + count;
  if (count <= 8) {
    PutLastDigits(out, value, count);
  } else if (count <= 16) {
    const uint64_t high = value / kEightDigits;
    PutLastDigits(out, high, count - 8);
    PutLastDigits(end - 8, value - high * kEightDigits, 8);
  } else {
    PutLastDigits(out, value / kSixteenDigits, count - 16);
    const uint64_t low = value % kSixteenDigits;
    PutLastDigits(end - 16, low / kEightDigits, 8);
    PutLastDigits(end - 8, low % kEightDigits, 8);
  }
  return end;
}

// Writes the correctly rounded 18-digit expansion of `magnitude` (finite,
// above 0) into `digits` and returns the exponent E for which the value is
// 0.d1d2... times 10 to the power E.
int ExpandDigits(double magnitude, char* digits);

// The same expansion as an integer of 18 digits, from 10^17 to below 10^18:
// the value is that integer times 10 to the power E - 18.
int ExpandInteger(double magnitude, uint64_t* digits);

// Keeps the first `keep` of the 18 digits, adding one to them when the digit
// after them is 5 or more; a carry out of the first digit leaves the single
// digit 1 and raises *exponent. Returns how many digits are left once the
// trailing zeros are dropped, 0 when the value rounded to nothing.
int RoundDigits(char* digits, int keep, int* exponent);

// `value` as it reads back from its fixed-notation text with `decimals`
// (0 or more) decimals and at most 15 significant digits, halves rounded away
// from zero. NaN and the infinities come back unchanged; a value that
// rounds to nothing comes back as 0.
double RoundToDecimals(double value, int decimals);

// The double nearest to `unscaled` divided by 10 to the power `decimals`
// (0 or more), rounded once: 893190873593827400 with 6 decimals gives
// 893190873593.82739..., not the 893190873593.82751... that converting the
// integer first and then dividing gives. A quotient below the smallest
// double gives 0.
double DecimalToDouble(int64_t unscaled, int decimals);

#endif  // QELT_BASE_DECIMAL_DIGITS_H_
