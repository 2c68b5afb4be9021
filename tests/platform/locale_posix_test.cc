#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "export/date_pattern.h"
#include "export/format_settings.h"
#include "export/number_text.h"
#include "platform/platform.h"

namespace {

// Switches the process locale for one test and puts it back afterwards.
class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override { saved_ = std::setlocale(LC_ALL, nullptr); }
  void TearDown() override { std::setlocale(LC_ALL, saved_.c_str()); }

  // False when the machine lacks the locale.
  bool Use(const char* name) { return std::setlocale(LC_ALL, name) != nullptr; }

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
    forms.time.Append({1899, 12, 30, 13, 5, 9}, &text);
    text += '|';
    forms.date_time.Append({2003, 7, 15, 13, 5, 9}, &text);
    text += '|';
    forms.date_time.Append({2003, 7, 15, 0, 0, 0}, &text);
    return text;
  }

 private:
  std::string saved_;
};

TEST_F(LocaleTest, German) {
  if (!Use("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  EXPECT_EQ(Get(LocaleItem::kDecimalSeparator), ",");
  EXPECT_EQ(Get(LocaleItem::kDateSeparator), ".");
  EXPECT_EQ(Get(LocaleItem::kTimeSeparator), ":");
  EXPECT_EQ(Get(LocaleItem::kShortDatePattern), "dd/MM/yyyy");
  EXPECT_EQ(Get(LocaleItem::kAmString), "");
  EXPECT_EQ(Get(LocaleItem::kPmString), "");
  EXPECT_EQ(Get(LocaleItem::kHourLeadingZero), "1");
  EXPECT_EQ(Get(LocaleItem::kClock), "1");
  EXPECT_EQ(Get(LocaleItem::kCalendarType), "1");
  EXPECT_EQ(Get(LocaleItem::kPrimaryLanguage), "de");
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
  EXPECT_EQ(RowForms(),
            "2.5|07/15/2003|01:05:09 PM|07/15/2003 01:05:09 PM|07/15/2003");
}

TEST_F(LocaleTest, NeutralLocaleSuppliesNothing) {
  for (const char* name : {"C", "POSIX", "C.UTF-8"}) {
    if (!Use(name)) continue;
    for (LocaleItem item : {LocaleItem::kDecimalSeparator, LocaleItem::kDateSeparator,
                            LocaleItem::kShortDatePattern, LocaleItem::kAmString,
                            LocaleItem::kClock, LocaleItem::kPrimaryLanguage}) {
      EXPECT_EQ(Get(item), "<none>") << name;
    }
    EXPECT_EQ(Get(LocaleItem::kLongMonthName, 1), "<none>") << name;
    EXPECT_EQ(RowForms(), "2.5|7/15/03|1:05:09 pm|7/15/03 1:05:09 pm|7/15/03") << name;
  }
}

TEST_F(LocaleTest, NumbersAndTimesFollowTheirOwnCategories) {
  if (!Use("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  std::setlocale(LC_TIME, "C");
  EXPECT_EQ(Get(LocaleItem::kDecimalSeparator), ",");
  EXPECT_EQ(Get(LocaleItem::kShortDatePattern), "<none>");
  EXPECT_EQ(RowForms(), "2,5|7/15/03|1:05:09 pm|7/15/03 1:05:09 pm|7/15/03");
}

TEST_F(LocaleTest, InitLocaleTakesTheEnvironment) {
  if (!Use("de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  Use("C");
  const char* old = std::getenv("LC_ALL");
  std::string saved_env = old != nullptr ? old : "";
  setenv("LC_ALL", "de_DE.UTF-8", 1);
  platform::InitLocale();
  std::string separator = Get(LocaleItem::kDecimalSeparator);
  if (old != nullptr) {
    setenv("LC_ALL", saved_env.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
  EXPECT_EQ(separator, ",");
}

}  // namespace
