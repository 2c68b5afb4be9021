#include "base/decimal_digits.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace {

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
constexpr PowersOfTen kPowersOfTen;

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
constexpr DecimalExponents kDecimalExponents;

// The expansion in integer arithmetic, for magnitudes from about 1e-5 to
// about 1e17 (where most data lies): the mantissa times a power of ten is
// exact in 128 bits, and the binary exponent only shifts it, so the 18 digits
// and the bits below them come out exactly, with no text to parse. Returns
// false, writing nothing, outside that range.
bool ExpandExactly(double magnitude, uint64_t* digits, int* exponent) {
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

}  // namespace

const char kDigitPairs[201] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

int ExpandInteger(double magnitude, uint64_t* digits) {
  int exponent = 0;
  if (ExpandExactly(magnitude, digits, &exponent)) return exponent;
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
