// Result columns as the query's fields, and their values as captured at fetch.
//
// Each output column of a prepared select becomes a field of one of the value
// kinds, is left out (arrays, quads, D_FLOAT and the internal db-key column),
// or is refused: a type that has no exact text here (DECFLOAT, the time zone
// types, any code not known) must not vanish from the line, so the query
// can't be opened with it (RefusedColumnMessage() says why). CaptureValue()
// converts one column of a fetched row into its 8-byte slot in the record
// cache: integers as they are, scaled decimals as a count of units of their
// scale (exact numerics of any scale, when the query asks for exact numbers),
// floats as doubles (a FLOAT widened, so it narrows back unchanged), booleans
// as 0 or 1, dates decoded into their calendar fields, text and 128-bit
// integers into the cache's text store (a CHAR of a multi-byte character set
// cut to its declared characters), blob identifiers as delivered. A date or
// time that can't be represented raises EIBClientError "Invalid data
// conversion"; so does a scaled decimal on a connection below dialect 3 whose
// float value lies outside the count's range.
#ifndef QELT_DB_FIELDS_H_
#define QELT_DB_FIELDS_H_

#include <ibase.h>

#include <cstdint>
#include <string>

#include "db/date_time_value.h"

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

uint64_t PackCalendar(const DateTimeValue& value);
DateTimeValue UnpackCalendar(uint64_t slot);

// Converts the column's current data into *slot and *null; `dialect` is the
// connection's SQL dialect.
void CaptureValue(const Field& field, const XSQLVAR& column, unsigned dialect, RecordCache* cache,
                  uint64_t* slot, uint8_t* null);

#endif  // QELT_DB_FIELDS_H_
