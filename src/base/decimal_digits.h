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

// 10^0 to 10^19, every power of ten a uint64_t holds.
inline constexpr uint64_t kPowersOfTen64[] = {1,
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
constexpr int kLargestPowerOfTen64 = 19;

// The number of decimal digits of `value`, 1 for 0: the bit length times
// log10(2) is the count or one more than it.
inline int DigitCount(uint64_t value) {
  const int bits = 64 - __builtin_clzll(value | 1);
  const int estimate = (bits * 1233) >> 12;  // 1233 / 4096 is just above log10(2)
  return estimate + 1 - ((value | 1) < kPowersOfTen64[estimate] ? 1 : 0);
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

namespace digits_internal {

// GCC's and Clang's 128-bit integer, which every target of ours has.
__extension__ typedef unsigned __int128 Uint128;

constexpr int kLargestExactPowerIn128Bits = 22;

struct PowersOfTen {
  Uint128 value[kLargestExactPowerIn128Bits + 1];
  constexpr PowersOfTen() : value() {
    value[0] = 1;
    for (int k = 1; k <= kLargestExactPowerIn128Bits; ++k) value[k] = value[k - 1] * 10;
  }
};
inline constexpr PowersOfTen kPowersOfTen;

// The binary exponents B (a value being its 53-bit mantissa times 2^B) for
// which the integer arithmetic below takes the value: from 2^-17 (about
// 7.6e-6) to below 2^60 (about 1.15e18).
constexpr int kLeastBinaryExponent = -69;
constexpr int kMostBinaryExponent = 7;

// floor(log10(2^e)), as 78913 / 2^18 is close to log10(2).
constexpr int FloorLog10OfPowerOfTwo(int e) { return (e * 78913) >> 18; }

// For each binary exponent B: the decimal exponent D of the values
// 2^52 * 2^B, floor(log10), and the least mantissa whose value reaches
// 10^(D+1), which lies in the same binade. The values of a binade have the
// decimal exponent D below that mantissa and D + 1 from it on.
struct DecimalExponents {
  int exponent[kMostBinaryExponent - kLeastBinaryExponent + 1];
  uint64_t next_from[kMostBinaryExponent - kLeastBinaryExponent + 1];
  constexpr DecimalExponents() : exponent(), next_from() {
    for (int b = kLeastBinaryExponent; b <= kMostBinaryExponent; ++b) {
      const int d = FloorLog10OfPowerOfTwo(b + 52);
      const int p = d + 1;  // the mantissa m reaches 10^p where m * 2^b >= 10^p
      Uint128 threshold = 0;
      if (b >= 0) {
        const Uint128 power = kPowersOfTen.value[p];
        const Uint128 unit = Uint128{1} << b;
        threshold = (power + unit - 1) / unit;
      } else if (p >= 0) {
        threshold = kPowersOfTen.value[p] << -b;
      } else {
        const Uint128 power = kPowersOfTen.value[-p];
        threshold = ((Uint128{1} << -b) + power - 1) / power;
      }
      exponent[b - kLeastBinaryExponent] = d;
      next_from[b - kLeastBinaryExponent] = static_cast<uint64_t>(threshold);
    }
  }
};
inline constexpr DecimalExponents kDecimalExponents;

// The expansion in integer arithmetic, for magnitudes from about 1e-5 to
// about 1e17 (where most data lies): the mantissa times a power of ten is
// exact in 128 bits, and the binary exponent only shifts it, so the 18 digits
// and the bits below them come out exactly, with no text to parse. Returns
// false, writing nothing, outside that range.
inline bool ExpandExactly(double magnitude, uint64_t* digits, int* exponent) {
  uint64_t bits;
  std::memcpy(&bits, &magnitude, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);
  if (biased == 0) return false;  // subnormal
  const uint64_t mantissa = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int binary_exponent = biased - 1075;  // magnitude = mantissa * 2^binary_exponent
  if (binary_exponent < kLeastBinaryExponent || binary_exponent > kMostBinaryExponent) {
    return false;
  }
  const int row = binary_exponent - kLeastBinaryExponent;
  int decimal_exponent =
      kDecimalExponents.exponent[row] + (mantissa >= kDecimalExponents.next_from[row] ? 1 : 0);
  // The 18 digits: the value times 10^k lies from 10^17 to below 10^18.
  const int k = kExpansionDigits - 1 - decimal_exponent;
  if (k < 0 || k > kLargestExactPowerIn128Bits) return false;
  const Uint128 scaled = mantissa * kPowersOfTen.value[k];
  uint64_t whole;
  bool round_up = false;
  if (binary_exponent >= 0) {
    whole = static_cast<uint64_t>(scaled << binary_exponent);
  } else {
    const int shift = -binary_exponent;  // from 1 to 69
    whole = static_cast<uint64_t>(scaled >> shift);
    // The bits shifted out, at the top of 128: a half is the top bit alone.
    // Halves go to even, as the correctly rounded text has them, so an odd
    // whole rounds up from a half on, an even one from above it; the low
    // bits are zeros, so adding 1 can't overflow.
    const Uint128 below = scaled << (128 - shift);
    constexpr Uint128 kHalf = Uint128{1} << 127;
    round_up = below + (whole & 1) > kHalf;
  }
  constexpr uint64_t kLow = 100000000000000000;  // 10^17
  whole += round_up ? 1 : 0;
  if (whole == 10 * kLow) {
    whole = kLow;
    ++decimal_exponent;
  }
  *digits = whole;
  *exponent = decimal_exponent + 1;
  return true;
}

// The expansion of any other magnitude, through the C++ library's text.
int ExpandByText(double magnitude, uint64_t* digits);

}  // namespace digits_internal

// The same expansion as an integer of 18 digits, from 10^17 to below 10^18:
// the value is that integer times 10 to the power E - 18. Inline: every
// float value of a row takes it.
inline int ExpandInteger(double magnitude, uint64_t* digits) {
  int exponent = 0;
  if (digits_internal::ExpandExactly(magnitude, digits, &exponent)) return exponent;
  return digits_internal::ExpandByText(magnitude, digits);
}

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
