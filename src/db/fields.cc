#include "db/fields.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "base/decimal_digits.h"
#include "db/character_sets.h"
#include "db/client_library.h"
#include "db/descriptor.h"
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

bool IsLeapYear(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The date fields of a decoded value, packed as PackCalendar() packs them,
// or false when they are no day of the years 1 to 9999. Unsigned
// comparisons take each range in one step; only a 29 February needs more.
inline __attribute__((always_inline)) bool PackDate(const struct tm& t, uint64_t* packed) {
  static const uint8_t kDays[16] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const auto year = static_cast<uint64_t>(int64_t{t.tm_year} + 1900);
  const auto month = uint64_t{static_cast<unsigned>(t.tm_mon)};  // from 0
  const auto day = static_cast<uint64_t>(int64_t{t.tm_mday});
  *packed = (year << kCalendarBits[0].shift) | ((month + 1) << kCalendarBits[1].shift) |
            (day << kCalendarBits[2].shift);
  const bool in_range = (year - 1 < 9999) & (month < 12);
  if (in_range & (day - 1 < kDays[month & 15])) return true;
  return in_range && month == 1 && day == 29 && IsLeapYear(static_cast<int64_t>(year));
}

// The time fields, packed alike, or false when they are no time of day.
inline __attribute__((always_inline)) bool PackTime(const struct tm& t, uint64_t* packed) {
  const auto hour = uint64_t{static_cast<unsigned>(t.tm_hour)};
  const auto minute = uint64_t{static_cast<unsigned>(t.tm_min)};
  const auto second = uint64_t{static_cast<unsigned>(t.tm_sec)};
  *packed = (hour << kCalendarBits[3].shift) | (minute << kCalendarBits[4].shift) |
            (second << kCalendarBits[5].shift);
  return (hour < 24) & (minute < 60) & (second < 60);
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

void RowCapture::Plan(std::vector<Field>* fields, Descriptor* columns, unsigned dialect) {
  const ClientCalls& c = ClientLibrary();
  vax_integer_ = c.vax_integer;
  decode_date_ = c.decode_date;
  decode_sql_date_ = c.decode_sql_date;
  decode_sql_time_ = c.decode_sql_time;
  dialect_ = dialect;
  decoded_ = {};
  Clear();
  columns_ = columns;
  field_count_ = fields->size();
  image_words_ = RowBlock::RowWords(field_count_);
  image_.reset(new uint64_t[image_words_]());
  int16_t* const indicators = RowBlock::NullFlags(image_.get(), field_count_);
  // Integers, floats and blob identifiers go straight into their slots in
  // the image: 2, 4 or 8 bytes.
  auto take_as_delivered = [this](size_t i, Field* field, XSQLVAR* column) {
    column->sqldata = reinterpret_cast<ISC_SCHAR*>(&image_[i]);
    field->slot_bytes = column->sqllen;
  };
  for (size_t i = 0; i < field_count_; ++i) {
    Field& field = (*fields)[i];
    XSQLVAR& column = (*columns)[field.column];
    // A column that is never NULL leaves its indicator at 0.
    column.sqlind = &indicators[i];
    const size_t null_offset = static_cast<size_t>(reinterpret_cast<char*>(&indicators[i]) -
                                                   reinterpret_cast<char*>(image_.get()));
    ColumnStep step{Step::kRounded, 0, column.sqldata, i, null_offset, &column, 0, 0};
    const short type = field.sql_type;
    field.slot_bytes = 8;
    switch (field.kind) {
      case ValueKind::kText:
        step.step = type == SQL_VARYING    ? Step::kVarChar
                    : field.characters > 0 ? Step::kCharacters
                                           : Step::kChar;
        step.length = static_cast<uint16_t>(column.sqllen);
        step.characters = static_cast<size_t>(field.characters);
        step.char_set = field.char_set;
        row_text_ += step.length;
        break;
      case ValueKind::kSmallInt:
      case ValueKind::kInteger:
      case ValueKind::kLargeInt:
      case ValueKind::kScaled:
        // On dialect 3 a scaled decimal's count is the stored integer itself.
        if (field.kind == ValueKind::kScaled && dialect < 3) {
          step.step = Step::kCount;
          break;
        }
        take_as_delivered(i, &field, &column);
        continue;
      case ValueKind::kFloat:
        if (column.sqlscale < 0 || (type != SQL_DOUBLE && type != SQL_FLOAT)) {
          step.step = Step::kRounded;
          break;
        }
        take_as_delivered(i, &field, &column);
        continue;
      case ValueKind::kBlob: take_as_delivered(i, &field, &column); continue;
      case ValueKind::kDateTime: step.step = Step::kDateTime; break;
      case ValueKind::kDate: step.step = Step::kDate; break;
      case ValueKind::kTime: step.step = Step::kTime; break;
      case ValueKind::kBoolean: step.step = Step::kBoolean; break;
      case ValueKind::kInt128:
        step.step = Step::kInt128;
        row_text_ += kInt128Size;
        break;
      case ValueKind::kNull: indicators[i] = -1; continue;
    }
    steps_.push_back(step);
  }
}

void RowCapture::Clear() {
  if (columns_) columns_->PointAtBuffers();
  columns_ = nullptr;
  image_.reset();
  image_words_ = 0;
  steps_.clear();
  field_count_ = 0;
  row_text_ = 0;
}

// Inline in CaptureRows(), its one caller, so that a row's capture takes no
// call of its own.
inline __attribute__((always_inline)) void RowCapture::CaptureRow(RecordCache* cache,
                                                                  uint64_t* record) const {
  std::memcpy(record, image_.get(), image_words_ * sizeof(uint64_t));
  for (const ColumnStep& s : steps_) {
    uint64_t slot = 0;
    int16_t null;
    std::memcpy(&null, reinterpret_cast<const char*>(record) + s.null_offset, sizeof null);
    if (null == 0) {
      switch (s.step) {
        case Step::kRounded: {
          const double value = FloatValue(*s.column);
          std::memcpy(&slot, &value, sizeof slot);
          break;
        }
        case Step::kCount: slot = static_cast<uint64_t>(ScaledValue(*s.column, dialect_)); break;
        case Step::kBoolean: slot = s.data[0] != 0; break;
        case Step::kChar: slot = cache->StoreText(s.data, s.length); break;
        case Step::kCharacters:
          slot = cache->StoreText(s.data,
                                  CharactersPrefix(s.data, s.length, s.characters, s.char_set));
          break;
        case Step::kVarChar: {
          // The buffer holds the declared length; a longer stated one is
          // never read past it.
          const auto stated = static_cast<uint16_t>(vax_integer_(s.data, 2));
          slot = cache->StoreText(s.data + 2, std::min(stated, s.length));
          break;
        }
        case Step::kInt128: slot = cache->StoreText(s.data, kInt128Size); break;
        case Step::kDateTime: {
          struct tm& t = decoded_;
          decode_date_(reinterpret_cast<const ISC_QUAD*>(s.data), &t);
          uint64_t date;
          uint64_t time;
          const bool valid_date = PackDate(t, &date);
          const bool valid_time = PackTime(t, &time);
          if (!valid_date || !valid_time) RaiseInvalidConversion();
          slot = date | time;
          break;
        }
        case Step::kDate: {
          struct tm& t = decoded_;
          if (decode_sql_date_) {
            decode_sql_date_(reinterpret_cast<const ISC_DATE*>(s.data), &t);
          } else {
            DecodeSqlDate(reinterpret_cast<const ISC_DATE*>(s.data), &t);
          }
          if (!PackDate(t, &slot)) RaiseInvalidConversion();
          break;
        }
        case Step::kTime: {
          struct tm& t = decoded_;
          if (decode_sql_time_) {
            decode_sql_time_(reinterpret_cast<const ISC_TIME*>(s.data), &t);
          } else {
            DecodeSqlTime(reinterpret_cast<const ISC_TIME*>(s.data), &t);
          }
          if (!PackTime(t, &slot)) RaiseInvalidConversion();
          break;
        }
        default:  // every step is one of the above
          __builtin_unreachable();
      }
    }
    record[s.field] = slot;
  }
}

ISC_STATUS RowCapture::CaptureRows(RecordCache* cache, const RowFetch& fetch, size_t most) const {
  size_t room;
  uint64_t* const first = cache->BeginRows(&room);
  const size_t row_words = cache->row_words();
  uint64_t* const last = first + (std::min(room, most) - 1) * row_words;
  uint64_t* record = first;
  ISC_STATUS answer = 0;
  try {
    for (;;) {
      CaptureRow(cache, record);
      if (record == last) break;
      answer = fetch();
      if (answer != 0) break;
      record += row_words;
    }
  } catch (...) {
    // The rows before the one that failed are whole.
    cache->CommitRows(static_cast<size_t>(record - first) / row_words);
    throw;
  }
  cache->CommitRows(static_cast<size_t>(record - first) / row_words + 1);
  return answer;
}
