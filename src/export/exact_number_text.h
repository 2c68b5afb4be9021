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
// Each has a Write function, which writes the text at a pointer with room
// for kShortestTextRoom bytes and returns its end, and an Append function,
// which appends the same text to a string. They allocate nothing beyond the
// string's growth and can't fail; none depends on the process's locale.
#ifndef QELT_EXPORT_EXACT_NUMBER_TEXT_H_
#define QELT_EXPORT_EXACT_NUMBER_TEXT_H_

#include <cstddef>
#include <string>

// The longest text, "-2.2250738585072014e-308", has 24 bytes.
constexpr size_t kShortestTextRoom = 32;
char* WriteShortestDoubleText(double value, char decimal_separator, char* out);
char* WriteShortestFloatText(float value, char decimal_separator, char* out);
void AppendShortestDoubleText(double value, char decimal_separator, std::string* out);
void AppendShortestFloatText(float value, char decimal_separator, std::string* out);

#endif  // QELT_EXPORT_EXACT_NUMBER_TEXT_H_
