#include "export/output_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "export/date_pattern.h"

namespace {

TEST(OutputSettingsTest, NoKeysKeepTodaysForm) {
  OutputSettings settings = ParseOutputSettings({});
  EXPECT_FALSE(settings.header);
  EXPECT_EQ(settings.null_text, "");
  EXPECT_FALSE(settings.escape);
  EXPECT_FALSE(settings.write_empty_result);
  EXPECT_FALSE(settings.query_by_server);
  EXPECT_FALSE(settings.decimal_separator);
  EXPECT_FALSE(settings.short_date_pattern);
  EXPECT_FALSE(settings.long_time_pattern);
}

TEST(OutputSettingsTest, EachKeyOnItsOwn) {
  struct Case {
    const char* key;
    std::string value;
    bool header, escape, write_empty_result, query_by_server;
    std::string null_text;
  };
  const Case cases[] = {
      {"Header", "Yes", true, false, false, false, ""},
      {"Header", "yES", true, false, false, false, ""},
      {"Header", "No", false, false, false, false, ""},
      {"Escape", "yes", false, true, false, false, ""},
      {"Escape", "NO", false, false, false, false, ""},
      {"EmptyResult", "Write", false, false, true, false, ""},
      {"EmptyResult", "keep", false, false, false, false, ""},
      {"QueryBy", "SERVER", false, false, false, true, ""},
      {"QueryBy", "Text", false, false, false, false, ""},
      {"Null", "\\N", false, false, false, false, "\\N"},
      {"Null", "NULL", false, false, false, false, "NULL"},
      // Unknown keys are not looked at.
      {"Headers", "maybe", false, false, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    OutputSettings settings = ParseOutputSettings({{c.key, c.value}});
    EXPECT_EQ(settings.header, c.header);
    EXPECT_EQ(settings.escape, c.escape);
    EXPECT_EQ(settings.write_empty_result, c.write_empty_result);
    EXPECT_EQ(settings.query_by_server, c.query_by_server);
    EXPECT_EQ(settings.null_text, c.null_text);
  }
}

TEST(OutputSettingsTest, WrongValuesAreRefusedNamingKeyAndValues) {
  struct Case {
    const char* key;
    std::string value;
    std::string message;
  };
  const Case cases[] = {
      {"Header", "maybe", "Ungültiger Wert \"maybe\" für Header in qelt.ini (erlaubt: No, Yes)"},
      {"Header", "Yes please",
       "Ungültiger Wert \"Yes please\" für Header in qelt.ini (erlaubt: No, Yes)"},
      {"Escape", "1", "Ungültiger Wert \"1\" für Escape in qelt.ini (erlaubt: No, Yes)"},
      {"EmptyResult", "Yes",
       "Ungültiger Wert \"Yes\" für EmptyResult in qelt.ini (erlaubt: Keep, Write)"},
      {"QueryBy", "Servers",
       "Ungültiger Wert \"Servers\" für QueryBy in qelt.ini (erlaubt: Text, Server)"},
      {"DecimalSeparator", ",,",
       "Ungültiger Wert \",,\" für DecimalSeparator in qelt.ini (erlaubt: ein einzelnes Byte)"},
      {"DecimalSeparator", "\xc2\xb7",
       "Ungültiger Wert \"\xc2\xb7\" für DecimalSeparator in qelt.ini (erlaubt: ein einzelnes "
       "Byte)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    try {
      ParseOutputSettings({{"Null", "\\N"}, {c.key, c.value}});
      ADD_FAILURE() << "accepted";
    } catch (const EArgumentError& error) {
      EXPECT_EQ(error.message(), c.message);
    }
  }
}

TEST(OutputSettingsTest, PatternsAreRefusedNamingTheElementAndTheKey) {
  const std::string date_elements =
      "(erlaubt: d, dd, ddd, dddd, m, mm, mmm, mmmm, yy, yyyy, Text in Anführungszeichen)";
  const std::string time_elements =
      "(erlaubt: h, hh, n, nn, m und mm nach h, s, ss, AM/PM, A/P, AMPM, Text in "
      "Anführungszeichen)";
  struct Case {
    const char* key;
    std::string value;
    std::string message;
  };
  const Case cases[] = {
      {"LongTime", "hh:nn:ss.zzz",
       "Ungültiges Element \"zzz\" in \"hh:nn:ss.zzz\" für LongTime in qelt.ini " + time_elements},
      {"LongTime", "tt",
       "Ungültiges Element \"tt\" in \"tt\" für LongTime in qelt.ini " + time_elements},
      {"ShortDate", "c",
       "Ungültiges Element \"c\" in \"c\" für ShortDate in qelt.ini " + date_elements},
      {"ShortDate", "yyyy-mm-ddThh:nn:ss",
       "Ungültiges Element \"T\" in \"yyyy-mm-ddThh:nn:ss\" für ShortDate in qelt.ini " +
           date_elements},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value);
    try {
      ParseOutputSettings({{c.key, c.value}});
      ADD_FAILURE() << "accepted";
    } catch (const EArgumentError& error) {
      EXPECT_EQ(error.message(), c.message);
    }
  }
  OutputSettings taken =
      ParseOutputSettings({{"ShortDate", "dd.mm.yyyy"}, {"LongTime", "h:mm:ss AM/PM"}});
  EXPECT_EQ(taken.short_date_pattern, "dd.mm.yyyy");
  EXPECT_EQ(taken.long_time_pattern, "h:mm:ss AM/PM");
}

// A locale unlike the fixed forms in every item they touch.
FormatSettings FinnishLikeLocale() {
  FormatSettings locale = DefaultFormatSettings();
  locale.decimal_separator = ',';
  locale.date_separator = '.';
  locale.time_separator = '.';
  locale.short_date_pattern = "d/m/yyyy";
  locale.long_time_pattern = "h:mm:ss";
  return locale;
}

std::string DateTimeText(const FormatSettings& settings) {
  std::string text;
  DateTimeForms(settings).date_time.Append({2003, 7, 15, 13, 5, 9}, &text);
  return text;
}

TEST(OutputSettingsTest, FixedFormsReplaceTheLocalesAndItsSeparators) {
  struct Case {
    OutputSettingTexts texts;
    char decimal_separator;
    std::string date_time;
  };
  const Case cases[] = {
      {{}, ',', "15.7.2003 13.05.09"},
      {{{"DecimalSeparator", "."}}, '.', "15.7.2003 13.05.09"},
      {{{"ShortDate", "yyyy-mm-dd"}}, ',', "2003-07-15 13.05.09"},
      {{{"LongTime", "hh:nn:ss"}}, ',', "15.7.2003 13:05:09"},
      {{{"ShortDate", "yyyy/mm/dd"}, {"LongTime", "hh:nn:ss"}}, ',', "2003/07/15 13:05:09"},
      {{{"DecimalSeparator", "."}, {"ShortDate", "yyyy-mm-dd"}, {"LongTime", "hh:nn:ss"}},
       '.',
       "2003-07-15 13:05:09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date_time);
    FormatSettings settings =
        ResultFormatSettings(FinnishLikeLocale(), ParseOutputSettings(c.texts));
    EXPECT_EQ(settings.decimal_separator, c.decimal_separator);
    EXPECT_EQ(DateTimeText(settings), c.date_time);
    // What the keys don't name stays the locale's.
    EXPECT_EQ(settings.long_date_pattern, FinnishLikeLocale().long_date_pattern);
    EXPECT_EQ(settings.long_month_names[6], FinnishLikeLocale().long_month_names[6]);
  }
}

}  // namespace
