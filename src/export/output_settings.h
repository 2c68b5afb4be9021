// The result file's form, as the settings file sets it beside "OutFile" in
// section "SELECT": for files that another program reads back.
//
//   Header=Yes            the columns' names as the first line
//   Null=<text>           the text of a NULL value (default: empty)
//   Escape=Yes            backslash, TAB, LF, CR and byte 0 inside a value
//                         (and a name) written as \\ \t \n \r \0
//   DecimalSeparator=<one byte>, ShortDate=<pattern>, LongTime=<pattern>
//                         in place of the locale's, for the result file
//   EmptyResult=Write     a query without rows still replaces the file
//   QueryBy=Server        a statement is opened as a query when the server
//                         reports it as one, not when its text begins with
//                         SELECT
// Key names and the words Yes, No, Keep, Write, Text and Server are matched
// without regard to letter case; an empty value counts as no key. Without
// these keys the result file is written as it always was.
//
// Order of calls: ReadOutputSettingTexts() once at start-up, beside the
// format settings (it only reads, and never fails); ParseOutputSettings()
// before connecting; ResultFormatSettings() for the settings the result
// file is formed with.
//
// Errors: ParseOutputSettings() raises EArgumentError for a value the key
// does not take, naming both: "Ungültiger Wert "{value}" für {key} in
// qelt.ini (erlaubt: {values})".
#ifndef QELT_EXPORT_OUTPUT_SETTINGS_H_
#define QELT_EXPORT_OUTPUT_SETTINGS_H_

#include <map>
#include <optional>
#include <string>

#include "export/format_settings.h"

struct OutputSettings {
  bool header = false;
  std::string null_text;
  bool escape = false;
  bool write_empty_result = false;
  bool query_by_server = false;
  // In place of the locale's; unset: the locale's.
  std::optional<char> decimal_separator;
  std::optional<std::string> short_date_pattern;
  std::optional<std::string> long_time_pattern;
};

// Each key's text by its name ("Header", "Null", ...); a key that is missing
// or empty is left out.
using OutputSettingTexts = std::map<std::string, std::string>;

// The keys' texts in section "SELECT" of the settings file `file`.
OutputSettingTexts ReadOutputSettingTexts(const std::string& file);

OutputSettings ParseOutputSettings(const OutputSettingTexts& texts);

// `locale` with the settings file's separator and patterns in place of its
// own. A fixed form must not follow the locale through its separators
// either: with ShortDate given, "/" is the date separator "/", with
// LongTime given, ":" is the time separator ":".
FormatSettings ResultFormatSettings(FormatSettings locale, const OutputSettings& output);

#endif  // QELT_EXPORT_OUTPUT_SETTINGS_H_
