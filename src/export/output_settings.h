// The result file's path and form, as the settings file sets them in
// section "SELECT":
//
//   OutFile=<path>        where the rows go; without the key qeltresult.txt
//                         in the program directory. An empty value is the
//                         empty path, which can't be written.
//   Header=Yes            the columns' names as the first line
//   Null=<text>           the text of a NULL value (default: empty); written
//                         as it is, also with Escape=Yes
//   Escape=Yes            backslash, TAB, LF, CR and byte 0 inside a value
//                         (and a name) written as \\ \t \n \r \0
//   DecimalSeparator=<one byte>, ShortDate=<pattern>, LongTime=<pattern>
//                         in place of the locale's, for the result file
//   EmptyResult=Write     a query without rows still replaces the file
//   QueryBy=Server        a statement is opened as a query when the server
//                         reports it as one, not when its text begins with
//                         SELECT
//   LineEnding=LF         LF after each line in place of CR LF
//   Bom=Yes               a UTF-8 byte-order mark at the start of the file
//   Format=CSV            values separated by the delimiter and quoted where
//                         needed (csv_text.h), in place of TAB-separated text
//   Delimiter=<one byte>  CSV's delimiter, default ","; not ", CR or LF
//   Quote=All             CSV: every value but NULL quoted
//   Numbers=Exact         exact numerics of any scale exactly, floats as the
//                         shortest text that reads back as the same value
//                         (exact_number_text.h)
//   BinaryBlobs=Hex       a blob of sub-type 0 as bytea hex (hex_text.h)
//   Compress=gzip|zstd    the file compressed as it is written
//   CompressLevel=<n>     the compression's level: gzip 1 to 9, zstd 1 to 19;
//                         default 1, the fastest
// Key names and the words Yes, No, Keep, Write, Text, Server, CSV, Minimal,
// All, Rounded, Exact, Raw, Hex, CRLF, LF, gzip and zstd are matched without regard to letter case; an
// empty value counts as no key (OutFile aside). Without these keys the result
// file is written as it always was.
//
// Order of calls: ParseOutputSettings() once, before connecting, on the
// settings file read at start-up; ResultFormatSettings() for the settings
// the result file is formed with.
//
// Errors: ParseOutputSettings() raises EArgumentError for a value the key
// does not take, naming both: "Ungültiger Wert "{value}" für {key} in
// {file} (erlaubt: {values})" (settings_file.h). Besides the words and the one byte, it
// refuses what would break the file's lines and values apart: a Null text
// holding TAB, CR or LF; a DecimalSeparator that is a digit, + or -, or,
// without Escape=Yes or Format=CSV, TAB, CR or LF. It refuses Escape=Yes with
// Format=CSV, Delimiter and Quote=All without it, and in CSV a Null text
// holding a double quote or the delimiter; a compression this build does not
// have, and a CompressLevel without Compress.
#ifndef QELT_EXPORT_OUTPUT_SETTINGS_H_
#define QELT_EXPORT_OUTPUT_SETTINGS_H_

#include <optional>
#include <string>

#include "export/compression.h"
#include "export/format_settings.h"

class SettingsFile;

struct OutputSettings {
  std::string result_path;
  bool header = false;
  std::string null_text;
  bool escape = false;
  bool write_empty_result = false;
  bool query_by_server = false;
  bool csv = false;
  char delimiter = ',';
  bool quote_all = false;
  bool exact_numbers = false;
  bool hex_blobs = false;
  std::string line_end = "\r\n";
  bool byte_order_mark = false;
  Compression compression = Compression::kNone;
  int compress_level = kLowestCompressLevel;
  // In place of the locale's; unset: the locale's.
  std::optional<char> decimal_separator;
  std::optional<std::string> short_date_pattern;
  std::optional<std::string> long_time_pattern;
};

// Section "SELECT" of `file`; the default result path is in
// `program_directory`, which ends with its separator.
OutputSettings ParseOutputSettings(const SettingsFile& file, const std::string& program_directory);

// `locale` with the settings file's separator and patterns in place of its
// own. A fixed form must not follow the locale through its separators
// either: with ShortDate given, "/" is the date separator "/", with
// LongTime given, ":" is the time separator ":".
FormatSettings ResultFormatSettings(FormatSettings locale, const OutputSettings& output);

#endif  // QELT_EXPORT_OUTPUT_SETTINGS_H_
