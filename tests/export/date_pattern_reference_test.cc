// The date writers checked against the element-by-element interpreter that
// wrote the row text's dates before the patterns were compiled into pieces:
// every pattern, setting and value is to give the same bytes. The reference
// below is that interpreter as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/ascii.h"
#include "db/fields.h"
#include "export/date_pattern.h"
#include "export/format_settings.h"

namespace {

// One application's output is cut after this many bytes.
constexpr size_t kMaxOutput = 256;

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

class ReferencePattern {
 public:
  ReferencePattern(const std::string& pattern, const FormatSettings& settings);

  // Appends the value's text to *out.
  void Append(const DateTimeValue& value, std::string* out) const;

 private:
  enum class Kind {
    kLiteral,  // text
    kDay,      // width 1 or 2
    kShortDayName,
    kLongDayName,
    kMonth,  // width 1 or 2
    kShortMonthName,
    kLongMonthName,
    kYear,           // at least `width` digits
    kYearOfCentury,  // two digits
    kHour,           // width 1 or 2, on the 24-hour clock
    kHour12,         // width 1 or 2, on the 12-hour clock
    kMinute,         // width 1 or 2
    kSecond,         // width 1 or 2
    kMarker,         // text before noon, other_text after
    kShortDate,      // the expansions, at the top level only
    kLongDate,
    kShortTime,
    kLongTime,
    kDateTime,
  };
  struct Element {
    Kind kind;
    int width;
    std::string text;
    std::string other_text;
  };
  using Elements = std::vector<Element>;
  struct Text;

  Elements Compile(const std::string& pattern, bool top_level) const;
  void AppendElements(const Elements& elements, const DateTimeValue& value, Text* out) const;

  FormatSettings settings_;
  Elements elements_;
  // The expansions the top-level pattern uses; empty when it uses none.
  Elements short_date_;
  Elements long_date_;
  Elements short_time_;
  Elements long_time_;
};

// One application's text, built on the stack and cut after kMaxOutput bytes
// as it grows, so that it reaches the caller's string in one piece.
struct ReferencePattern::Text {
  char data[kMaxOutput];
  size_t size = 0;

  bool Full() const { return size >= kMaxOutput; }
  void Push(char c) {
    if (size < kMaxOutput) data[size++] = c;
  }
  void Append(const char* text, size_t length) {
    length = std::min(length, kMaxOutput - size);
    std::memcpy(data + size, text, length);
    size += length;
  }
  void Append(const std::string& text) { Append(text.data(), text.size()); }

  // Days, months, hours, minutes and seconds are the common case: kept cheap.
  void Number(int value, int width) {
    if (value >= 0 && value < 100 && width <= 2) {
      if (value >= 10 || width == 2) Push(static_cast<char>('0' + value / 10));
      Push(static_cast<char>('0' + value % 10));
      return;
    }
    char digits[16];
    char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (int length = static_cast<int>(end - digits); length < width; ++length) Push('0');
    Append(digits, static_cast<size_t>(end - digits));
  }
};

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

ReferencePattern::ReferencePattern(const std::string& pattern, const FormatSettings& settings)
    : settings_(settings), elements_(Compile(pattern, true)) {
  for (const Element& element : elements_) {
    bool date = element.kind == Kind::kShortDate || element.kind == Kind::kDateTime;
    bool time = element.kind == Kind::kLongTime || element.kind == Kind::kDateTime;
    if (date && short_date_.empty()) short_date_ = Compile(settings_.short_date_pattern, false);
    if (time && long_time_.empty()) long_time_ = Compile(settings_.long_time_pattern, false);
    if (element.kind == Kind::kLongDate && long_date_.empty()) {
      long_date_ = Compile(settings_.long_date_pattern, false);
    }
    if (element.kind == Kind::kShortTime && short_time_.empty()) {
      short_time_ = Compile(settings_.short_time_pattern, false);
    }
  }
}

ReferencePattern::Elements ReferencePattern::Compile(const std::string& pattern,
                                                     bool top_level) const {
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

void ReferencePattern::Append(const DateTimeValue& value, std::string* out) const {
  Text text;
  AppendElements(elements_, value, &text);
  out->append(text.data, text.size);
}

void ReferencePattern::AppendElements(const Elements& elements, const DateTimeValue& value,
                                      Text* out) const {
  for (const Element& element : elements) {
    // What lies past the cut is not worth making.
    if (out->Full()) return;
    switch (element.kind) {
      case Kind::kLiteral:
        // Mostly a single separator.
        if (element.text.size() == 1) {
          out->Push(element.text[0]);
        } else {
          out->Append(element.text);
        }
        break;
      case Kind::kDay: out->Number(value.day, element.width); break;
      case Kind::kShortDayName:
      case Kind::kLongDayName:
        if (ValidMonth(value.month)) {
          int weekday = DayOfWeek(value.year, value.month, value.day);
          out->Append(element.kind == Kind::kShortDayName ? settings_.short_day_names[weekday]
                                                          : settings_.long_day_names[weekday]);
        }
        break;
      case Kind::kMonth: out->Number(value.month, element.width); break;
      case Kind::kShortMonthName:
        if (ValidMonth(value.month)) out->Append(settings_.short_month_names[value.month - 1]);
        break;
      case Kind::kLongMonthName:
        if (ValidMonth(value.month)) out->Append(settings_.long_month_names[value.month - 1]);
        break;
      case Kind::kYear: out->Number(value.year, element.width); break;
      case Kind::kYearOfCentury: out->Number(value.year % 100, 2); break;
      case Kind::kHour: out->Number(value.hour, element.width); break;
      case Kind::kHour12:
        out->Number(value.hour % 12 == 0 ? 12 : value.hour % 12, element.width);
        break;
      case Kind::kMinute: out->Number(value.minute, element.width); break;
      case Kind::kSecond: out->Number(value.second, element.width); break;
      case Kind::kMarker: out->Append(value.hour < 12 ? element.text : element.other_text); break;
      case Kind::kShortDate: AppendElements(short_date_, value, out); break;
      case Kind::kLongDate: AppendElements(long_date_, value, out); break;
      case Kind::kShortTime: AppendElements(short_time_, value, out); break;
      case Kind::kLongTime: AppendElements(long_time_, value, out); break;
      case Kind::kDateTime:
        AppendElements(short_date_, value, out);
        if (value.hour != 0 || value.minute != 0 || value.second != 0) {
          out->Push(' ');
          AppendElements(long_time_, value, out);
        }
        break;
    }
  }
}

// A pattern of random elements: every element of the pattern language in
// both letter cases, separators, quoted and open text, other letters, and
// now and then text long enough for the 256-byte cut.
std::string RandomPattern(std::mt19937_64& random) {
  static const char* const kTokens[] = {
      "d",     "dd", "ddd", "dddd",  "ddddd", "dddddd", "m",    "mm",    "mmm",      "mmmm",
      "mmmmm", "y",  "yy",  "yyy",   "yyyy",  "yyyyy",  "e",    "ee",    "eee",      "g",
      "gg",    "h",  "hh",  "hhh",   "n",     "nn",     "s",    "ss",    "z",        "zzz",
      "t",     "tt", "c",   "AM/PM", "am/pm", "A/P",    "a/p",  "AMPM",  "ampm",     "Am/pM",
      "a",     "aa", "aaa", "aaaa",  "D",     "MM",     "YYYY", "HH",    "NN",       "SS",
      "/",     ":",  " ",   ".",     "-",     ",",      "\t",   "\\",    "'x:y/'",   "\"h\"",
      "'open", "\"", "x",   "T",     "q",     "0",      "h:mm", "mm:ss", "hh:nn:ss", "dd.mm.yyyy"};
  std::string pattern;
  const int count = static_cast<int>(random() % 9);
  for (int i = 0; i < count; ++i) {
    if (random() % 40 == 0) {
      pattern += "'" + std::string(100 + random() % 200, 'x') + "'";
    } else {
      pattern += kTokens[random() % (sizeof kTokens / sizeof kTokens[0])];
    }
  }
  return pattern;
}

std::string RandomName(std::mt19937_64& random) {
  const size_t length = random() % 50 == 0 ? 100 + random() % 100 : random() % 12;
  std::string name;
  for (size_t i = 0; i < length; ++i) name += static_cast<char>('a' + random() % 26);
  return name;
}

FormatSettings RandomSettings(std::mt19937_64& random) {
  FormatSettings settings = DefaultFormatSettings();
  static const char kSeparators[] = {'/', '.', '-', ':', ' ', '\t', 'x'};
  settings.date_separator = kSeparators[random() % sizeof kSeparators];
  settings.time_separator = kSeparators[random() % sizeof kSeparators];
  if (random() % 2 == 0) {
    settings.short_date_pattern = RandomPattern(random);
    settings.long_date_pattern = RandomPattern(random);
    settings.short_time_pattern = RandomPattern(random);
    settings.long_time_pattern = RandomPattern(random);
  }
  if (random() % 2 == 0) {
    settings.am_string = RandomName(random);
    settings.pm_string = RandomName(random);
    for (std::string& name : settings.short_month_names) name = RandomName(random);
    for (std::string& name : settings.long_month_names) name = RandomName(random);
    for (std::string& name : settings.short_day_names) name = RandomName(random);
    for (std::string& name : settings.long_day_names) name = RandomName(random);
  }
  return settings;
}

int DaysIn(int year, int month) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// A value as a fetched row holds it: midnight, noon and the last second
// before them often, as the time's text turns there.
DateTimeValue RandomCalendarValue(std::mt19937_64& random) {
  DateTimeValue value{};
  value.year = static_cast<int>(1 + random() % 9999);
  value.month = static_cast<int>(1 + random() % 12);
  value.day =
      static_cast<int>(1 + random() % static_cast<uint64_t>(DaysIn(value.year, value.month)));
  switch (random() % 5) {
    case 0: break;  // midnight
    case 1:
      value.hour = random() % 2 == 0 ? 12 : 11;
      value.minute = value.hour == 12 ? 0 : 59;
      value.second = value.hour == 12 ? 0 : 59;
      break;
    default:
      value.hour = static_cast<int>(random() % 24);
      value.minute = static_cast<int>(random() % 60);
      value.second = static_cast<int>(random() % 60);
      break;
  }
  return value;
}

// Any fields at all, which a pattern has a text for too.
DateTimeValue RandomAnyValue(std::mt19937_64& random) {
  auto any = [&random]() {
    switch (random() % 4) {
      case 0: return static_cast<int>(static_cast<int32_t>(random()));
      case 1: return -static_cast<int>(random() % 200);
      default: return static_cast<int>(random() % 20000);
    }
  };
  DateTimeValue value{};
  value.year = any();
  value.month = random() % 2 == 0 ? static_cast<int>(1 + random() % 12) : any();
  value.day = any();
  value.hour = any();
  value.minute = any();
  value.second = any();
  return value;
}

// Writes through Write() or WritePacked() into room() bytes followed by a
// guard, which must stay as it is.
template <typename Writer>
std::string WrittenInRoom(const DatePattern& pattern, Writer write) {
  constexpr char kGuard = '\x7f';
  std::vector<char> buffer(pattern.room() + 16, kGuard);
  char* end = write(buffer.data());
  EXPECT_LE(static_cast<size_t>(end - buffer.data()), pattern.room());
  for (size_t i = pattern.room(); i < buffer.size(); ++i) EXPECT_EQ(buffer[i], kGuard);
  return std::string(buffer.data(), end);
}

TEST(DatePatternAgreementTest, PiecesWriteWhatTheInterpreterWrote) {
  std::mt19937_64 random(20261213);
  size_t compared = 0;
  for (int round = 0; round < 4000; ++round) {
    const FormatSettings settings = RandomSettings(random);
    const std::string text = RandomPattern(random);
    const ReferencePattern reference(text, settings);
    const DatePattern pattern(text, settings);
    // The row text's own forms too, whose expansions read the settings.
    const ReferencePattern reference_c("c", settings);
    const DatePattern pattern_c("c", settings);
    for (int i = 0; i < 250; ++i) {
      const bool calendar = random() % 4 != 0;
      const DateTimeValue value = calendar ? RandomCalendarValue(random) : RandomAnyValue(random);
      for (int form = 0; form < 2; ++form) {
        const ReferencePattern& slow = form == 0 ? reference : reference_c;
        const DatePattern& fast = form == 0 ? pattern : pattern_c;
        std::string expected;
        slow.Append(value, &expected);
        std::string appended = "#";
        fast.Append(value, &appended);
        ASSERT_EQ(appended, "#" + expected) << "pattern " << (form == 0 ? text : "c");
        ASSERT_EQ(WrittenInRoom(fast, [&](char* at) { return fast.Write(value, at); }), expected);
        if (calendar) {
          const uint64_t packed = PackCalendar(value);
          ASSERT_EQ(WrittenInRoom(fast, [&](char* at) { return fast.WritePacked(packed, at); }),
                    expected);
        }
        ++compared;
      }
    }
  }
  EXPECT_EQ(compared, 2000000u);
}

}  // namespace
