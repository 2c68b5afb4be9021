// Result columns as the query's fields, and their values as captured at fetch.
//
// Each output column of a prepared select becomes a field of one of the value
// kinds, is left out (arrays, quads, D_FLOAT and the internal db-key column),
// or is refused: a type that has no exact text here (DECFLOAT, the time zone
// types, any code not known) must not vanish from the line, so the query
// can't be opened with it (RefusedColumnMessage() says why).
//
// RowCapture converts each fetched row into its record in the record
// cache: a slot of 8 bytes and a null flag for each field, the flag being
// the client library's indicator (nonzero for NULL). Integers, scaled
// decimals on dialect 3, floats and blob identifiers are taken as the
// library delivers them, in the slot's first `slot_bytes` bytes (Field): the
// library writes them straight into a row image that is copied into the
// cache whole, with every field's null indicator. The others are
// converted column by column: scaled decimals below dialect 3 into a count
// of units of their scale through their float value, floats with decimals
// rounded to them as doubles, booleans as 0 or 1, dates decoded into their
// calendar fields, text and 128-bit integers into the cache's text store (a
// CHAR of a multi-byte character set cut to its declared characters). It is
// planned once when the query opens,
//
//   capture.Plan(&fields, &outputs, dialect);   once: a step for each column
//   cache.Reset(fields.size(), capture.row_text());
//   answer = capture.CaptureRows(&cache, fetch, most);   for each row fetched
//   capture.Clear();                             the descriptor as it was
//
// and then takes a whole row in one pass, every column by the step chosen
// for its type. CaptureRows() takes the row just fetched and goes on
// fetching and taking rows while the cache has room for them, so that the
// rows of a block take one loop with no call between fetches but the
// client library's. A date or time that can't be represented raises
// EIBClientError "Invalid data conversion"; so does a scaled decimal on a
// connection below dialect 3 whose float value lies outside the count's
// range. A library older than version 6 can't decode a DATE or TIME value
// (DecodeSqlDate()).
#ifndef QELT_DB_FIELDS_H_
#define QELT_DB_FIELDS_H_

#include <ibase.h>

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "db/date_time_value.h"

class Descriptor;
class RecordCache;

enum class ValueKind {
  kText,
  kSmallInt,
  kInteger,
  kLargeInt,
  kFloat,
  kScaled,  // signed 64-bit count of units of 10^scale (-1 to -4; any with exact numbers)
  kDate,
  kTime,
  kDateTime,
  kBlob,     // the 8-byte identifier; the content is read when asked for
  kBoolean,  // 0 or 1
  kInt128,   // 16 bytes in the text store, little-endian two's complement
  kNull,     // a column of the type NULL: every value is NULL
};

struct Field {
  ValueKind kind;
  std::string name;  // the column's alias name
  int column;        // its position in the output descriptor
  short sql_type;    // without the nullable bit
  short scale;       // the power of ten a scaled decimal or 128-bit integer is scaled by
  // A CHAR in a character set of several bytes per character: the set, and
  // the declared length in characters, to which each value is cut from the
  // blank-filled room the server gives it; 0 and 0 for any other column.
  int char_set;
  int characters;
  // A blob of sub-type 0, whose content is bytes, not text.
  bool binary = false;
  // How many of its slot's first bytes hold an integer, scaled decimal or
  // float value: 2 or 4 where the value is taken as the client library
  // delivers a SMALLINT, INTEGER or FLOAT, else 8. Set by RowCapture::Plan().
  int slot_bytes = 8;
};

// What becomes of an output column: a field, nothing (it is left out of the
// line), or an error when the query is opened.
enum class ColumnUse { kField, kLeftOut, kRefused };

// The field for an output column, or why it has none. With `exact_numbers`
// an exact numeric with more than 4 decimals is a scaled decimal too, not a
// float.
ColumnUse FieldForColumn(const XSQLVAR& column, int position, bool exact_numbers, Field* field);

// "Column {alias} has the type {type}, which qelt can't write; ..." for a
// column that FieldForColumn() refuses.
std::string RefusedColumnMessage(const XSQLVAR& column);

// A date's and time's fields in a slot, each at its lowest bit with its
// width: the year from bit 26 up, then 4 bits of month, 5 of day, 5 of hour,
// 6 of minute, 6 of second. In the order of DateTimeValue's fields.
struct CalendarBits {
  int shift;
  int width;
};
constexpr CalendarBits kCalendarBits[] = {{26, 38}, {22, 4}, {17, 5}, {12, 5}, {6, 6}, {0, 6}};

inline uint64_t PackCalendar(const DateTimeValue& v) {
  return (static_cast<uint64_t>(v.year) << kCalendarBits[0].shift) |
         (static_cast<uint64_t>(v.month) << kCalendarBits[1].shift) |
         (static_cast<uint64_t>(v.day) << kCalendarBits[2].shift) |
         (static_cast<uint64_t>(v.hour) << kCalendarBits[3].shift) |
         (static_cast<uint64_t>(v.minute) << kCalendarBits[4].shift) |
         (static_cast<uint64_t>(v.second) << kCalendarBits[5].shift);
}
// The field `index` (0 for the year to 5 for the second) of a packed slot.
inline int CalendarField(uint64_t slot, int index) {
  const CalendarBits bits = kCalendarBits[index];
  return static_cast<int>((slot >> bits.shift) & ((uint64_t{1} << bits.width) - 1));
}
inline DateTimeValue UnpackCalendar(uint64_t slot) {
  return {CalendarField(slot, 0), CalendarField(slot, 1), CalendarField(slot, 2),
          CalendarField(slot, 3), CalendarField(slot, 4), CalendarField(slot, 5)};
}

// The fetch of the next row into the output descriptor, made again and again.
struct RowFetch {
  decltype(&::isc_dsql_fetch) call;
  ISC_STATUS* status;
  isc_stmt_handle* statement;
  XSQLDA* outputs;

  ISC_STATUS operator()() const { return call(status, statement, SQLDA_VERSION1, outputs); }
};

class RowCapture {
 public:
  // Plans the capture of `fields` from the output descriptor `columns`,
  // whose buffers stay where they are while the plan is used, and sets each
  // field's slot_bytes; `dialect` is the connection's SQL dialect. Points
  // the fields' null indicators, and the data of the values taken as they
  // are, at the plan's row image. Looks up the client library's entry
  // points.
  void Plan(std::vector<Field>* fields, Descriptor* columns, unsigned dialect);
  // Ends the plan: the descriptor's variables point at its own buffers again.
  void Clear();

  // The most bytes of text one row stores.
  size_t row_text() const { return row_text_; }

  // Converts the descriptor's current row into the cache, and then, while
  // the cache has room and fewer than `most` rows are taken, fetches the
  // next row and converts it too. Returns 0 when it stopped for room (the
  // next row is not fetched yet), else the answer of the fetch that ended
  // it, whose row the descriptor may still hold (a warning). The rows taken
  // are committed, also when a conversion fails.
  ISC_STATUS CaptureRows(RecordCache* cache, const RowFetch& fetch, size_t most) const;

 private:
  // Converts the descriptor's current row into `record`, begun in `cache`.
  void CaptureRow(RecordCache* cache, uint64_t* record) const;

  // How a value that is not taken as it is becomes its slot. These are taken
  // in the order of the columns, as their calls to the client library go in
  // that order.
  enum class Step : uint8_t {
    kRounded,     // a float rounded to its column's decimals
    kCount,       // a scaled decimal below dialect 3, through its float value
    kBoolean,     // 0 or 1
    kChar,        // the whole buffer into the text store
    kCharacters,  // a multi-byte CHAR: its declared characters into the text store
    kVarChar,     // the stated length's bytes into the text store
    kInt128,      // 16 bytes into the text store
    kDateTime,    // decoded calendar fields
    kDate,
    kTime,
  };
  struct ColumnStep {
    Step step;
    uint16_t length;  // of a kChar or kVarChar buffer
    const char* data;
    size_t field;        // its place in the row
    size_t null_offset;  // of its null flag, in bytes from the record's start
    const XSQLVAR* column;
    size_t characters;  // of a kCharacters column, in its character set
    int char_set;
  };

  // The row as the client library leaves it, laid out as a record: a slot
  // for each field, holding the values taken as they are, then the null
  // indicators of all fields (-1 for a column of the type NULL, 0 for one
  // that is never NULL).
  std::unique_ptr<uint64_t[]> image_;
  size_t image_words_ = 0;
  Descriptor* columns_ = nullptr;
  std::vector<ColumnStep> steps_;
  size_t field_count_ = 0;
  size_t row_text_ = 0;
  unsigned dialect_ = 0;
  // Where the decode calls put a date's or time's fields: zeroed once, not
  // for every value, as each call sets the fields read after it.
  mutable struct tm decoded_ = {};
  decltype(&::isc_vax_integer) vax_integer_ = nullptr;
  decltype(&::isc_decode_date) decode_date_ = nullptr;
  decltype(&::isc_decode_sql_date) decode_sql_date_ = nullptr;
  decltype(&::isc_decode_sql_time) decode_sql_time_ = nullptr;
};

#endif  // QELT_DB_FIELDS_H_
