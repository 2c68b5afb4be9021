// The decimal digits of a double, and rounding a double to a number of
// decimals, as the result file's float form and the fetch of scaled values
// both need them.
//
// ExpandDigits() gives the correctly rounded 18-digit expansion that every
// float form starts from; RoundDigits() rounds such digits to fewer, halves
// away from zero; RoundToDecimals() rounds a value as its fixed-notation text
// would show it; DecimalToDouble() takes an exact decimal to the nearest
// double. None of them can fail or depends on the process's locale.
#ifndef QELT_BASE_DECIMAL_DIGITS_H_
#define QELT_BASE_DECIMAL_DIGITS_H_

#include <cstdint>

// Significant digits of the expansion every float form starts from.
constexpr int kExpansionDigits = 18;
// Significant digits a float is shown and rounded with.
constexpr int kFloatDigits = 15;

// Writes the decimal digits of `value` so that they end just before `end`,
// two at a time, and returns where they begin ("0" for zero). Room for 20
// digits before `end` is enough for any value.
char* WriteDigitsBefore(char* end, uint64_t value);

// Writes the correctly rounded 18-digit expansion of `magnitude` (finite,
// above 0) into `digits` and returns the exponent E for which the value is
// 0.d1d2... times 10 to the power E.
int ExpandDigits(double magnitude, char* digits);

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
