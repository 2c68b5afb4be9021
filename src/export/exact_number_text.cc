#include "export/exact_number_text.h"

#include <charconv>
#include <cmath>

namespace {

template <typename Number>
void AppendShortest(Number value, char decimal_separator, std::string* out) {
  if (std::isnan(value)) {
    out->append("NaN");
    return;
  }
  if (std::isinf(value)) {
    out->append(value < 0 ? "-Infinity" : "Infinity");
    return;
  }
  // The longest shortest text of a double, "-2.2250738585072014e-308",
  // has 24 bytes.
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
  for (char* c = text; c != result.ptr; ++c) {
    if (*c == '.') *c = decimal_separator;
  }
  out->append(text, result.ptr);
}

}  // namespace

void AppendShortestDoubleText(double value, char decimal_separator, std::string* out) {
  AppendShortest(value, decimal_separator, out);
}

void AppendShortestFloatText(float value, char decimal_separator, std::string* out) {
  AppendShortest(value, decimal_separator, out);
}
