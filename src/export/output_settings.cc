/*
 * Reads the SELECT section of the settings file into OutputSettings and refuses any value that
 * would break the result file's layout. ParseOutputSettings reads the keys in an order that the
 * checks need: Format before Delimiter, Quote and Null, and Escape before DecimalSeparator, whose
 * checks depend on the earlier answers. ResultFormatSettings then lays the explicit overrides over
 * the locale's FormatSettings.
 */
#include "export/output_settings.h"

#include "base/errors.h"
#include "base/settings_file.h"
#include "export/date_pattern.h"

namespace {

constexpr char kSection[] = "SELECT";

// The bytes that end a value (TAB) or a line (CR, LF) in the result file.
constexpr char kBreakingBytes[] = "\t\r\n";

// True only when Choice returns index 1, "Yes".
bool Switch(const SettingsFile& file, const char* key) {
  return file.Choice(kSection, key, {"No", "Yes"}) == 1;
}

bool IsBreakingByte(char c) { return c == '\t' || c == '\r' || c == '\n'; }

// An absent key gives nullopt, so the locale's pattern stays. An empty element from
// UnsupportedPatternElement means every element is supported; otherwise the error names the
// element and the allowed ones.
std::optional<std::string> Pattern(const SettingsFile& file, const char* key, PatternKey kind) {
  std::optional<std::string> text = file.Value(kSection, key);
  if (!text) return std::nullopt;
  const std::string element = UnsupportedPatternElement(*text, kind);
  if (!element.empty()) {
    throw EArgumentError("Ungültiges Element \"" + element + "\" in \"" + *text + "\" für " + key +
                         " in " + file.name() + " (erlaubt: " + SupportedPatternElements(kind) + ")");
  }
  return text;
}

// Compress and CompressLevel.
void ParseCompression(const SettingsFile& file, OutputSettings* settings) {
  struct Format {
    const char* word;
    Compression compression;
    int highest_level;
  };
  // Entry i matches choice i + 1 in the Compress list, so "gzip" (choice 1) maps to kFormats[0].
  static const Format kFormats[] = {{"gzip", Compression::kGzip, kHighestGzipLevel},
                                    {"zstd", Compression::kZstd, kHighestZstdLevel}};
  const size_t choice = file.Choice(kSection, "Compress", {"No", "gzip", "zstd"});
  // Without compression, any CompressLevel is refused rather than ignored.
  if (choice == 0) {
    if (std::optional<std::string> level = file.Value(kSection, "CompressLevel")) {
      file.Refuse("CompressLevel", *level, "eine Stufe nur mit Compress=gzip oder Compress=zstd");
    }
    return;
  }
  const Format& format = kFormats[choice - 1];
  // The refusal lists "No" and only the built-in formats; with zstd absent, for example, that is
  // "No, gzip".
  if (!CompressionBuiltIn(format.compression)) {
    std::string built_in = "No";
    for (const Format& other : kFormats) {
      if (CompressionBuiltIn(other.compression)) built_in += std::string(", ") + other.word;
    }
    file.Refuse("Compress", *file.Value(kSection, "Compress"),
                built_in + "; dieses qelt ist ohne " + format.word + " gebaut");
  }
  settings->compression = format.compression;
  const std::string levels = "ganze Zahl von " + std::to_string(kLowestCompressLevel) + " bis " +
                             std::to_string(format.highest_level) + " für " + format.word;
  // An absent level gives kLowestCompressLevel; the allowed range ends at each format's own
  // highest level.
  settings->compress_level = file.Number(kSection, "CompressLevel", kLowestCompressLevel,
                                         format.highest_level, levels)
                                 .value_or(kLowestCompressLevel);
}

// Format, Delimiter and Quote.
void ParseCsv(const SettingsFile& file, OutputSettings* settings) {
  // Read first, because the Delimiter and Quote checks depend on whether the format is CSV.
  settings->csv = file.Choice(kSection, "Format", {"Text", "CSV"}) == 1;
  if (std::optional<std::string> text = file.Value(kSection, "Delimiter")) {
    if (!settings->csv) file.Refuse("Delimiter", *text, "ein Trennzeichen nur mit Format=CSV");
    // A quote or a line break between the values would end a value or a line.
    if (text->size() != 1 || (*text)[0] == '"' || (*text)[0] == '\r' || (*text)[0] == '\n') {
      file.Refuse("Delimiter", *text, "ein einzelnes Byte außer \", CR und LF");
    }
    // The delimiter is stored only after both checks.
    settings->delimiter = (*text)[0];
  }
  settings->quote_all = file.Choice(kSection, "Quote", {"Minimal", "All"}) == 1;
  // Quote=All is refused with Format=Text; Minimal passes with either format.
  if (settings->quote_all && !settings->csv) {
    file.Refuse("Quote", *file.Value(kSection, "Quote"), "Minimal; All nur mit Format=CSV");
  }
}

}  // namespace

OutputSettings ParseOutputSettings(const SettingsFile& file, const std::string& program_directory) {
  OutputSettings settings;
  // The program directory is joined with no separator added, so it must already end in one.
  settings.result_path = file.ValueOr(kSection, "OutFile", program_directory + "qeltresult.txt");
  settings.header = Switch(file, "Header");
  // Runs before Null, whose CSV check uses both csv and the delimiter.
  ParseCsv(file, &settings);
  if (std::optional<std::string> text = file.Value(kSection, "Null")) {
    // The null text is written as it is, Escape=Yes or not.
    if (text->find_first_of(kBreakingBytes) != std::string::npos) {
      file.Refuse("Null", *text, "ein Text ohne TAB, CR und LF");
    }
    // Nor is it quoted in CSV.
    if (settings.csv && (text->find('"') != std::string::npos ||
                         text->find(settings.delimiter) != std::string::npos)) {
      file.Refuse("Null", *text, "ein Text ohne TAB, CR, LF, \" und das Trennzeichen");
    }
    settings.null_text = *text;
  }
  // Read after ParseCsv, so Escape=Yes together with CSV can be refused.
  settings.escape = Switch(file, "Escape");
  // CSV has quotes for what escaping would keep in place.
  if (settings.escape && settings.csv) {
    file.Refuse("Escape", *file.Value(kSection, "Escape"), "No; Yes nur mit Format=Text");
  }
  // Both escape and csv are known by now. For example, with Format=Text and Escape=No a TAB
  // separator is refused, but with Escape=Yes it passes.
  if (std::optional<std::string> text = file.Value(kSection, "DecimalSeparator")) {
    if (text->size() != 1) file.Refuse("DecimalSeparator", *text, "ein einzelnes Byte");
    const char separator = (*text)[0];
    // A digit or a sign would read as part of the number; TAB, CR and LF
    // split the line unless they are escaped, or quoted in CSV.
    if ((separator >= '0' && separator <= '9') || separator == '+' || separator == '-' ||
        (!settings.escape && !settings.csv && IsBreakingByte(separator))) {
      file.Refuse("DecimalSeparator", *text,
             "ein einzelnes Byte außer 0 bis 9, + und -; TAB, CR und LF nur mit Escape=Yes");
    }
    settings.decimal_separator = separator;
  }
  settings.short_date_pattern = Pattern(file, "ShortDate", PatternKey::kShortDate);
  settings.long_time_pattern = Pattern(file, "LongTime", PatternKey::kLongTime);
  settings.write_empty_result = file.Choice(kSection, "EmptyResult", {"Keep", "Write"}) == 1;
  settings.query_by_server = file.Choice(kSection, "QueryBy", {"Text", "Server"}) == 1;
  // Only the answer "LF" replaces line_end, with "\n".
  if (file.Choice(kSection, "LineEnding", {"CRLF", "LF"}) == 1) settings.line_end = "\n";
  settings.byte_order_mark = Switch(file, "Bom");
  settings.exact_numbers = file.Choice(kSection, "Numbers", {"Rounded", "Exact"}) == 1;
  settings.hex_blobs = file.Choice(kSection, "BinaryBlobs", {"Raw", "Hex"}) == 1;
  ParseCompression(file, &settings);
  return settings;
}

// The overrides go onto the copy passed by value. An explicit short date pattern resets the date
// separator to '/', and an explicit long time pattern resets the time separator to ':'.
FormatSettings ResultFormatSettings(FormatSettings locale, const OutputSettings& output) {
  if (output.decimal_separator) locale.decimal_separator = *output.decimal_separator;
  if (output.short_date_pattern) {
    locale.short_date_pattern = *output.short_date_pattern;
    locale.date_separator = '/';
  }
  if (output.long_time_pattern) {
    locale.long_time_pattern = *output.long_time_pattern;
    locale.time_separator = ':';
  }
  return locale;
}
