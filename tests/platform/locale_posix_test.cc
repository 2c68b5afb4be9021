/*
 * Tests how platform::InitLocale turns the locale variables into the settings that
 * platform::GetLocaleItem reports and that the row formatting built from ReadFormatSettings uses,
 * and how platform::UseNamedLocale replaces them. The LocaleTest fixture clears every locale
 * variable before each test and restores them afterwards, then reruns InitLocale and resets the
 * process locale. Each test sets only the variables it needs and calls InitLocale through
 * UseVariables before reading anything. Tests skip when the locale they need is not installed, so
 * a missing locale never passes as the neutral one.
 */
#include <locale.h>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "export/date_pattern.h"
#include "export/format_settings.h"
#include "export/number_text.h"
#include "platform/platform.h"

namespace {

// Every variable that names a locale category.
const char* const kLocaleVariables[] = {
    "LC_ALL",       "LC_CTYPE",       "LC_NUMERIC",        "LC_TIME", "LC_COLLATE",
    "LC_MONETARY",  "LC_MESSAGES",    "LC_PAPER",          "LC_NAME", "LC_ADDRESS",
    "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION", "LANG"};

// Runs each test with the locale variables it sets and nothing else, and
// puts the environment and the process locale back afterwards.
class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // setlocale returns a static buffer that later calls may overwrite, so the name is copied into
    // a string.
    saved_locale_ = std::setlocale(LC_ALL, nullptr);
    for (const char* name : kLocaleVariables) {
      const char* value = std::getenv(name);
      saved_environment_.emplace_back(
          name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
      // With the variable unset, only what the test itself sets can reach InitLocale.
      unsetenv(name);
    }
  }

  // The environment is restored first so that InitLocale rebuilds the settings from it. setlocale
  // runs last because InitLocale itself changes the process locale, as the character-set test
  // shows.
  void TearDown() override {
    for (const auto& [name, value] : saved_environment_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
    platform::InitLocale();
    std::setlocale(LC_ALL, saved_locale_.c_str());
  }

  static bool Installed(const char* name) {
    // newlocale probes for the locale without touching the process locale; a null result means the
    // machine lacks it.
    locale_t locale = newlocale(LC_ALL_MASK, name, nullptr);
    if (locale == nullptr) return false;
    freelocale(locale);
    return true;
  }

  // Sets the variables and reads the regional settings from them as the
  // program does at start-up.
  static void UseVariables(const std::vector<std::pair<const char*, const char*>>& variables) {
    for (const auto& [name, value] : variables) setenv(name, value, 1);
    platform::InitLocale();
  }

  // False when the machine lacks the locale.
  static bool Use(const char* name) {
    if (!Installed(name)) return false;
    UseVariables({{"LC_ALL", name}});
    return true;
  }

  static std::string Get(LocaleItem item, int index = 0) {
    std::string text;
    if (!platform::GetLocaleItem(item, index, &text)) return "<none>";
    return text;
  }

  // Formats 2.5 and 15 July 2003 13:05:09 as the row text would.
  static std::string RowForms() {
    FormatSettings settings = ReadFormatSettings();
    DateTimeForms forms(settings);
    std::string text;
    AppendFloatText(2.5, settings.decimal_separator, &text);
    text += '|';
    forms.date.Append({2003, 7, 15, 0, 0, 0}, &text);
    text += '|';
    // A time on its own carries the date 30 December 1899; fields run year, month, day, hour,
    // minute, second.
    forms.time.Append({1899, 12, 30, 13, 5, 9}, &text);
    text += '|';
    forms.date_time.Append({2003, 7, 15, 13, 5, 9}, &text);
    text += '|';
    // With midnight as the time, the date-time form prints only the date, as every expected row
    // shows.
    forms.date_time.Append({2003, 7, 15, 0, 0, 0}, &text);
    return text;
  }

 private:
  std::string saved_locale_;
  // The names point into kLocaleVariables, which outlives the fixture.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_environment_;
};

TEST_F(LocaleTest, German) {
  if (!Use("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  EXPECT_EQ(Get(LocaleItem::kDecimalSeparator), ",");
  EXPECT_EQ(Get(LocaleItem::kDateSeparator), ".");
  EXPECT_EQ(Get(LocaleItem::kTimeSeparator), ":");
  // The pattern keeps '/' while the row prints '.', so the date separator is applied when the
  // pattern is used.
  EXPECT_EQ(Get(LocaleItem::kShortDatePattern), "dd/MM/yyyy");
  EXPECT_EQ(Get(LocaleItem::kAmString), "");
  EXPECT_EQ(Get(LocaleItem::kPmString), "");
  EXPECT_EQ(Get(LocaleItem::kHourLeadingZero), "1");
  // A clock of "1" gives the 24-hour 13:05:09 below; American English gives "0" and 01:05:09 PM.
  EXPECT_EQ(Get(LocaleItem::kClock), "1");
  EXPECT_EQ(Get(LocaleItem::kCalendarType), "1");
  EXPECT_EQ(Get(LocaleItem::kPrimaryLanguage), "de");
  // Month indexes start at 1, so 3 is March; day names start with Sunday at 1 and end with
  // Saturday at 7, and 8 has no name.
  EXPECT_EQ(Get(LocaleItem::kShortMonthName, 3), "M\xC3\xA4r");
  EXPECT_EQ(Get(LocaleItem::kLongMonthName, 3), "M\xC3\xA4rz");
  EXPECT_EQ(Get(LocaleItem::kShortDayName, 1), "So");
  EXPECT_EQ(Get(LocaleItem::kLongDayName, 7), "Samstag");
  EXPECT_EQ(Get(LocaleItem::kLongDayName, 8), "<none>");
  EXPECT_EQ(RowForms(), "2,5|15.07.2003|13:05:09|15.07.2003 13:05:09|15.07.2003");
}

TEST_F(LocaleTest, AmericanEnglish) {
  if (!Use("en_US.UTF-8")) GTEST_SKIP() << "en_US.UTF-8 is not installed";
  EXPECT_EQ(Get(LocaleItem::kDecimalSeparator), ".");
  EXPECT_EQ(Get(LocaleItem::kShortDatePattern), "MM/dd/yyyy");
  EXPECT_EQ(Get(LocaleItem::kLongDatePattern), "MMMM d, yyyy");
  EXPECT_EQ(Get(LocaleItem::kAmString), "AM");
  EXPECT_EQ(Get(LocaleItem::kClock), "0");
  EXPECT_EQ(Get(LocaleItem::kTimeMarkPosition), "0");
  EXPECT_EQ(Get(LocaleItem::kLongMonthName, 7), "July");
  EXPECT_EQ(Get(LocaleItem::kPrimaryLanguage), "en");
  EXPECT_EQ(RowForms(), "2.5|07/15/2003|01:05:09 PM|07/15/2003 01:05:09 PM|07/15/2003");
}

TEST_F(LocaleTest, NeutralLocaleSuppliesNothing) {
  // Machines without C.UTF-8 only skip that name.
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    if (!Use(name)) continue;
    for (LocaleItem item :
         {LocaleItem::kDecimalSeparator, LocaleItem::kDateSeparator, LocaleItem::kShortDatePattern,
          LocaleItem::kAmString, LocaleItem::kClock, LocaleItem::kPrimaryLanguage}) {
      EXPECT_EQ(Get(item), "<none>") << name;
    }
    EXPECT_EQ(Get(LocaleItem::kLongMonthName, 1), "<none>") << name;
    // With nothing supplied, the built-in forms apply: no leading zeros, a two-digit year and a
    // lowercase "pm".
    EXPECT_EQ(RowForms(), "2.5|7/15/03|1:05:09 pm|7/15/03 1:05:09 pm|7/15/03") << name;
  }
}

TEST_F(LocaleTest, NoVariableIsTheNeutralLocale) {
  // SetUp has unset every variable, so this reads an empty environment.
  platform::InitLocale();
  EXPECT_EQ(RowForms(), "2.5|7/15/03|1:05:09 pm|7/15/03 1:05:09 pm|7/15/03");
}

// The variables choose each category as the C library does: LC_ALL before
// the category's own variable before LANG; a locale the machine lacks leaves
// every category neutral.
TEST_F(LocaleTest, NumbersAndTimesFollowTheirOwnCategories) {
  if (!Installed("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  const std::string german = "2,5|15.07.2003|13:05:09|15.07.2003 13:05:09|15.07.2003";
  const std::string german_numbers = "2,5|7/15/03|1:05:09 pm|7/15/03 1:05:09 pm|7/15/03";
  const std::string german_times = "2.5|15.07.2003|13:05:09|15.07.2003 13:05:09|15.07.2003";
  const std::string neutral = "2.5|7/15/03|1:05:09 pm|7/15/03 1:05:09 pm|7/15/03";
  struct Case {
    std::vector<std::pair<const char*, const char*>> variables;
    std::string forms;
  } cases[] = {
      {{{"LANG", "de_DE.UTF-8"}}, german},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_TIME", "C"}}, german_numbers},
      {{{"LC_NUMERIC", "de_DE.UTF-8"}}, german_numbers},
      {{{"LC_NUMERIC", "C"}, {"LC_TIME", "de_DE.UTF-8"}}, german_times},
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LANG", "C"}, {"LC_NUMERIC", "C"}}, german},
      {{{"LC_ALL", "C"}, {"LANG", "de_DE.UTF-8"}}, neutral},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_TIME", "xx_XX.UTF-8"}}, neutral},
  };
  for (const Case& c : cases) {
    std::string names;
    for (const auto& [name, value] : c.variables) names += std::string(name) + "=" + value + " ";
    SCOPED_TRACE(names);
    // UseVariables only sets variables, so without this the previous case's ones would remain.
    for (const char* name : kLocaleVariables) unsetenv(name);
    UseVariables(c.variables);
    EXPECT_EQ(RowForms(), c.forms);
  }
}

// In embedded mode the database engine formats numbers inside this process:
// the user's locale must reach nothing but the character set.
TEST_F(LocaleTest, TheProcessKeepsTheNeutralLocaleButForTheCharacterSet) {
  if (!Use("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  ASSERT_EQ(Get(LocaleItem::kDecimalSeparator), ",");
  // The character set follows the user's locale, while every other category checked stays "C".
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "de_DE.UTF-8");
  for (int category : {LC_NUMERIC, LC_TIME, LC_COLLATE, LC_MONETARY, LC_MESSAGES}) {
    EXPECT_STREQ(std::setlocale(category, nullptr), "C") << category;
  }
  char number[16];
  // The C library still prints a point even though GetLocaleItem reported a comma, so the locale
  // data is read without switching the process's numeric category.
  std::snprintf(number, sizeof number, "%.1f", 2.5);
  EXPECT_STREQ(number, "2.5");
}

// A named locale stands in for the environment's in every category but the
// character set; a name the machine lacks changes nothing.
TEST_F(LocaleTest, ANamedLocaleTakesTheEnvironmentsPlace) {
  if (!Installed("de_DE.UTF-8") || !Installed("en_US.UTF-8")) {
    GTEST_SKIP() << "de_DE.UTF-8 or en_US.UTF-8 is not installed";
  }
  const std::string german = "2,5|15.07.2003|13:05:09|15.07.2003 13:05:09|15.07.2003";
  UseVariables({{"LC_ALL", "en_US.UTF-8"}});
  ASSERT_TRUE(platform::UseNamedLocale("de_DE.UTF-8"));
  EXPECT_EQ(RowForms(), german);
  EXPECT_EQ(Get(LocaleItem::kLongMonthName, 3), "M\xC3\xA4rz");
  // The named locale leaves the character set chosen by the environment in place.
  EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "en_US.UTF-8");
  // A failed call returns false and keeps the German settings in force, as the next row shows.
  EXPECT_FALSE(platform::UseNamedLocale("xx_YY.UTF-8"));
  EXPECT_EQ(RowForms(), german);

  for (const char* name : kLocaleVariables) unsetenv(name);
  UseVariables({});
  // A named locale works with an empty environment as well, and naming "C" brings the neutral
  // forms back.
  ASSERT_TRUE(platform::UseNamedLocale("de_DE.UTF-8"));
  EXPECT_EQ(RowForms(), german);
  ASSERT_TRUE(platform::UseNamedLocale("C"));
  EXPECT_EQ(RowForms(), "2.5|7/15/03|1:05:09 pm|7/15/03 1:05:09 pm|7/15/03");
}

}  // namespace
