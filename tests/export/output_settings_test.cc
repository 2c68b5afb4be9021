/*
 * Unit tests for ParseOutputSettings, which reads the SELECT section of a SettingsFile and returns
 * an OutputSettings. The tests cover its defaults, keys and values matched in any letter case,
 * combinations of keys, and refusals. Each refusal throws EArgumentError with a German message
 * that names the key, the value and what is allowed. They also cover ResultFormatSettings, which
 * lays the parsed settings over a locale's FormatSettings; the result is checked by formatting one
 * date-time through DateTimeForms. The compression cases first ask CompressionBuiltIn, so one set
 * of expectations fits builds with or without gzip and zstd.
 */
#include "export/output_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "base/settings_file.h"
#include "export/date_pattern.h"

namespace {

// The output settings of a settings file whose section SELECT holds `lines`.
OutputSettings Parse(const std::string& lines) {
  // The lines go under a "[SELECT]\n" header of a file at a fixed path. TheResultPath shows that
  // the second argument is the directory that the default result name qeltresult.txt is appended
  // to.
  return ParseOutputSettings(SettingsFile("/opt/qelt/qelt.ini", "[SELECT]\n" + lines),
                             "/opt/qelt/");
}

// With no keys, every setting keeps the plain form: CR LF line ends, no header, empty null text
// and no escaping. The separator and the two patterns are unset, which is why they are tested as
// false rather than compared to a value.
TEST(OutputSettingsTest, NoKeysKeepTodaysForm) {
  OutputSettings settings = Parse("");
  EXPECT_EQ(settings.result_path, "/opt/qelt/qeltresult.txt");
  EXPECT_FALSE(settings.header);
  EXPECT_EQ(settings.null_text, "");
  EXPECT_FALSE(settings.escape);
  EXPECT_FALSE(settings.write_empty_result);
  EXPECT_FALSE(settings.query_by_server);
  EXPECT_FALSE(settings.decimal_separator);
  EXPECT_FALSE(settings.short_date_pattern);
  EXPECT_FALSE(settings.long_time_pattern);
  EXPECT_EQ(settings.line_end, "\r\n");
  EXPECT_FALSE(settings.byte_order_mark);
  EXPECT_EQ(settings.compression, Compression::kNone);
  EXPECT_FALSE(settings.csv);
  EXPECT_FALSE(settings.quote_all);
  EXPECT_FALSE(settings.exact_numbers);
  EXPECT_FALSE(settings.hex_blobs);
}

TEST(OutputSettingsTest, NumbersAndBinaryBlobs) {
  struct Case {
    std::string lines;
    bool exact_numbers, hex_blobs;
  };
  // The value is matched in any letter case ("EXACT", "raw"). An empty value leaves the default,
  // as the last row shows.
  const Case cases[] = {
      {"Numbers=Exact\n", true, false},           {"numbers=EXACT\n", true, false},
      {"Numbers=Rounded\n", false, false},        {"BinaryBlobs=Hex\n", false, true},
      {"BinaryBlobs=raw\n", false, false},        {"Numbers=Exact\nBinaryBlobs=Hex\n", true, true},
      {"Numbers=\nBinaryBlobs=\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const OutputSettings settings = Parse(c.lines);
    EXPECT_EQ(settings.exact_numbers, c.exact_numbers);
    EXPECT_EQ(settings.hex_blobs, c.hex_blobs);
  }
}

TEST(OutputSettingsTest, Csv) {
  struct Case {
    std::string lines;
    bool csv;
    char delimiter;
    bool quote_all;
  };
  // The delimiter is ',' even with Format=Text, so the comma is the default whether or not CSV is
  // on. A quoted "\t" yields a real TAB, and an empty Quote counts as Minimal. A TAB or comma
  // decimal separator is accepted under CSV without Escape=Yes, because CSV quotes the value
  // instead.
  const Case cases[] = {
      {"Format=Text\n", false, ',', false},
      {"Format=CSV\n", true, ',', false},
      {"format = csv\nDelimiter=;\nQuote=All\n", true, ';', true},
      {"Format=CSV\nDelimiter=\"\t\"\nQuote=minimal\n", true, '\t', false},
      {"Format=CSV\nDelimiter=|\nQuote=\n", true, '|', false},
      // A decimal separator that needs quotes gets them.
      {"Format=CSV\nDecimalSeparator=\"\t\"\n", true, ',', false},
      {"Format=CSV\nDecimalSeparator=,\n", true, ',', false},
      {"Format=CSV\nNull=NULL\n", true, ',', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const OutputSettings settings = Parse(c.lines);
    EXPECT_EQ(settings.csv, c.csv);
    EXPECT_EQ(settings.delimiter, c.delimiter);
    EXPECT_EQ(settings.quote_all, c.quote_all);
  }
}

// The keys that shape the file as a whole, each on its own and together.
TEST(OutputSettingsTest, TheFilesForm) {
  struct Case {
    std::string lines;
    std::string line_end;
    bool byte_order_mark;
  };
  // Spaces around '=' and the case of key and value do not matter ("lineending = lf"). An empty
  // LineEnding falls back to CR LF, and Bom and LineEnding are independent of each other.
  const Case cases[] = {
      {"LineEnding=LF\n", "\n", false},
      {"lineending = lf\n", "\n", false},
      {"LineEnding=CRLF\n", "\r\n", false},
      {"LineEnding=\n", "\r\n", false},
      {"Bom=Yes\n", "\r\n", true},
      {"BOM=no\n", "\r\n", false},
      {"Bom=Yes\nLineEnding=LF\n", "\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    const OutputSettings settings = Parse(c.lines);
    EXPECT_EQ(settings.line_end, c.line_end);
    EXPECT_EQ(settings.byte_order_mark, c.byte_order_mark);
  }
}

TEST(OutputSettingsTest, EachKeyOnItsOwn) {
  struct Case {
    const char* key;
    std::string value;
    bool header, escape, write_empty_result, query_by_server;
    std::string null_text;
  };
  // Each row sets a single key, and every other flag must stay at its default. The Headers row
  // shows that an unknown key is ignored even when its value would be refused under a known key.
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
    OutputSettings settings = Parse(std::string(c.key) + "=" + c.value + "\n");
    EXPECT_EQ(settings.header, c.header);
    EXPECT_EQ(settings.escape, c.escape);
    EXPECT_EQ(settings.write_empty_result, c.write_empty_result);
    EXPECT_EQ(settings.query_by_server, c.query_by_server);
    EXPECT_EQ(settings.null_text, c.null_text);
  }
}

// OutFile's empty value is a path of its own, the empty one, which can't be
// written: it is not taken for a missing key.
TEST(OutputSettingsTest, TheResultPath) {
  struct Case {
    std::string content;
    std::string path;
  };
  // The section name matches in any case. A relative OutFile is kept exactly as written, not
  // joined to the directory, so "rows.txt" stays "rows.txt". OutFile in another section is
  // ignored, and an empty file gives the default path.
  const Case cases[] = {
      {"", "/opt/qelt/qeltresult.txt"},
      {"[SELECT]\nHeader=Yes\n", "/opt/qelt/qeltresult.txt"},
      {"[SELECT]\nOutFile=/data/rows.txt\n", "/data/rows.txt"},
      {"[select]\noutfile = rows.txt\n", "rows.txt"},
      {"[SELECT]\nOutFile=\n", ""},
      {"[JOB]\nOutFile=/data/rows.txt\n", "/opt/qelt/qeltresult.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    // ParseOutputSettings is called directly here because some contents have no section header, or
    // a different one, which Parse would always add.
    EXPECT_EQ(ParseOutputSettings(SettingsFile("/opt/qelt/qelt.ini", c.content), "/opt/qelt/")
                  .result_path,
              c.path);
  }
}

TEST(OutputSettingsTest, WrongValuesAreRefusedNamingKeyAndValues) {
  const std::string kSeparatorAllowed =
      "ein einzelnes Byte außer 0 bis 9, + und -; TAB, CR und LF nur mit Escape=Yes";
  struct Case {
    const char* key;
    std::string value;  // written in quotes, so that a TAB stays
    std::string message;
    // Most rows give only three initializers, so more defaults to empty.
    std::string more = "";  // further keys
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
      {"LineEnding", "CR", "Ungültiger Wert \"CR\" für LineEnding in qelt.ini (erlaubt: CRLF, LF)"},
      {"LineEnding", "\\n",
       "Ungültiger Wert \"\\n\" für LineEnding in qelt.ini (erlaubt: CRLF, LF)"},
      {"Bom", "UTF-8", "Ungültiger Wert \"UTF-8\" für Bom in qelt.ini (erlaubt: No, Yes)"},
      {"Numbers", "Full",
       "Ungültiger Wert \"Full\" für Numbers in qelt.ini (erlaubt: Rounded, Exact)"},
      {"BinaryBlobs", "Yes",
       "Ungültiger Wert \"Yes\" für BinaryBlobs in qelt.ini (erlaubt: Raw, Hex)"},
      {"Format", "JSON", "Ungültiger Wert \"JSON\" für Format in qelt.ini (erlaubt: Text, CSV)"},
      {"Escape", "Yes",
       "Ungültiger Wert \"Yes\" für Escape in qelt.ini (erlaubt: No; Yes nur mit Format=Text)",
       "Format=CSV\n"},
      {"Delimiter", ";",
       "Ungültiger Wert \";\" für Delimiter in qelt.ini (erlaubt: ein Trennzeichen nur mit "
       "Format=CSV)"},
      {"Delimiter", ";;",
       "Ungültiger Wert \";;\" für Delimiter in qelt.ini (erlaubt: ein einzelnes Byte außer \", CR "
       "und LF)",
       "Format=CSV\n"},
      {"Delimiter", "\"",
       "Ungültiger Wert \"\"\" für Delimiter in qelt.ini (erlaubt: ein einzelnes Byte außer \", CR "
       "und LF)",
       "Format=CSV\n"},
      {"Quote", "All",
       "Ungültiger Wert \"All\" für Quote in qelt.ini (erlaubt: Minimal; All nur mit Format=CSV)"},
      {"Quote", "Some", "Ungültiger Wert \"Some\" für Quote in qelt.ini (erlaubt: Minimal, All)",
       "Format=CSV\n"},
      // NULL is written bare in CSV.
      {"Null", "a,b",
       "Ungültiger Wert \"a,b\" für Null in qelt.ini (erlaubt: ein Text ohne TAB, CR, LF, \" und "
       "das Trennzeichen)",
       "Format=CSV\n"},
      {"Null", "\"N\"",
       "Ungültiger Wert \"\"N\"\" für Null in qelt.ini (erlaubt: ein Text ohne TAB, CR, LF, \" und "
       "das Trennzeichen)",
       "Format=CSV\n"},
      {"Compress", "xz",
       "Ungültiger Wert \"xz\" für Compress in qelt.ini (erlaubt: No, gzip, zstd)"},
      {"CompressLevel", "1",
       "Ungültiger Wert \"1\" für CompressLevel in qelt.ini (erlaubt: eine Stufe nur mit "
       "Compress=gzip oder Compress=zstd)"},
      {"CompressLevel", "0",
       "Ungültiger Wert \"0\" für CompressLevel in qelt.ini (erlaubt: ganze Zahl von 1 bis 9 für "
       "gzip)",
       "Compress=gzip\n"},
      {"CompressLevel", " 3",
       "Ungültiger Wert \" 3\" für CompressLevel in qelt.ini (erlaubt: ganze Zahl von 1 bis 9 für "
       "gzip)",
       "Compress=gzip\n"},
      {"DecimalSeparator", ",,",
       "Ungültiger Wert \",,\" für DecimalSeparator in qelt.ini (erlaubt: ein einzelnes Byte)"},
      {"DecimalSeparator", "\xc2\xb7",
       "Ungültiger Wert \"\xc2\xb7\" für DecimalSeparator in qelt.ini (erlaubt: ein einzelnes "
       "Byte)"},
      // A digit or a sign reads as part of the number.
      {"DecimalSeparator", "0",
       "Ungültiger Wert \"0\" für DecimalSeparator in qelt.ini (erlaubt: " + kSeparatorAllowed +
           ")"},
      {"DecimalSeparator", "9",
       "Ungültiger Wert \"9\" für DecimalSeparator in qelt.ini (erlaubt: " + kSeparatorAllowed +
           ")"},
      {"DecimalSeparator", "+",
       "Ungültiger Wert \"+\" für DecimalSeparator in qelt.ini (erlaubt: " + kSeparatorAllowed +
           ")"},
      {"DecimalSeparator", "-",
       "Ungültiger Wert \"-\" für DecimalSeparator in qelt.ini (erlaubt: " + kSeparatorAllowed +
           ")",
       "Escape=Yes\n"},
      // A TAB splits the value unless it is escaped.
      {"DecimalSeparator", "\t",
       "Ungültiger Wert \"\t\" für DecimalSeparator in qelt.ini (erlaubt: " + kSeparatorAllowed +
           ")"},
      {"DecimalSeparator", "\t",
       "Ungültiger Wert \"\t\" für DecimalSeparator in qelt.ini (erlaubt: " + kSeparatorAllowed +
           ")",
       "Escape=No\n"},
      // The null text is never escaped.
      {"Null", "\t",
       "Ungültiger Wert \"\t\" für Null in qelt.ini (erlaubt: ein Text ohne TAB, CR und LF)"},
      {"Null", "no\tvalue",
       "Ungültiger Wert \"no\tvalue\" für Null in qelt.ini (erlaubt: ein Text ohne TAB, CR und LF)",
       "Escape=Yes\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.value + " " + c.more);
    try {
      // The value is wrapped in quotes so that a TAB or a leading space survives, as in " 3" for
      // CompressLevel. Null=\N follows, then the further keys. In the Null rows the expected
      // message names the quoted value, not the \N written after it.
      Parse(std::string(c.key) + "=\"" + c.value + "\"\nNull=\\N\n" + c.more);
      // This line is reached only if Parse returns. Only EArgumentError is caught, so any other
      // exception escapes the loop and fails the test.
      ADD_FAILURE() << "accepted";
    } catch (const EArgumentError& error) {
      EXPECT_EQ(error.message(), c.message);
    }
  }
}

// What the refusals leave: separators that can't be taken for part of a
// number or of the line's structure, and a TAB that is escaped.
TEST(OutputSettingsTest, SeparatorsThatKeepTheLineWhole) {
  struct Case {
    std::string lines;
    char separator;
  };
  // Space, backslash and even 'e' are accepted as separators. A TAB is accepted with Escape=Yes in
  // either order of the two keys, so the check is made after both keys have been read.
  const Case cases[] = {
      {"DecimalSeparator=.\n", '.'},
      {"DecimalSeparator=,\n", ','},
      {"DecimalSeparator=\" \"\n", ' '},
      {"DecimalSeparator=\\\n", '\\'},
      {"DecimalSeparator=e\n", 'e'},
      {"DecimalSeparator=\"\t\"\nEscape=Yes\n", '\t'},
      {"Escape=yes\nDecimalSeparator=\"\t\"\n", '\t'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    EXPECT_EQ(Parse(c.lines).decimal_separator, c.separator);
  }
  // A backslash null text is allowed together with escaping, and the quotes keep the spaces of " -
  // " in the stored text.
  EXPECT_EQ(Parse("Null=\\N\nEscape=Yes\n").null_text, "\\N");
  EXPECT_EQ(Parse("Null=\" - \"\n").null_text, " - ");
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
  // The message names the first element that does not fit and the whole pattern. For example, 'T'
  // in "yyyy-mm-ddThh:nn:ss" is not a date element, and "zzz" and "tt" are not time elements.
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
      Parse(std::string(c.key) + "=" + c.value + "\n");
      ADD_FAILURE() << "accepted";
    } catch (const EArgumentError& error) {
      EXPECT_EQ(error.message(), c.message);
    }
  }
  // Accepted patterns are stored exactly as written, with spaces and the AM/PM marker kept.
  OutputSettings taken = Parse("ShortDate=dd.mm.yyyy\nLongTime=h:mm:ss AM/PM\n");
  EXPECT_EQ(taken.short_date_pattern, "dd.mm.yyyy");
  EXPECT_EQ(taken.long_time_pattern, "h:mm:ss AM/PM");
}

// Each compression this build has, at its fastest level unless told; one
// it lacks is refused, naming the ones it has.
TEST(OutputSettingsTest, Compression) {
  struct Case {
    std::string lines;
    Compression compression;
    int level;
  };
  // The level is 1 when CompressLevel is absent or empty. zstd takes 19, a level outside gzip's
  // range of 1 to 9.
  const Case cases[] = {
      {"Compress=No\n", Compression::kNone, 1},
      {"Compress=gzip\n", Compression::kGzip, 1},
      {"Compress=Gzip\nCompressLevel=9\n", Compression::kGzip, 9},
      {"Compress=zstd\nCompressLevel=1\n", Compression::kZstd, 1},
      {"Compress=ZSTD\nCompressLevel=19\n", Compression::kZstd, 19},
      {"Compress=zstd\nCompressLevel=\n", Compression::kZstd, 1},
  };
  // This builds the list the refusal is expected to name: "No", then each compression this build
  // has, in that order.
  std::string built_in = "No";
  if (CompressionBuiltIn(Compression::kGzip)) built_in += ", gzip";
  if (CompressionBuiltIn(Compression::kZstd)) built_in += ", zstd";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines);
    // If the build lacks the case's compression, the key must be refused with the built-in list
    // and the missing name. The continue then skips the field checks, which would need a parsed
    // result.
    if (!CompressionBuiltIn(c.compression)) {
      const char* word = c.compression == Compression::kGzip ? "gzip" : "zstd";
      try {
        Parse(c.lines);
        ADD_FAILURE() << "accepted";
      } catch (const EArgumentError& error) {
        EXPECT_NE(error.message().find("(erlaubt: " + built_in + "; dieses qelt ist ohne " + word +
                                       " gebaut)"),
                  std::string::npos)
            << error.message();
      }
      continue;
    }
    const OutputSettings settings = Parse(c.lines);
    EXPECT_EQ(settings.compression, c.compression);
    EXPECT_EQ(settings.compress_level, c.level);
  }
}

// A locale unlike the fixed forms in every item they touch.
FormatSettings FinnishLikeLocale() {
  // Starts from the default settings and changes the decimal, date and time separators and both
  // patterns, so that each fixed form in the table visibly differs from the locale.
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
  // The braced value gives year, month, day, hour, minute and second, in that order.
  DateTimeForms(settings).date_time.Append({2003, 7, 15, 13, 5, 9}, &text);
  return text;
}

TEST(OutputSettingsTest, FixedFormsReplaceTheLocalesAndItsSeparators) {
  struct Case {
    std::string lines;
    char decimal_separator;
    std::string date_time;
  };
  // Traced for the locale alone: "d/m/yyyy" with '/' written as the date separator '.' gives
  // "15.7.2003", and "h:mm:ss" with ':' written as '.' gives "13.05.09". A fixed ShortDate such as
  // "yyyy/mm/dd" gives "2003/07/15", so its separators are written literally and not replaced with
  // the locale's. A decimal separator that is not set stays the locale's ','.
  const Case cases[] = {
      {"", ',', "15.7.2003 13.05.09"},
      {"DecimalSeparator=.\n", '.', "15.7.2003 13.05.09"},
      {"ShortDate=yyyy-mm-dd\n", ',', "2003-07-15 13.05.09"},
      {"LongTime=hh:nn:ss\n", ',', "15.7.2003 13:05:09"},
      {"ShortDate=yyyy/mm/dd\nLongTime=hh:nn:ss\n", ',', "2003/07/15 13:05:09"},
      {"DecimalSeparator=.\nShortDate=yyyy-mm-dd\nLongTime=hh:nn:ss\n", '.', "2003-07-15 13:05:09"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date_time);
    FormatSettings settings = ResultFormatSettings(FinnishLikeLocale(), Parse(c.lines));
    EXPECT_EQ(settings.decimal_separator, c.decimal_separator);
    EXPECT_EQ(DateTimeText(settings), c.date_time);
    // What the keys don't name stays the locale's.
    EXPECT_EQ(settings.long_date_pattern, FinnishLikeLocale().long_date_pattern);
    // Month names are checked at one index only, as a sample of a locale item that no key touches.
    EXPECT_EQ(settings.long_month_names[6], FinnishLikeLocale().long_month_names[6]);
  }
}

}  // namespace
