// A fetched row as one line of text: its values' texts joined by TAB.
//
// RowFormatter compiles the date and time patterns of the format settings
// once; AppendRow() then appends a fetched row's line (without a line end)
// for every row of a block the query handed over. Each value's text follows
// its kind: integers in decimal, floats in the general 15-digit form (with
// exact numbers the shortest that reads back the same, a FLOAT's as a
// float), scaled decimals exactly (128-bit integers too, with their scale), booleans as
// TRUE or FALSE, dates with the short date pattern, times with the long time
// pattern, date-times with both, text and blob content byte for byte (text
// up to its first 0 byte; with hex blobs, a binary blob's as bytea hex). NULL is the output settings' null text, empty
// unless set. With their escape switch, every value text's backslash, TAB,
// LF, CR and byte 0 is written as \\, \t, \n, \r and \0; the null text stays
// as it is. Without it values are neither quoted nor escaped. In CSV
// (Format=CSV) the values are separated by the delimiter and quoted where
// csv_text.h says, a blob's always, as its content streams. AppendHeader()
// appends the line of the columns' names, escaped or quoted alike.
//
// Blob content is appended as it is read, one segment at a time; after each
// one, `spill` (when given) may take the bytes *out holds so far, so a blob is
// never held whole. Reading it can fail with the database error; nothing else
// here can fail. A formatter keeps no state between rows: rows without blob
// content may be formed by several threads at once.
#ifndef QELT_EXPORT_ROW_TEXT_H_
#define QELT_EXPORT_ROW_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "db/fields.h"
#include "export/csv_text.h"
#include "export/date_pattern.h"
#include "export/format_settings.h"
#include "export/output_settings.h"

class Query;
class RowBlock;

class RowFormatter {
 public:
  using Spill = std::function<void(std::string* out)>;

  RowFormatter(const FormatSettings& settings, const OutputSettings& output);

  void AppendHeader(const Query& query, std::string* out) const;
  void AppendRow(const Query& query, const RowBlock& block, size_t row, std::string* out,
                 const Spill& spill = nullptr) const;

 private:
  void AppendValue(const Query& query, const RowBlock& block, const Field& field, uint64_t slot,
                   std::string* out, const Spill& spill) const;
  void AppendBlob(const Query& query, const Field& field, uint64_t slot, std::string* out,
                  const Spill& spill) const;

  char decimal_separator_;
  DateTimeForms forms_;
  std::string null_text_;
  bool escape_;
  // TAB, or CSV's delimiter.
  char delimiter_;
  bool csv_;
  CsvQuoting csv_quoting_;
  bool exact_numbers_;
  bool hex_blobs_;
};

#endif  // QELT_EXPORT_ROW_TEXT_H_
