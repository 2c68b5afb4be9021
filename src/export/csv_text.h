// CSV's quoting of the values in the result file: a value that would be
// read as more than one field or line, or as NULL, is put in double quotes,
// its own double quotes doubled.
//
//   const size_t start = out->size();
//   ... the value's text appended to *out ...
//   QuoteCsvFrom(start, quoting, out);
//
// A value that streams (a blob, whose start may be handed on before its end
// is read) is quoted whatever it holds: the opening quote, each piece
// through DoubleQuotesFrom() as it comes, the closing quote.
//
// Both work in the caller's string, in place, and allocate nothing beyond its
// growth. Neither can fail.
#ifndef QELT_EXPORT_CSV_TEXT_H_
#define QELT_EXPORT_CSV_TEXT_H_

#include <cstddef>
#include <string>

struct CsvQuoting {
  char delimiter = ',';
  // Every value in quotes, not only those that need them.
  bool all = false;
  // NULL's text, written without quotes: a value of the same text is quoted,
  // so that it is not read as NULL. Empty by default, and then an empty
  // value is "".
  std::string null_text;
};

// Puts the value that *out holds from `start` on in double quotes when it
// holds the delimiter, a double quote, CR or LF, when it equals the null
// text, and always with `all`; its double quotes are doubled then.
void QuoteCsvFrom(size_t start, const CsvQuoting& quoting, std::string* out);

// Doubles each double quote that *out holds from `start` on.
void DoubleQuotesFrom(size_t start, std::string* out);

#endif  // QELT_EXPORT_CSV_TEXT_H_
