#include "export/date_pattern.h"

#include "base/ascii.h"
#include "base/decimal_digits.h"
#include "db/fields.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

namespace {

// One application's output is cut after this many bytes.
constexpr size_t kMaxOutput = 256;
// The bytes 0 after each text of a pattern's pieces, and so the most bytes
// Write() writes past the text's end.
constexpr size_t kTextPadding = 16;

bool IsQuote(char c) { return c == '"' || c == '\''; }

// The length of the marker element that starts at `pos`: 5 for AM/PM, 3 for
// A/P, 4 for AMPM, 0 for none.
size_t MarkerLengthAt(const std::string& pattern, size_t pos) {
  if (MatchesAsciiWordAt(pattern, pos, "am/pm")) return 5;
  if (MatchesAsciiWordAt(pattern, pos, "a/p")) return 3;
  if (MatchesAsciiWordAt(pattern, pos, "ampm")) return 4;
  return 0;
}

// The position after the quoted text that opens at `pos`; an open quote runs
// to the end.
size_t SkipQuoted(const std::string& pattern, size_t pos) {
  size_t close = pattern.find(pattern[pos], pos + 1);
  return close == std::string::npos ? pattern.size() : close + 1;
}

// Whether an hour ending at `pos` is on the 12-hour clock by what follows it:
// the first "a" outside quotes, before any further "h", begins a marker.
bool MarkerFollows(const std::string& pattern, size_t pos) {
  while (pos < pattern.size()) {
    if (IsQuote(pattern[pos])) {
      pos = SkipQuoted(pattern, pos);
      continue;
    }
    char c = AsciiLower(pattern[pos]);
    if (c == 'h') return false;
    if (c == 'a') return MarkerLengthAt(pattern, pos) != 0;
    ++pos;
  }
  return false;
}

// The general form of a number: its digits ("-" first for a negative one),
// zeros before them up to `width` bytes. Returns the length written into
// `text`, which has room for 16 bytes.
size_t GeneralNumber(int value, int width, char* text) {
  char digits[16];
  const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto length = static_cast<size_t>(end - digits);
  const size_t zeros =
      static_cast<size_t>(width) > length ? static_cast<size_t>(width) - length : 0;
  std::memset(text, '0', zeros);
  std::memcpy(text + zeros, digits, length);
  return zeros + length;
}

}  // namespace

// The text written straight into room that holds all of it.
class DatePattern::Room {
 public:
  explicit Room(char* at) : at_(at) {}
  char* end() const { return at_; }

  bool Full() const { return false; }
  void Push(char c) { *at_++ = c; }
  // A text of texts_, followed there by kTextPadding bytes: a short one is
  // copied as 16 bytes, the rest of them scratch.
  void Text(const char* text, size_t size) {
    if (size <= kTextPadding) {
      std::memcpy(at_, text, kTextPadding);
    } else {
      std::memcpy(at_, text, size);
    }
    at_ += size;
  }
  void Name(const std::string& name) {
    std::memcpy(at_, name.data(), name.size());
    at_ += name.size();
  }
  // Days, months, hours, minutes, seconds and years in their range are the
  // common case: written without a call.
  void Number(int value, int width, const Piece& piece) {
    const auto small = static_cast<unsigned>(value);
    if (width == 1 && small < 10) {
      *at_++ = static_cast<char>('0' + small);
    } else if (width <= 2 && small < 100) {
      at_ = WriteTwoDigits(at_, small);
    } else if (width == 4 && small < 10000) {
      at_ = WriteTwoDigits(WriteTwoDigits(at_, small / 100), small % 100);
    } else {
      at_ += GeneralNumber(value, width, at_);
    }
    if (piece.suffix) *at_++ = piece.c;
  }

 private:
  char* at_;
};

// One application's text, built on the stack and cut after kMaxOutput bytes
// as it grows: the pieces of a long pattern may write more.
class DatePattern::CutText {
 public:
  const char* data() const { return data_; }
  size_t size() const { return size_; }

  bool Full() const { return size_ >= kMaxOutput; }
  void Push(char c) {
    if (size_ < kMaxOutput) data_[size_++] = c;
  }
  void Text(const char* text, size_t length) {
    length = std::min(length, kMaxOutput - size_);
    std::memcpy(data_ + size_, text, length);
    size_ += length;
  }
  void Name(const std::string& name) { Text(name.data(), name.size()); }
  void Number(int value, int width, const Piece& piece) {
    char text[16];
    Text(text, GeneralNumber(value, width, text));
    if (piece.suffix) Push(piece.c);
  }

 private:
  char data_[kMaxOutput];
  size_t size_ = 0;
};

// The fields of a value as given.
class DatePattern::GivenValue {
 public:
  explicit GivenValue(const DateTimeValue& value) : value_(value) {}
  int Field(const Piece& piece) const { return Field(piece.field); }
  int Field(int index) const {
    static constexpr int DateTimeValue::*kFields[] = {
        &DateTimeValue::year, &DateTimeValue::month,  &DateTimeValue::day,
        &DateTimeValue::hour, &DateTimeValue::minute, &DateTimeValue::second};
    return value_.*kFields[index];
  }

 private:
  const DateTimeValue& value_;
};

// The fields of a packed value, taken out only where a piece needs them.
class DatePattern::PackedValue {
 public:
  explicit PackedValue(uint64_t packed) : packed_(packed) {}
  int Field(const Piece& piece) const {
    return static_cast<int>((packed_ >> piece.shift) & piece.mask);
  }
  int Field(int index) const { return CalendarField(packed_, index); }

 private:
  uint64_t packed_;
};

namespace {

// 0 for Sunday to 6 for Saturday, on the proleptic Gregorian calendar.
// Counted in 64 bits: the sum overflows an int for years and days near the
// int's limits, and every value is to have a text.
int DayOfWeek(int year, int month, int day) {
  static const int kMonthOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  int64_t y = month < 3 ? int64_t{year} - 1 : year;
  int64_t days = y + y / 4 - y / 100 + y / 400 + kMonthOffsets[month - 1] + day;
  return static_cast<int>((days % 7 + 7) % 7);
}

bool ValidMonth(int month) { return month >= 1 && month <= 12; }

}  // namespace

DatePattern::DatePattern(const std::string& pattern, const FormatSettings& settings)
    : settings_(settings) {
  size_t most = 0;
  // The pieces a kIfTime skips are counted once they are made: bytes may
  // join numbers. None joins across the start or end of what it skips.
  size_t join_from = 0;
  size_t condition = 0;
  int elements_left = -1;
  for (const Element& element : Flatten(Compile(pattern, true))) {
    most += MaxSize(element);
    AddPiece(element, join_from);
    if (element.kind == Kind::kIfTime) {
      condition = pieces_.size() - 1;
      elements_left = element.width;
      join_from = pieces_.size();
    } else if (elements_left > 0 && --elements_left == 0) {
      pieces_[condition].skip = static_cast<uint16_t>(pieces_.size() - condition - 1);
      join_from = pieces_.size();
    }
  }
  cut_ = most > kMaxOutput;
  room_ = std::min(most, kMaxOutput) + kTextPadding;
  MakeTableForm();
}

DatePattern::Elements DatePattern::Flatten(const Elements& elements) const {
  Elements flat;
  // Adjacent literal text becomes one element, but never across the end of
  // the elements that a kIfTime skips.
  size_t join_from = 0;
  auto add = [&](const Element& element) {
    if (element.kind == Kind::kLiteral && flat.size() > join_from &&
        flat.back().kind == Kind::kLiteral) {
      flat.back().text += element.text;
    } else {
      flat.push_back(element);
    }
  };
  auto add_all = [&](const std::string& nested) {
    for (const Element& element : Compile(nested, false)) add(element);
  };
  for (const Element& element : elements) {
    switch (element.kind) {
      case Kind::kShortDate: add_all(settings_.short_date_pattern); break;
      case Kind::kLongDate: add_all(settings_.long_date_pattern); break;
      case Kind::kShortTime: add_all(settings_.short_time_pattern); break;
      case Kind::kLongTime: add_all(settings_.long_time_pattern); break;
      case Kind::kDateTime: {
        add_all(settings_.short_date_pattern);
        const size_t condition = flat.size();
        flat.push_back(Element{Kind::kIfTime, 0, std::string(), std::string()});
        join_from = flat.size();
        add(Element{Kind::kLiteral, 0, " ", std::string()});
        add_all(settings_.long_time_pattern);
        flat[condition].width = static_cast<int>(flat.size() - condition - 1);
        join_from = flat.size();
        break;
      }
      default: add(element); break;
    }
  }
  return flat;
}

size_t DatePattern::MaxSize(const Element& element) const {
  // Any int's digits with its sign, or the width where that is more.
  const size_t number = std::max<size_t>(11, static_cast<size_t>(element.width));
  auto longest = [](const std::string* names, size_t count) {
    size_t most = 0;
    for (size_t i = 0; i < count; ++i) most = std::max(most, names[i].size());
    return most;
  };
  switch (element.kind) {
    case Kind::kLiteral: return element.text.size();
    case Kind::kShortDayName: return longest(settings_.short_day_names, 7);
    case Kind::kLongDayName: return longest(settings_.long_day_names, 7);
    case Kind::kShortMonthName: return longest(settings_.short_month_names, 12);
    case Kind::kLongMonthName: return longest(settings_.long_month_names, 12);
    case Kind::kMarker: return std::max(element.text.size(), element.other_text.size());
    case Kind::kIfTime: return 0;
    default: return number;
  }
}

namespace {

// The places of the fields in DateTimeValue, as Apply() lists them.
enum CalendarIndex : uint8_t {
  kYearField,
  kMonthField,
  kDayField,
  kHourField,
  kMinuteField,
  kSecondField
};

}  // namespace

DatePattern::TextRef DatePattern::AddText(const std::string& text) {
  const TextRef ref{static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(text.size())};
  texts_ += text;
  texts_.append(kTextPadding, '\0');
  return ref;
}

void DatePattern::AddPiece(const Element& element, size_t join_from) {
  if (element.kind == Kind::kLiteral && element.text.size() == 1 && !pieces_.empty()) {
    Piece& last = pieces_.back();
    const bool number = last.op == Op::kNumber1 || last.op == Op::kNumber2 ||
                        last.op == Op::kNumber4 || last.op == Op::kYearOfCentury ||
                        last.op == Op::kHour12;
    // The first byte of what a kIfTime skips, or a byte after a number.
    if (!last.suffix && (last.op == Op::kIfTime || (number && pieces_.size() > join_from))) {
      last.c = element.text[0];
      last.suffix = true;
      return;
    }
  }
  Piece piece{Op::kChar, 0, 0, static_cast<uint8_t>(element.width), '\0', false, 0, 0, {}, {}};
  auto number = [&piece](CalendarIndex field, int width) {
    piece.field = field;
    piece.shift = static_cast<uint8_t>(kCalendarBits[field].shift);
    piece.mask = (uint64_t{1} << kCalendarBits[field].width) - 1;
    piece.op = width == 1 ? Op::kNumber1 : width == 2 ? Op::kNumber2 : Op::kNumber4;
  };
  switch (element.kind) {
    case Kind::kLiteral:
      if (element.text.size() == 1) {
        piece.c = element.text[0];
      } else {
        piece.op = Op::kText;
        piece.text = AddText(element.text);
      }
      break;
    case Kind::kMarker:
      piece.op = Op::kMarker;
      piece.text = AddText(element.text);
      piece.other = AddText(element.other_text);
      break;
    case Kind::kDay: number(kDayField, element.width); break;
    case Kind::kMonth: number(kMonthField, element.width); break;
    case Kind::kYear: number(kYearField, element.width); break;
    case Kind::kHour: number(kHourField, element.width); break;
    case Kind::kMinute: number(kMinuteField, element.width); break;
    case Kind::kSecond: number(kSecondField, element.width); break;
    case Kind::kYearOfCentury: piece.op = Op::kYearOfCentury; break;
    case Kind::kHour12: piece.op = Op::kHour12; break;
    case Kind::kShortDayName: piece.op = Op::kShortDayName; break;
    case Kind::kLongDayName: piece.op = Op::kLongDayName; break;
    case Kind::kShortMonthName: piece.op = Op::kShortMonthName; break;
    case Kind::kLongMonthName: piece.op = Op::kLongMonthName; break;
    case Kind::kIfTime: piece.op = Op::kIfTime; break;
    case Kind::kShortDate:  // spelled out by Flatten()
    case Kind::kLongDate:
    case Kind::kShortTime:
    case Kind::kLongTime:
    case Kind::kDateTime: return;
  }
  pieces_.push_back(piece);
}

DatePattern::Elements DatePattern::Compile(const std::string& pattern, bool top_level) const {
  Elements elements;
  auto add = [&elements](Kind kind, int width) {
    elements.push_back(Element{kind, width, std::string(), std::string()});
  };
  // Adjacent literal text becomes one element.
  auto add_text = [&elements](const std::string& text) {
    if (text.empty()) return;
    if (elements.empty() || elements.back().kind != Kind::kLiteral) {
      elements.push_back(Element{Kind::kLiteral, 0, std::string(), std::string()});
    }
    elements.back().text += text;
  };
  auto add_expansion = [&](Kind kind) {
    if (top_level) add(kind, 0);
  };

  char last_letter = '\0';  // the nearest letter so far, outside quotes
  bool marker_seen = false;
  size_t pos = 0;
  while (pos < pattern.size()) {
    char c = pattern[pos];
    if (IsQuote(c)) {
      size_t close = pattern.find(c, pos + 1);
      if (close == std::string::npos) close = pattern.size();
      add_text(pattern.substr(pos + 1, close - pos - 1));
      pos = close + 1;
      continue;
    }
    if (!IsAsciiLetter(c)) {
      if (c == '/') {
        add_text(std::string(1, settings_.date_separator));
      } else if (c == ':') {
        add_text(std::string(1, settings_.time_separator));
      } else {
        add_text(std::string(1, c));
      }
      ++pos;
      continue;
    }

    char letter = AsciiLower(c);
    size_t marker_length = letter == 'a' ? MarkerLengthAt(pattern, pos) : 0;
    if (marker_length != 0) {
      Element marker{Kind::kMarker, 0, settings_.am_string, settings_.pm_string};
      if (marker_length == 5) {
        marker.text = pattern.substr(pos, 2);
        marker.other_text = pattern.substr(pos + 3, 2);
      } else if (marker_length == 3) {
        marker.text = pattern.substr(pos, 1);
        marker.other_text = pattern.substr(pos + 2, 1);
      }
      elements.push_back(marker);
      marker_seen = true;
      last_letter = AsciiLower(pattern[pos + marker_length - 1]);
      pos += marker_length;
      continue;
    }

    size_t run_end = pos + 1;
    while (run_end < pattern.size() && AsciiLower(pattern[run_end]) == letter) ++run_end;
    int count = static_cast<int>(run_end - pos);
    int width = count == 1 ? 1 : 2;
    switch (letter) {
      case 'd':
        if (count <= 2) {
          add(Kind::kDay, width);
        } else if (count == 3) {
          add(Kind::kShortDayName, 0);
        } else if (count == 4) {
          add(Kind::kLongDayName, 0);
        } else {
          add_expansion(count == 5 ? Kind::kShortDate : Kind::kLongDate);
        }
        break;
      case 'm':
        if (last_letter == 'h') {
          add(Kind::kMinute, width);
        } else if (count <= 2) {
          add(Kind::kMonth, width);
        } else {
          add(count == 3 ? Kind::kShortMonthName : Kind::kLongMonthName, 0);
        }
        break;
      case 'y':
        if (count <= 2) {
          add(Kind::kYearOfCentury, 2);
        } else {
          add(Kind::kYear, 4);
        }
        break;
      case 'h':
        add(marker_seen || MarkerFollows(pattern, run_end) ? Kind::kHour12 : Kind::kHour, width);
        break;
      case 'n': add(Kind::kMinute, width); break;
      case 's': add(Kind::kSecond, width); break;
      case 'z': add_text(count == 1 ? "0" : "000"); break;
      case 't': add_expansion(count == 1 ? Kind::kShortTime : Kind::kLongTime); break;
      case 'c': add_expansion(Kind::kDateTime); break;
      case 'e': add(Kind::kYear, width); break;
      case 'g':
        // The Gregorian calendar names no era.
        break;
      case 'a':
        if (count == 3) {
          add(Kind::kShortDayName, 0);
        } else if (count == 4) {
          add(Kind::kLongDayName, 0);
        } else {
          add_text(pattern.substr(pos, run_end - pos));
        }
        break;
      default: add_text(pattern.substr(pos, run_end - pos)); break;
    }
    last_letter = letter;
    pos = run_end;
  }
  return elements;
}

// Inline in WriteValue(), so that the room's pointer stays in a register.
template <typename Out, typename Value>
inline __attribute__((always_inline)) void DatePattern::Apply(const Value& value, Out* out,
                                                              const Piece* first,
                                                              const Piece* end) const {
  const char* const texts = texts_.data();
  for (const Piece* piece = first; piece != end; ++piece) {
    // What lies past the cut is not worth making.
    if (out->Full()) return;
    switch (piece->op) {
      case Op::kChar: out->Push(piece->c); break;
      case Op::kText: out->Text(texts + piece->text.at, piece->text.size); break;
      case Op::kNumber1: out->Number(value.Field(*piece), 1, *piece); break;
      case Op::kNumber2: out->Number(value.Field(*piece), 2, *piece); break;
      case Op::kNumber4: out->Number(value.Field(*piece), 4, *piece); break;
      case Op::kYearOfCentury: out->Number(value.Field(kYearField) % 100, 2, *piece); break;
      case Op::kHour12: {
        const int hour = value.Field(kHourField) % 12;
        out->Number(hour == 0 ? 12 : hour, piece->width, *piece);
        break;
      }
      case Op::kMarker: {
        const TextRef text = value.Field(kHourField) < 12 ? piece->text : piece->other;
        out->Text(texts + text.at, text.size);
        break;
      }
      case Op::kShortDayName:
      case Op::kLongDayName: {
        const int month = value.Field(kMonthField);
        if (ValidMonth(month)) {
          const int weekday = DayOfWeek(value.Field(kYearField), month, value.Field(kDayField));
          out->Name(piece->op == Op::kShortDayName ? settings_.short_day_names[weekday]
                                                   : settings_.long_day_names[weekday]);
        }
        break;
      }
      case Op::kShortMonthName:
      case Op::kLongMonthName: {
        const int month = value.Field(kMonthField);
        if (ValidMonth(month)) {
          out->Name(piece->op == Op::kShortMonthName ? settings_.short_month_names[month - 1]
                                                     : settings_.long_month_names[month - 1]);
        }
        break;
      }
      case Op::kIfTime:
        if (value.Field(kHourField) == 0 && value.Field(kMinuteField) == 0 &&
            value.Field(kSecondField) == 0) {
          piece += piece->skip;
        } else if (piece->suffix) {
          out->Push(piece->c);
        }
        break;
      default:  // every piece has one of the ops above
        __builtin_unreachable();
    }
  }
}

template <typename Value>
char* DatePattern::WriteValue(const Value& value, char* out) const {
  if (!cut_) {
    Room room(out);
    Apply(value, &room, pieces_.data(), pieces_.data() + pieces_.size());
    return room.end();
  }
  CutText text;
  Apply(value, &text, pieces_.data(), pieces_.data() + pieces_.size());
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

void DatePattern::Append(const DateTimeValue& value, std::string* out) const {
  char text[kMaxOutput + kTextPadding];
  out->append(text, static_cast<size_t>(Write(value, text) - text));
}

char* DatePattern::Write(const DateTimeValue& value, char* out) const {
  return WriteValue(GivenValue(value), out);
}

char* DatePattern::WritePacked(uint64_t packed, char* out) const {
  // A year of more than four digits would widen its number.
  if (!table_pieces_.empty() && (packed >> kCalendarBits[kYearField].shift) < 10000) {
    return WriteByTables(packed, out);
  }
  return WriteValue(PackedValue(packed), out);
}

void DatePattern::MakeTableForm() {
  if (cut_) return;
  std::vector<TablePiece> steps;
  std::vector<TextByValue> texts;
  // The piece's text for each of `values` values of the field held in a
  // packed value from `shift` up, found by applying the piece to each.
  auto add_table = [&](const Piece& piece, TableStep step, int shift, uint64_t mask,
                       uint64_t values) {
    steps.push_back(
        {step, static_cast<uint8_t>(shift), 0, '\0', static_cast<uint32_t>(texts.size()), mask});
    for (uint64_t value = 0; value < values; ++value) {
      char text[kMaxOutput + kTextPadding];
      Room room(text);
      Apply(PackedValue(value << shift), &room, &piece, &piece + 1);
      const auto size = static_cast<size_t>(room.end() - text);
      if (size > sizeof(uint64_t)) return false;
      TextByValue entry{0, size};
      std::memcpy(&entry.word, text, size);
      texts.push_back(entry);
    }
    return true;
  };
  // A table for every value the field's bits hold.
  auto add_field_table = [&](const Piece& piece, int field) {
    const CalendarBits bits = kCalendarBits[field];
    const uint64_t mask = (uint64_t{1} << bits.width) - 1;
    return add_table(piece, TableStep::kLookUp, bits.shift, mask, mask + 1);
  };
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& piece = pieces_[i];
    bool made = true;
    switch (piece.op) {
      case Op::kChar:
      case Op::kText: made = add_table(piece, TableStep::kLookUp, 0, 0, 1); break;
      case Op::kNumber1:
      case Op::kNumber2:
      case Op::kNumber4:
        if (piece.field != kYearField) {
          made = add_field_table(piece, piece.field);
        } else if (piece.op == Op::kNumber4) {
          steps.push_back({TableStep::kYear, piece.shift, static_cast<uint8_t>(piece.suffix),
                           piece.c, 0, piece.mask});
        } else {
          return;  // a year's width varies
        }
        break;
      case Op::kYearOfCentury: {
        const CalendarBits year = kCalendarBits[kYearField];
        made =
            add_table(piece, TableStep::kCentury, year.shift, (uint64_t{1} << year.width) - 1, 100);
        break;
      }
      case Op::kHour12:
      case Op::kMarker: made = add_field_table(piece, kHourField); break;
      case Op::kShortMonthName:
      case Op::kLongMonthName: made = add_field_table(piece, kMonthField); break;
      case Op::kIfTime:
        // Only where what it skips reaches the end.
        if (i + piece.skip != pieces_.size() - 1) return;
        steps.push_back({TableStep::kIfTime, 0, static_cast<uint8_t>(piece.suffix), piece.c, 0, 0});
        break;
      default: return;  // a day's name needs the whole date
    }
    if (!made) return;
  }
  JoinTables(std::move(steps), texts);
}

namespace {

// The bits a lookup's field takes in a packed value, from its shift up.
int FieldWidth(uint64_t mask) { return __builtin_popcountll(mask); }

}  // namespace

// Two lookups in a row whose fields lie next to each other in a packed value
// (a day and a month, an hour and its minute) or where one is fixed text
// become one lookup by both fields, as long as every text of the two fits a
// word and the table stays small. m/d/ becomes one step, and so does dd.mm.
void DatePattern::JoinTables(std::vector<TablePiece> steps, const std::vector<TextByValue>& texts) {
  constexpr int kMostJoinedBits = 11;
  std::vector<TablePiece> joined;
  std::vector<TextByValue> joined_texts;
  // The text of `step` for a packed value, from the tables made so far.
  auto text_of = [&](const TablePiece& step, const std::vector<TextByValue>& from,
                     uint64_t packed) {
    return from[step.table + ((packed >> step.shift) & step.mask)];
  };
  for (const TablePiece& step : steps) {
    // The step as it is, its table copied over.
    TablePiece next = step;
    const size_t entries = step.step == TableStep::kLookUp    ? step.mask + 1
                           : step.step == TableStep::kCentury ? 100
                                                              : 0;
    next.table = static_cast<uint32_t>(joined_texts.size());
    joined_texts.insert(joined_texts.end(), texts.begin() + step.table,
                        texts.begin() + static_cast<ptrdiff_t>(step.table + entries));
    if (step.step == TableStep::kLookUp && !joined.empty() &&
        joined.back().step == TableStep::kLookUp) {
      const TablePiece& last = joined.back();
      const int last_width = FieldWidth(last.mask);
      const int next_width = FieldWidth(next.mask);
      const int low = last_width == 0   ? next.shift
                      : next_width == 0 ? last.shift
                                        : std::min(last.shift, next.shift);
      const int high = std::max(last_width == 0 ? 0 : last.shift + last_width,
                                next_width == 0 ? 0 : next.shift + next_width);
      const int width = std::max(high - low, 0);
      const bool adjacent = last_width == 0 || next_width == 0 ||
                            last.shift + last_width == next.shift ||
                            next.shift + next_width == last.shift;
      if (adjacent && width <= kMostJoinedBits) {
        std::vector<TextByValue> table;
        for (uint64_t value = 0; value < (uint64_t{1} << width); ++value) {
          const uint64_t packed = value << low;
          const TextByValue first = text_of(last, joined_texts, packed);
          const TextByValue second = text_of(next, joined_texts, packed);
          if (first.size + second.size > sizeof(uint64_t)) break;
          const uint64_t second_word = second.size == 0 ? 0 : second.word << (8 * first.size);
          table.push_back({first.word | second_word, first.size + second.size});
        }
        if (table.size() == (uint64_t{1} << width)) {
          joined_texts.resize(last.table);
          joined.back() = {TableStep::kLookUp,
                           static_cast<uint8_t>(low),
                           0,
                           '\0',
                           static_cast<uint32_t>(joined_texts.size()),
                           (uint64_t{1} << width) - 1};
          joined_texts.insert(joined_texts.end(), table.begin(), table.end());
          continue;
        }
      }
    }
    joined.push_back(next);
  }
  table_pieces_ = std::move(joined);
  texts_by_value_ = std::move(joined_texts);
}

// Each word written may pass its text's end by up to 7 bytes, within the
// room: the room holds every piece's longest text and 16 bytes more.
char* DatePattern::WriteByTables(uint64_t packed, char* out) const {
  constexpr uint64_t kTimeBits = (uint64_t{1} << kCalendarBits[kDayField].shift) - 1;
  const TextByValue* const texts = texts_by_value_.data();
  for (const TablePiece& piece : table_pieces_) {
    uint64_t field = (packed >> piece.shift) & piece.mask;
    if (piece.step != TableStep::kLookUp) {
      if (piece.step == TableStep::kCentury) {
        // The year is below 10000 here: 32 bits divide faster.
        field = static_cast<uint32_t>(field) % 100;
      } else if (piece.step == TableStep::kYear) {
        const auto year = static_cast<unsigned>(field);
        out = WriteTwoDigits(WriteTwoDigits(out, year / 100), year % 100);
        *out = piece.suffix;
        out += piece.suffix_size;
        continue;
      } else {  // kIfTime
        if ((packed & kTimeBits) == 0) return out;
        *out = piece.suffix;
        out += piece.suffix_size;
        continue;
      }
    }
    const TextByValue& text = texts[piece.table + field];
    std::memcpy(out, &text.word, sizeof text.word);
    out += text.size;
  }
  return out;
}

namespace {

// Whether `key` takes the run of `count` times `letter` (lower case), the
// nearest letter before it being `last_letter`.
bool TakesRun(PatternKey key, char letter, size_t count, char last_letter) {
  if (key == PatternKey::kShortDate) {
    switch (letter) {
      case 'd':
      case 'm': return count <= 4;
      case 'y': return count == 2 || count == 4;
      default: return false;
    }
  }
  switch (letter) {
    case 'h':
    case 'n':
    case 's': return count <= 2;
    // Minutes after an hour, as in "hh:mm"; anywhere else a month.
    case 'm': return count <= 2 && last_letter == 'h';
    default: return false;
  }
}

}  // namespace

std::string UnsupportedPatternElement(const std::string& pattern, PatternKey key) {
  char last_letter = '\0';  // the nearest letter so far, outside quotes
  size_t pos = 0;
  while (pos < pattern.size()) {
    const char c = pattern[pos];
    if (IsQuote(c)) {
      pos = SkipQuoted(pattern, pos);
      continue;
    }
    if (!IsAsciiLetter(c)) {
      ++pos;
      continue;
    }
    const char letter = AsciiLower(c);
    const size_t marker_length = letter == 'a' ? MarkerLengthAt(pattern, pos) : 0;
    size_t end = pos + marker_length;
    bool taken = key == PatternKey::kLongTime;
    if (marker_length == 0) {
      end = pos + 1;
      while (end < pattern.size() && AsciiLower(pattern[end]) == letter) ++end;
      taken = TakesRun(key, letter, end - pos, last_letter);
    }
    if (!taken) return pattern.substr(pos, end - pos);
    last_letter = AsciiLower(pattern[end - 1]);
    pos = end;
  }
  return "";
}

std::string SupportedPatternElements(PatternKey key) {
  return key == PatternKey::kShortDate
             ? "d, dd, ddd, dddd, m, mm, mmm, mmmm, yy, yyyy, Text in Anführungszeichen"
             : "h, hh, n, nn, m und mm nach h, s, ss, AM/PM, A/P, AMPM, Text in Anführungszeichen";
}

DateTimeForms::DateTimeForms(const FormatSettings& settings)
    : date(settings.short_date_pattern, settings),
      time(settings.long_time_pattern, settings),
      date_time("c", settings) {}
