// The text of a FLOAT or DOUBLE PRECISION value that reads back as the very
// same value, for Numbers=Exact.
//
// The digits are the fewest that a correct reader (PostgreSQL's float4 and
// float8, Python's float and Decimal, strtod) takes back to the same value:
// std::to_chars' shortest form, in plain notation or with an exponent
// ("1e+300", "5e-324", "1.7976931348623157e+308"), whichever is shorter.
// A FLOAT is written as a float ("0.1", not the "0.10000000149011612" of its
// value widened to a double). Negative zero keeps its sign ("-0"); the
// values that are no numbers are "NaN", "Infinity" and "-Infinity", as
// those readers spell them. The decimal separator is the caller's.
//
// The exact texts of integers and scaled decimals are number_text.h's,
// which are exact for every scale already.
//
// Both append to the caller's string, allocate nothing beyond its growth,
// and can't fail; neither depends on the process's locale.
#ifndef QELT_EXPORT_EXACT_NUMBER_TEXT_H_
#define QELT_EXPORT_EXACT_NUMBER_TEXT_H_

#include <string>

void AppendShortestDoubleText(double value, char decimal_separator, std::string* out);
void AppendShortestFloatText(float value, char decimal_separator, std::string* out);

#endif  // QELT_EXPORT_EXACT_NUMBER_TEXT_H_
