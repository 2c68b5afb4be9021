/*
 * Checks StrftimeItem, which derives locale items from a StrftimeFormats value holding a date
 * format, a time format and a twelve-hour format. Date items come from the first format and time
 * items from the other two. Items that no format describes, such as month names or the decimal
 * separator, get no answer.
 */
#include "base/strftime_items.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Item(LocaleItem item, const StrftimeFormats& formats) {
  std::string text;
  if (!StrftimeItem(item, formats, &text)) return "<none>";
  return text;
}

// The short pattern puts / where the date's own separator stands. The long pattern follows the
// order of the fields: day first, month first or year first. Literal text that the pattern could
// read as elements goes in double quotes, and a double quote itself goes in apostrophes.
TEST(StrftimeItemsTest, DateFormats) {
  const struct {
    const char* date_format;
    const char* separator;
    const char* short_pattern;
    const char* long_pattern;
  } cases[] = {
      {"%d.%m.%Y", ".", "dd/MM/yyyy", "d MMMM yyyy"},
      {"%m/%d/%Y", "/", "MM/dd/yyyy", "MMMM d, yyyy"},
      {"%D", "/", "MM/dd/yy", "MMMM d, yyyy"},
      {"%F", "-", "yyyy/MM/dd", "yyyy MMMM d"},
      {"%Ey-%Om-%Od", "-", "yy/MM/dd", "yyyy MMMM d"},
      {"%-d.%-m.%y", ".", "d/M/yy", "d MMMM yyyy"},
      {"%e %b %Y", "<none>", "d MMM yyyy", "d MMMM yyyy"},
      {"%A, %B %e, %Y", ",", "dddd/ MMMM d/ yyyy", "MMMM d, yyyy"},
      {"%a %d", "<none>", "ddd dd", "<none>"},
      // Literal text that the pattern would read as elements is quoted.
      {"%d.%m.%Y \xD0\xB3.", ".", "dd/MM/yyyy \xD0\xB3/", "d MMMM yyyy"},
      {"%Y\xE5\xB9\xB4%m\xE6\x9C\x88%d\xE6\x97\xA5", "<none>",
       "yyyy\xE5\xB9\xB4MM\xE6\x9C\x88"
       "dd\xE6\x97\xA5",
       "yyyy MMMM d"},
      {"%d de %B de %Y", "<none>", "dd \"de\" MMMM \"de\" yyyy", "d MMMM yyyy"},
      {"%d.%m.%Y h", ".", "dd/MM/yyyy \"h\"", "d MMMM yyyy"},
      {"%Y:%m\"%d'x", ":", "yyyy/MM'\"'dd\"'x\"", "yyyy MMMM d"},
      {"%d%%%m", "%", "dd/MM", "<none>"},
  };
  for (const auto& c : cases) {
    StrftimeFormats formats{c.date_format, "%D", ""};
    EXPECT_EQ(Item(LocaleItem::kDateSeparator, formats), c.separator) << c.date_format;
    EXPECT_EQ(Item(LocaleItem::kShortDatePattern, formats), c.short_pattern) << c.date_format;
    EXPECT_EQ(Item(LocaleItem::kLongDatePattern, formats), c.long_pattern) << c.date_format;
  }
}

// When the time format shows an hour, clock is 1 for a 24-hour field and 0 for %I, %l or %r. With
// no hour it follows the twelve-hour format, giving 0 when one is set. The mark position is 1 only
// when %p comes before the hour.
TEST(StrftimeItemsTest, TimeFormats) {
  const struct {
    const char* time_format;
    const char* twelve_hour_format;
    const char* separator;
    const char* leading_zero;
    const char* clock;
    const char* mark_position;
  } cases[] = {
      {"%T", "", ":", "1", "1", "0"},
      {"%H.%M.%S", "", ".", "1", "1", "0"},
      {"%k:%M", "", ":", "0", "1", "0"},
      {"%-H:%M", "", ":", "0", "1", "0"},
      {"%R", "%I:%M %p", ":", "1", "1", "0"},
      {"%r", "%I:%M:%S %p", ":", "1", "0", "0"},
      {"%l:%M:%S %p", "%l:%M:%S %p", ":", "0", "0", "0"},
      {"%p %I:%M:%S", "%p %I:%M:%S", ":", "1", "0", "1"},
      {"%r", "", ":", "1", "0", "0"},
      {"%M", "", "<none>", "<none>", "1", "0"},
      {"%M", "%I:%M %p", "<none>", "<none>", "0", "0"},
  };
  for (const auto& c : cases) {
    StrftimeFormats formats{"%D", c.time_format, c.twelve_hour_format};
    EXPECT_EQ(Item(LocaleItem::kTimeSeparator, formats), c.separator) << c.time_format;
    EXPECT_EQ(Item(LocaleItem::kHourLeadingZero, formats), c.leading_zero) << c.time_format;
    EXPECT_EQ(Item(LocaleItem::kClock, formats), c.clock) << c.time_format;
    EXPECT_EQ(Item(LocaleItem::kTimeMarkPosition, formats), c.mark_position) << c.time_format;
  }
}

TEST(StrftimeItemsTest, NamesAreNotStrftimeItems) {
  StrftimeFormats formats{"%D", "%T", ""};
  EXPECT_EQ(Item(LocaleItem::kLongMonthName, formats), "<none>");
  EXPECT_EQ(Item(LocaleItem::kDecimalSeparator, formats), "<none>");
}

}  // namespace
