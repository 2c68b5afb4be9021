#include "export/output_settings.h"

#include <initializer_list>
#include <vector>

#include "base/ascii.h"
#include "base/errors.h"
#include "base/ini_file.h"
#include "platform/platform.h"

namespace {

const std::vector<std::string> kKeys = {"Header",    "Null",     "Escape",      "DecimalSeparator",
                                        "ShortDate", "LongTime", "EmptyResult", "QueryBy"};

[[noreturn]] void Refuse(const std::string& key, const std::string& value,
                         const std::string& allowed) {
  throw EArgumentError::InvalidSetting(key, value, allowed);
}

const std::string* Find(const OutputSettingTexts& texts, const char* key) {
  auto it = texts.find(key);
  return it == texts.end() ? nullptr : &it->second;
}

// The position of the key's word among `words`; the first is the default.
size_t Choice(const OutputSettingTexts& texts, const char* key,
              std::initializer_list<const char*> words) {
  const std::string* text = Find(texts, key);
  if (text == nullptr) return 0;
  size_t index = 0;
  for (const char* word : words) {
    if (EqualsIgnoringAsciiCase(*text, word)) return index;
    ++index;
  }
  std::string allowed;
  for (const char* word : words) allowed += (allowed.empty() ? "" : ", ") + std::string(word);
  Refuse(key, *text, allowed);
}

bool Switch(const OutputSettingTexts& texts, const char* key) {
  return Choice(texts, key, {"No", "Yes"}) == 1;
}

std::optional<std::string> Pattern(const OutputSettingTexts& texts, const char* key) {
  const std::string* text = Find(texts, key);
  if (text == nullptr) return std::nullopt;
  return *text;
}

}  // namespace

OutputSettingTexts ReadOutputSettingTexts(const std::string& file) {
  const std::vector<std::string> values = platform::ReadProfileStrings(file, "SELECT", kKeys);
  OutputSettingTexts texts;
  for (size_t i = 0; i < kKeys.size(); ++i) {
    if (!values[i].empty()) texts[kKeys[i]] = values[i];
  }
  return texts;
}

OutputSettings ParseOutputSettings(const OutputSettingTexts& texts) {
  OutputSettings settings;
  settings.header = Switch(texts, "Header");
  if (const std::string* text = Find(texts, "Null")) settings.null_text = *text;
  settings.escape = Switch(texts, "Escape");
  if (const std::string* text = Find(texts, "DecimalSeparator")) {
    if (text->size() != 1) Refuse("DecimalSeparator", *text, "ein einzelnes Byte");
    settings.decimal_separator = (*text)[0];
  }
  settings.short_date_pattern = Pattern(texts, "ShortDate");
  settings.long_time_pattern = Pattern(texts, "LongTime");
  settings.write_empty_result = Choice(texts, "EmptyResult", {"Keep", "Write"}) == 1;
  settings.query_by_server = Choice(texts, "QueryBy", {"Text", "Server"}) == 1;
  return settings;
}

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
