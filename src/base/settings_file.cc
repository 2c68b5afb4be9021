/*
 * Parses the settings text once, in the constructor, into a list of sections in file order, each
 * holding its name/value pairs in file order. Find walks that list to the first section of the
 * wanted name and its first key of the wanted name, letter case ignored. Value, ValueOr, Choice,
 * Number and Seconds are all built on Find, and the checked readers raise their errors through
 * Refuse.
 */
#include "base/settings_file.h"

#include <string_view>

#include "base/ascii.h"
#include "base/errors.h"
#include "base/text_lines.h"

namespace {

// The Windows profile call's result buffer holds 2048 bytes, the NUL included.
constexpr size_t kMaxValueLength = 2047;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string TrimBlanks(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string Unquote(const std::string& value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::string CutToMaxLength(const std::string& value) { return value.substr(0, kMaxValueLength); }

}  // namespace

SettingsFile::SettingsFile(std::string path, const std::string& text, std::string name)
    : path_(std::move(path)), name_(std::move(name)) {
  const std::string_view mark = kUtf8ByteOrderMark;
  // The three bytes of the mark are skipped, so they don't become part of the first section or key
  // name.
  const size_t start = text.compare(0, mark.size(), mark) == 0 ? mark.size() : 0;
  for (const std::string& raw_line : SplitAtLineBreaks(text.substr(start))) {
    const std::string line = TrimBlanks(raw_line);
    if (line.empty() || line[0] == ';') continue;
    // A "[" line without "]" opens no section, so the key lines after it still go into the section
    // above it.
    if (line[0] == '[') {
      const size_t close = line.find(']');
      if (close != std::string::npos)
        sections_.push_back({TrimBlanks(line.substr(1, close - 1)), {}});
      continue;
    }
    // Lines above the first section belong to none.
    if (sections_.empty()) continue;
    const size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    // Quotes are removed before the cut, so 'abc' is stored as abc. A repeated key is kept, but
    // Find only ever returns the first one.
    sections_.back().keys.emplace_back(
        TrimBlanks(line.substr(0, equals)),
        CutToMaxLength(Unquote(TrimBlanks(line.substr(equals + 1)))));
  }
}

const std::string* SettingsFile::Find(const std::string& section, const std::string& key) const {
  for (const Section& candidate : sections_) {
    if (!EqualsIgnoringAsciiCase(candidate.name, section)) continue;
    for (const auto& [name, value] : candidate.keys) {
      if (EqualsIgnoringAsciiCase(name, key)) return &value;
    }
    // A later section of the same name is not searched.
    return nullptr;
  }
  return nullptr;
}

std::optional<std::string> SettingsFile::Value(const std::string& section,
                                               const std::string& key) const {
  const std::string* value = Find(section, key);
  if (value == nullptr || value->empty()) return std::nullopt;
  return *value;
}

std::string SettingsFile::ValueOr(const std::string& section, const std::string& key,
                                  const std::string& default_value) const {
  const std::string* value = Find(section, key);
  // Stored values were cut when the file was parsed, so only the default still needs cutting here.
  // A key with an empty value returns the empty text, not the default.
  return value != nullptr ? *value : CutToMaxLength(default_value);
}

size_t SettingsFile::Choice(const std::string& section, const std::string& key,
                            std::initializer_list<const char*> words) const {
  const std::optional<std::string> text = Value(section, key);
  // An empty value counts as missing here too. For example, the words {"No", "Yes"} with the value
  // "yes" give 1.
  if (!text) return 0;
  size_t index = 0;
  for (const char* word : words) {
    if (EqualsIgnoringAsciiCase(*text, word)) return index;
    ++index;
  }
  // The words are joined as "No, Yes". Refuse always throws, so nothing follows it.
  std::string allowed;
  for (const char* word : words) allowed += (allowed.empty() ? "" : ", ") + std::string(word);
  Refuse(key, *text, allowed);
}

std::optional<int> SettingsFile::Number(const std::string& section, const std::string& key,
                                        int lowest, int highest,
                                        const std::string& allowed) const {
  const std::optional<std::string> text = Value(section, key);
  if (!text) return std::nullopt;
  // -1 for anything but digits, and once the digits pass `highest`, which
  // also keeps the sum from overflowing.
  int number = 0;
  for (char c : *text) {
    // For highest 86400: "90000" ends at 90000 and is refused by the range check, while for
    // "900000" the sixth digit finds 90000 already above highest and sets -1. Any sign or blank
    // gives -1, which is below every allowed lowest.
    if (c < '0' || c > '9' || number > highest) {
      number = -1;
      break;
    }
    number = number * 10 + (c - '0');
  }
  if (number < lowest || number > highest) Refuse(key, *text, allowed);
  return number;
}

std::optional<int> SettingsFile::Seconds(const std::string& section, const std::string& key) const {
  return Number(section, key, 1, 86400, "ganze Sekunden von 1 bis 86400");
}

void SettingsFile::Refuse(const std::string& key, const std::string& value,
                          const std::string& allowed) const {
  throw EArgumentError("Ungültiger Wert \"" + value + "\" für " + key + " in " + name_ +
                       " (erlaubt: " + allowed + ")");
}
