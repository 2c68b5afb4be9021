// A fetched row as one line of text: its values' texts joined by TAB.
//
// RowFormatter is made once the query is open: it compiles the date and time
// patterns of the format settings and chooses a writer for each column of
// the result. AppendLines() then appends the lines of a block of rows the
// query handed over, each with its line end, where the result has no blob
// column; AppendRow() appends one row's line (without a line end) of a
// result with blobs, reading them. Each value's text follows its kind:
// integers in decimal, floats in the general 15-digit form (with exact
// numbers the shortest that reads back the same, a FLOAT's as a float),
// scaled decimals exactly (128-bit integers too, with their scale), booleans
// as TRUE or FALSE, dates with the short date pattern, times with the long
// time pattern, date-times with both, text and blob content byte for byte
// (text up to its first 0 byte; with hex blobs, a binary blob's as bytea
// hex). NULL is the output settings' null text, empty unless set. With their
// escape switch, every value text's backslash, TAB, LF, CR and byte 0 is
// written as \\, \t, \n, \r and \0; the null text stays as it is. Without it
// values are neither quoted nor escaped. In CSV (Format=CSV) the values are
// separated by the delimiter and quoted where csv_text.h says, a blob's
// always, as its content streams. AppendHeader() appends the line of the
// columns' names, escaped or quoted alike.
//
// The rows of a result without blobs, unescaped and not CSV, are written
// into room reserved for several rows at once, each value by its column's
// writer through a pointer; a row with a blob, escaping or CSV quoting goes
// value by value, the plain values beside a blob by the same writers.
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
#include <vector>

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

  // `fields`: the open query's fields, in the order of every row's values.
  RowFormatter(const std::vector<Field>& fields, const FormatSettings& settings,
               const OutputSettings& output);

  void AppendHeader(const Query& query, std::string* out) const;
  // A row of a result with blob columns.
  void AppendRow(const Query& query, const RowBlock& block, size_t row, std::string* out,
                 const Spill& spill = nullptr) const;
  // The lines of every row of a block of a result without blob columns,
  // each followed by the line end.
  void AppendLines(const Query& query, const RowBlock& block, std::string* out) const;

 private:
  // How a column's values are written, chosen when the query opens.
  // Integers, scaled decimals and floats have a writer for each width their
  // slot holds them in (Field::slot_bytes).
  enum class Writer : uint8_t {
    kText,
    kInteger,
    kInteger32,
    kInteger16,
    kFloat,
    kFloat32,
    kShortestDouble,  // exact numbers: the shortest text that reads back the same
    kShortestFloat,   // of a FLOAT rounded to its decimals, held as a double
    kShortestFloat32,
    kScaled,
    kScaled32,
    kScaled16,
    kDate,
    kTime,
    kDateTime,
    kBoolean,
    kInt128,
    kBlob,
    kNull,
  };
  struct Column {
    Writer writer;
    int scale;
    // The most bytes its value's text takes, or its null text, with the TAB
    // before it; for text, beside the text itself.
    size_t room;
  };
  class BlobText;

  // Writes a value at `at`, which has room for it; returns its end.
  char* WriteValue(const Column& column, const RowBlock& block, uint64_t slot, char* at) const;
  // Writes a row's values at `at`, which has room for them; returns their end.
  char* WriteValues(const RowBlock& block, const uint64_t* slots, const int16_t* nulls,
                    char* at) const;
  // A value other than a blob, escaped or quoted as the settings say.
  void AppendValue(const Column& column, const RowBlock& block, uint64_t slot,
                   std::string* out) const;
  void AppendBlob(const Query& query, const Field& field, uint64_t slot, std::string* out,
                  const Spill& spill) const;

  std::vector<Field> fields_;
  char decimal_separator_;
  DateTimeForms forms_;
  std::string null_text_;
  bool escape_;
  // TAB, or CSV's delimiter.
  char delimiter_;
  bool csv_;
  CsvQuoting csv_quoting_;
  bool hex_blobs_;
  // The line end AppendLines() writes, padded to two bytes, and its size.
  char line_end_[2];
  size_t line_end_size_;
  std::vector<Column> columns_;
  // The text columns, whose room is their text's size.
  std::vector<size_t> text_columns_;
  // The room a row takes beside its texts.
  size_t row_room_ = 0;
  // Whether AppendLines() writes whole rows through the writers: without
  // blob columns, unescaped and not CSV.
  bool whole_rows_ = true;
};

#endif  // QELT_EXPORT_ROW_TEXT_H_
