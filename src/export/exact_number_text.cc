/*
 * Writes the shortest text of a float or double that reads back as the same value. One template
 * serves both types, so a float is written in float precision. NaN and the infinities get fixed
 * words; every other value goes through std::to_chars. The Write functions fill the caller's room,
 * and the Append functions write into a stack buffer of kShortestTextRoom bytes and append what
 * was written.
 */
#include "export/exact_number_text.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

char* WriteWord(const char* word, char* out) {
  const size_t size = std::strlen(word);
  std::memcpy(out, word, size);
  return out + size;
}

template <typename Number>
char* WriteShortest(Number value, char decimal_separator, char* out) {
  if (std::isnan(value)) return WriteWord("NaN", out);
  if (std::isinf(value)) return WriteWord(value < 0 ? "-Infinity" : "Infinity", out);
  const std::to_chars_result result = std::to_chars(out, out + kShortestTextRoom, value);
  // std::to_chars always writes '.', whatever the locale, so each '.' in the written text becomes
  // the caller's separator.
  for (char* c = out; c != result.ptr; ++c) {
    if (*c == '.') *c = decimal_separator;
  }
  return result.ptr;
}

template <typename Number>
void AppendShortest(Number value, char decimal_separator, std::string* out) {
  char text[kShortestTextRoom];
  out->append(text, WriteShortest(value, decimal_separator, text));
}

}  // namespace

char* WriteShortestDoubleText(double value, char decimal_separator, char* out) {
  return WriteShortest(value, decimal_separator, out);
}

char* WriteShortestFloatText(float value, char decimal_separator, char* out) {
  return WriteShortest(value, decimal_separator, out);
}

void AppendShortestDoubleText(double value, char decimal_separator, std::string* out) {
  AppendShortest(value, decimal_separator, out);
}

void AppendShortestFloatText(float value, char decimal_separator, std::string* out) {
  AppendShortest(value, decimal_separator, out);
}
