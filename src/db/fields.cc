#include "db/fields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "base/decimal_digits.h"
#include "db/character_sets.h"
#include "db/client_library.h"
#include "db/ib_errors.h"
#include "db/record_cache.h"

namespace {

// Exact numerics with up to this many decimals are scaled decimals; more
// make them floats.
constexpr int kScaledDecimals = 4;
constexpr char kDbKeyAlias[] = "IBX_INTERNAL_DBKEY";

// The type codes of Firebird 4 and later, which Firebird 3's ibase.h lacks.
constexpr short kSqlTimestampTzEx = 32748;
constexpr short kSqlTimeTzEx = 32750;
constexpr short kSqlInt128 = 32752;
constexpr short kSqlTimestampTz = 32754;
constexpr short kSqlTimeTz = 32756;
constexpr short kSqlDecFloat16 = 32760;
constexpr short kSqlDecFloat34 = 32762;

constexpr size_t kInt128Size = 16;

// 10^0 to 10^4, the factors that take a scaled decimal's value to its count.
constexpr double kPowersOfTen[] = {1, 10, 100, 1000, 10000};

[[noreturn]] void RaiseInvalidConversion() { throw EIBClientError("Invalid data conversion"); }

int64_t RawInteger(const XSQLVAR& column) {
  switch (column.sqltype & ~1) {
    case SQL_SHORT: {
      int16_t v;
      std::memcpy(&v, column.sqldata, sizeof v);
      return v;
    }
    case SQL_LONG: {
      int32_t v;
      std::memcpy(&v, column.sqldata, sizeof v);
      return v;
    }
    default: {
      int64_t v;
      std::memcpy(&v, column.sqldata, sizeof v);
      return v;
    }
  }
}

double RawDouble(const XSQLVAR& column) {
  if ((column.sqltype & ~1) == SQL_FLOAT) {
    float f;
    std::memcpy(&f, column.sqldata, sizeof f);
    return f;
  }
  if ((column.sqltype & ~1) == SQL_DOUBLE) {
    double d;
    std::memcpy(&d, column.sqldata, sizeof d);
    return d;
  }
  return DecimalToDouble(RawInteger(column), -column.sqlscale);
}

// The float rule: the value as a double, rounded to the column's decimals
// when it has them. A positive scale names no decimals: the engine gives one
// to float literals such as 2.5e0, whose value is the double itself.
double FloatValue(const XSQLVAR& column) {
  double value = RawDouble(column);
  return column.sqlscale < 0 ? RoundToDecimals(value, -column.sqlscale) : value;
}

// The value as a count of units of its column's scale. On dialect 3 that is
// the stored integer itself, so every value the column holds has its count;
// a lower dialect takes the value through the float rule first, but for
// more than 4 decimals, which are a scaled decimal only for exact numbers.
int64_t ScaledValue(const XSQLVAR& column, unsigned dialect) {
  if (dialect >= 3 || column.sqlscale < -kScaledDecimals) return RawInteger(column);
  double count = std::round(FloatValue(column) * kPowersOfTen[-column.sqlscale]);
  // 2^63 is the first double beyond the count's range.
  if (!(count >= -9223372036854775808.0 && count < 9223372036854775808.0)) {
    RaiseInvalidConversion();
  }
  return static_cast<int64_t>(count);
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

void CheckDate(const DateTimeValue& v) {
  if (v.year < 1 || v.year > 9999 || v.month < 1 || v.month > 12 || v.day < 1 ||
      v.day > DaysInMonth(v.year, v.month)) {
    RaiseInvalidConversion();
  }
}

void CheckTime(const DateTimeValue& v) {
  if (v.hour < 0 || v.hour > 23 || v.minute < 0 || v.minute > 59 || v.second < 0 || v.second > 59) {
    RaiseInvalidConversion();
  }
}

DateTimeValue FromTm(const struct tm& t) {
  return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

uint64_t CaptureCalendar(ValueKind kind, const XSQLVAR& column) {
  struct tm t = {};
  DateTimeValue value = {};
  switch (kind) {
    case ValueKind::kDateTime:
      ClientLibrary().decode_date(reinterpret_cast<const ISC_QUAD*>(column.sqldata), &t);
      value = FromTm(t);
      CheckDate(value);
      CheckTime(value);
      break;
    case ValueKind::kDate:
      DecodeSqlDate(reinterpret_cast<const ISC_DATE*>(column.sqldata), &t);
      value = FromTm(t);
      CheckDate(value);
      value.hour = value.minute = value.second = 0;
      break;
    default:  // kTime
      DecodeSqlTime(reinterpret_cast<const ISC_TIME*>(column.sqldata), &t);
      value = {0, 0, 0, t.tm_hour, t.tm_min, t.tm_sec};
      CheckTime(value);
      break;
  }
  return PackCalendar(value);
}

// The value kind of a column type, or why the column gets no field.
ColumnUse KindOfType(short type, short scale, bool exact_numbers, ValueKind* kind) {
  switch (type) {
    case SQL_TEXT:
    case SQL_VARYING: *kind = ValueKind::kText; break;
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
      if (scale > 0) return ColumnUse::kLeftOut;  // no such column type
      if (scale == 0) {
        *kind = type == SQL_SHORT  ? ValueKind::kSmallInt
                : type == SQL_LONG ? ValueKind::kInteger
                                   : ValueKind::kLargeInt;
      } else if (scale >= -kScaledDecimals || exact_numbers) {
        *kind = ValueKind::kScaled;
      } else {
        *kind = ValueKind::kFloat;
      }
      break;
    case kSqlInt128: *kind = ValueKind::kInt128; break;
    case SQL_FLOAT:
    case SQL_DOUBLE: *kind = ValueKind::kFloat; break;
    case SQL_TIMESTAMP: *kind = ValueKind::kDateTime; break;
    case SQL_TYPE_DATE: *kind = ValueKind::kDate; break;
    case SQL_TYPE_TIME: *kind = ValueKind::kTime; break;
    case SQL_BLOB: *kind = ValueKind::kBlob; break;
    case SQL_BOOLEAN: *kind = ValueKind::kBoolean; break;
    case SQL_NULL: *kind = ValueKind::kNull; break;
    // Types that have never had a text here.
    case SQL_ARRAY:
    case SQL_D_FLOAT:
    case SQL_QUAD: return ColumnUse::kLeftOut;
    default: return ColumnUse::kRefused;
  }
  return ColumnUse::kField;
}

}  // namespace

ColumnUse FieldForColumn(const XSQLVAR& column, int position, bool exact_numbers, Field* field) {
  std::string name(column.aliasname, static_cast<size_t>(column.aliasname_length));
  if (name == kDbKeyAlias) return ColumnUse::kLeftOut;
  const short type = static_cast<short>(column.sqltype & ~1);
  ValueKind kind;
  const ColumnUse use = KindOfType(type, column.sqlscale, exact_numbers, &kind);
  if (use != ColumnUse::kField) return use;
  *field = {kind, std::move(name), position, type, column.sqlscale, 0, 0};
  field->binary = type == SQL_BLOB && column.sqlsubtype == 0;
  // A text column's sub-type holds its character set in the low byte.
  const int char_set = column.sqlsubtype & 0xFF;
  const int width = BytesPerCharacter(char_set);
  if (type == SQL_TEXT && width > 1) {
    field->char_set = char_set;
    field->characters = column.sqllen / width;
  }
  return use;
}

std::string RefusedColumnMessage(const XSQLVAR& column) {
  std::string type;
  switch (column.sqltype & ~1) {
    case kSqlDecFloat16: type = "DECFLOAT(16)"; break;
    case kSqlDecFloat34: type = "DECFLOAT(34)"; break;
    case kSqlTimeTz: type = "TIME WITH TIME ZONE"; break;
    case kSqlTimestampTz: type = "TIMESTAMP WITH TIME ZONE"; break;
    case kSqlTimeTzEx: type = "EXTENDED TIME WITH TIME ZONE"; break;
    case kSqlTimestampTzEx: type = "EXTENDED TIMESTAMP WITH TIME ZONE"; break;
    default: type = "type " + std::to_string(column.sqltype & ~1); break;
  }
  return "Column " + std::string(column.aliasname, static_cast<size_t>(column.aliasname_length)) +
         " has the type " + type +
         ", which qelt can't write; cast it to a type it can, such as VARCHAR, in the select";
}

uint64_t PackCalendar(const DateTimeValue& v) {
  return (static_cast<uint64_t>(v.year) << 26) | (static_cast<uint64_t>(v.month) << 22) |
         (static_cast<uint64_t>(v.day) << 17) | (static_cast<uint64_t>(v.hour) << 12) |
         (static_cast<uint64_t>(v.minute) << 6) | static_cast<uint64_t>(v.second);
}

DateTimeValue UnpackCalendar(uint64_t slot) {
  return {static_cast<int>(slot >> 26),          static_cast<int>((slot >> 22) & 0xF),
          static_cast<int>((slot >> 17) & 0x1F), static_cast<int>((slot >> 12) & 0x1F),
          static_cast<int>((slot >> 6) & 0x3F),  static_cast<int>(slot & 0x3F)};
}

void CaptureValue(const Field& field, const XSQLVAR& column, unsigned dialect, RecordCache* cache,
                  uint64_t* slot, uint8_t* null) {
  *null = field.kind == ValueKind::kNull ||
          ((column.sqltype & 1) && column.sqlind && *column.sqlind == -1);
  if (*null) {
    *slot = 0;
    return;
  }
  switch (field.kind) {
    case ValueKind::kText:
      if (field.sql_type == SQL_VARYING) {
        auto length = static_cast<size_t>(
            static_cast<uint16_t>(ClientLibrary().vax_integer(column.sqldata, 2)));
        // The buffer holds the declared length; a longer stated one is never
        // read past it.
        length = std::min(length, static_cast<size_t>(column.sqllen));
        *slot = cache->StoreText(column.sqldata + 2, length);
      } else {
        auto length = static_cast<size_t>(column.sqllen);
        if (field.characters > 0) {
          length = CharactersPrefix(column.sqldata, length,
                                    static_cast<size_t>(field.characters), field.char_set);
        }
        *slot = cache->StoreText(column.sqldata, length);
      }
      break;
    case ValueKind::kSmallInt:
    case ValueKind::kInteger:
    case ValueKind::kLargeInt: *slot = static_cast<uint64_t>(RawInteger(column)); break;
    case ValueKind::kScaled: *slot = static_cast<uint64_t>(ScaledValue(column, dialect)); break;
    case ValueKind::kFloat: {
      double value = FloatValue(column);
      std::memcpy(slot, &value, sizeof value);
      break;
    }
    case ValueKind::kDate:
    case ValueKind::kTime:
    case ValueKind::kDateTime: *slot = CaptureCalendar(field.kind, column); break;
    case ValueKind::kBlob: std::memcpy(slot, column.sqldata, sizeof *slot); break;
    case ValueKind::kBoolean: *slot = column.sqldata[0] != 0; break;
    case ValueKind::kInt128: *slot = cache->StoreText(column.sqldata, kInt128Size); break;
    case ValueKind::kNull: break;
  }
}
