#include "export/csv_text.h"

#include <algorithm>

namespace {

// Moves the bytes of *out from `start` on `shift` places to the right,
// doubling each double quote on the way, and returns where the value now
// begins; the string has the room already, and `shift` is the number of
// double quotes plus what is to stand before the value.
size_t ShiftDoublingQuotes(size_t start, size_t end, size_t shift, std::string* out) {
  char* const text = &(*out)[0];
  size_t read = end;
  size_t write = end + shift;
  while (read > start) {
    const char c = text[--read];
    text[--write] = c;
    if (c == '"') text[--write] = '"';
  }
  return write;
}

}  // namespace

void QuoteCsvFrom(size_t start, const CsvQuoting& quoting, std::string* out) {
  const size_t end = out->size();
  bool quote = quoting.all || out->compare(start, end - start, quoting.null_text) == 0;
  size_t quotes = 0;
  for (size_t i = start; i < end; ++i) {
    const char c = (*out)[i];
    if (c == '"') {
      ++quotes;
      quote = true;
    } else if (c == quoting.delimiter || c == '\r' || c == '\n') {
      quote = true;
    }
  }
  if (!quote) return;
  out->resize(end + quotes + 2);
  (*out)[end + quotes + 1] = '"';
  const size_t begin = ShiftDoublingQuotes(start, end, quotes + 1, out);
  (*out)[begin - 1] = '"';
}

void DoubleQuotesFrom(size_t start, std::string* out) {
  const size_t end = out->size();
  const size_t quotes = static_cast<size_t>(
      std::count(out->begin() + static_cast<std::ptrdiff_t>(start), out->end(), '"'));
  if (quotes == 0) return;
  out->resize(end + quotes);
  ShiftDoublingQuotes(start, end, quotes, out);
}
