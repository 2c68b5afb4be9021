// Date and time patterns: turning a date, a time or a date-time into text
// with the format settings.
//
// A DatePattern is compiled once from its pattern text into a list of fixed
// pieces of text and fields of the value, the expansions below spelled out,
// and then applied to any number of values; applying it parses nothing. It
// copies the settings it needs, so it outlives them. Nothing here fails:
// every pattern has a meaning and every value a text.
//
//   DateTimeForms forms(settings);               // once
//   forms.date_time.Append(value, &line);        // per value, or
//   end = forms.date_time.Write(value, at);      // into room for room() bytes
//
// The pattern language, letters matched without regard to case, a run of the
// same letter being one element:
//   d dd          day of the month (dd: two digits)
//   ddd dddd      short, long day name
//   ddddd         the short date pattern; dddddd and longer the long one
//   m mm          month (mm: two digits); minutes instead when the nearest
//                 letter before the run, outside quotes, is an h
//   mmm mmmm...   short, long month name
//   y yy          year in two digits; yyy and longer in four
//   h hh          hour; on the 12-hour clock when the first "a" after it,
//                 outside quotes and before any further h, begins AM/PM, A/P
//                 or AMPM, or when one of these stands before it
//   n nn, s ss    minute, second; z zzz milliseconds (always 0)
//   t tt...       the short, long time pattern
//   AM/PM A/P     the marker in the letter case written; AMPM the settings'
//                 AM or PM string
//   aaa aaaa      short, long day name; any other "a" stays as written
//   c             the short date pattern, then a blank and the long time
//                 pattern unless the time is 00:00:00
//   e ee...       the year without, with at least two digits (the Gregorian
//                 year: era calendars are not modelled); g gg... nothing
//   / :           the date, time separator
//   "..." '...'   the text between the quotes; an open quote runs to the end
//   anything else itself
// The patterns reached through c, t and ddddd are applied inside the one
// that names them; there the elements c, t and ddddd produce nothing. One
// application's whole output, those expansions included, is cut after 256
// bytes.
//
// The settings file's ShortDate and LongTime replace the locale's short date
// and long time patterns, and take only the elements that make sense for
// them (UnsupportedPatternElement(), before anything is connected):
//   ShortDate     d dd ddd dddd, m mm mmm mmmm, yy yyyy
//   LongTime      h hh, n nn (m mm too where they mean minutes), s ss,
//                 AM/PM A/P AMPM
// and in both quoted text and every byte that is no letter. Anything else
// would write nonsense or the same text for every value: a time in a date,
// "zzz" milliseconds that are always 0, the expansions, which would name the
// replaced pattern itself.
#ifndef QELT_EXPORT_DATE_PATTERN_H_
#define QELT_EXPORT_DATE_PATTERN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db/date_time_value.h"
#include "export/format_settings.h"

// One compiled pattern. A time's text reads only the time fields of the
// value; a date's value has zero time fields.
class DatePattern {
 public:
  DatePattern(const std::string& pattern, const FormatSettings& settings);

  // Appends the value's text to *out.
  void Append(const DateTimeValue& value, std::string* out) const;

  // The room Write() needs, whatever the value: the most bytes a value's
  // text takes (at most 256) and a few it may write past the text's end.
  size_t room() const { return room_; }
  // Writes the value's text at `out`, which has room() bytes, and returns
  // its end.
  char* Write(const DateTimeValue& value, char* out) const;
  // The same for a value packed as PackCalendar() packs it.
  char* WritePacked(uint64_t packed, char* out) const;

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
    kIfTime,  // only in pieces: the next `width` pieces only when the time is not 00:00:00
  };
  struct Element {
    Kind kind;
    int width;
    std::string text;
    std::string other_text;
  };
  using Elements = std::vector<Element>;
  // What a piece writes, a field given by its place in DateTimeValue. A
  // number with `suffix` is followed by the byte `c`, and so is a kIfTime
  // whose pieces are written.
  enum class Op : uint8_t {
    kChar,     // the byte `c`
    kText,     // the text `text`
    kNumber1,  // the field without a leading zero
    kNumber2,  // the field in two digits at least
    kNumber4,  // the field in four digits at least
    kYearOfCentury,
    kHour12,  // `width` 1 or 2
    kMarker,  // the text `text` before noon, `other` after
    kShortDayName,
    kLongDayName,
    kShortMonthName,
    kLongMonthName,
    kIfTime,  // the next `skip` pieces only when the time is not 00:00:00
  };
  // A piece's text: its place in texts_ and its size.
  struct TextRef {
    uint32_t at;
    uint32_t size;
  };
  struct Piece {
    Op op;
    uint8_t field;
    // Where a packed value holds the field.
    uint8_t shift;
    uint8_t width;
    char c;
    bool suffix;
    uint16_t skip;
    uint64_t mask;
    TextRef text;
    TextRef other;
  };
  class Room;
  class CutText;
  class GivenValue;
  class PackedValue;

  Elements Compile(const std::string& pattern, bool top_level) const;
  // The pieces of the compiled top-level pattern, the expansions spelled
  // out, adjacent literal text joined.
  Elements Flatten(const Elements& elements) const;
  // The most bytes an element of Flatten() writes.
  size_t MaxSize(const Element& element) const;
  // Appends the piece for an element of Flatten(); a byte after a number or
  // a kIfTime joins that piece, unless it lies before `join_from`.
  void AddPiece(const Element& element, size_t join_from);
  TextRef AddText(const std::string& text);
  template <typename Value>
  char* WriteValue(const Value& value, char* out) const;
  // Makes the table form where the pieces allow it.
  void MakeTableForm();
  struct TablePiece;
  struct TextByValue;
  void JoinTables(std::vector<TablePiece> steps, const std::vector<TextByValue>& texts);
  char* WriteByTables(uint64_t packed, char* out) const;
  // Applies the pieces from `first` to before `end`.
  template <typename Out, typename Value>
  void Apply(const Value& value, Out* out, const Piece* first, const Piece* end) const;

  FormatSettings settings_;
  std::vector<Piece> pieces_;
  // The pieces' texts, each followed by bytes 0 so that a short one can be
  // read as a whole word.
  std::string texts_;
  // Whether the pieces' text can pass 256 bytes, where it is cut.
  bool cut_ = false;
  size_t room_ = 0;

  // The table form of a pattern whose every piece writes at most 8 bytes
  // that depend on one small field of a packed value, such as m/d/yy,
  // h:mm:ss am or dd.mm.yyyy: each such piece's text, with the byte that
  // follows it, is looked up by the field's value and copied as one word.
  // The year in four digits and the condition of the c form have steps of
  // their own. Empty where any piece has no such form.
  enum class TableStep : uint8_t {
    kLookUp,   // texts_by_value_[table + field]
    kCentury,  // texts_by_value_[table + field % 100]
    kYear,     // the year's four digits
    kIfTime,   // the end of the text when the time is 00:00:00
  };
  struct TablePiece {
    TableStep step;
    uint8_t shift;        // where a packed value holds the field
    uint8_t suffix_size;  // 1 when a kYear or kIfTime is followed by `suffix`
    char suffix;
    uint32_t table;
    uint64_t mask;
  };
  struct TextByValue {
    uint64_t word;  // the text, zero bytes after it
    uint64_t size;
  };
  std::vector<TablePiece> table_pieces_;
  std::vector<TextByValue> texts_by_value_;
};

// The settings file's keys that give a pattern.
enum class PatternKey { kShortDate, kLongTime };

// The first element of `pattern` that `key` does not take, as written (a run
// of one letter, letter case ignored, such as "T" or "zzz"); empty when it
// takes every element. Elements are found as DatePattern finds them: quoted
// text and bytes that are no letters are none.
std::string UnsupportedPatternElement(const std::string& pattern, PatternKey key);

// The elements `key` takes, listed for a message.
std::string SupportedPatternElements(PatternKey key);

// The three forms of the row text: a date with the short date pattern, a
// time with the long time pattern, a date-time as "c".
struct DateTimeForms {
  explicit DateTimeForms(const FormatSettings& settings);

  DatePattern date;
  DatePattern time;
  DatePattern date_time;
};

#endif  // QELT_EXPORT_DATE_PATTERN_H_
