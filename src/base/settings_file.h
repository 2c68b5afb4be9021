// The settings file's keys, parsed once from its text.
//
//   SettingsFile file(path, text);          text as the platform read it
//   file.Value("SELECT", "Header")          a key's value; none when missing
//   file.ValueOr("SELECT", "OutFile", d)    the value as a profile call gives it
//   file.Choice("SELECT", "Header", {"No", "Yes"})   which word the value is
//   file.Number("SELECT", "CompressLevel", 1, 9, "...")   a whole number in a range
//   file.Refuse("Null", value, "...")      the error for a value a key does not take
//
// A SettingsFile holds every key of every section of one reading of the
// file, so a run asks it as often as it likes and gets the same answers; no
// one reads the file again. It touches no file itself. A file that does not
// exist is a SettingsFile of empty text: every key is missing.
//
// Errors: Choice(), Number(), Seconds() and Refuse() raise EArgumentError
// naming the key, its
// value, the file and what the key takes: "Ungültiger Wert "{value}" für
// {key} in {name} (erlaubt: {allowed})", {name} being the file's name in
// messages (qelt.ini, or the path the job named). Nothing else fails.
//
// The syntax, the way the Windows profile reader reads it:
//   [Section]          a section line; text after the "]" is ignored
//   Key = Value        a key line in the section above it
//   ; anything         a comment line
// A UTF-8 byte-order mark at the very start, which an editor may write, is
// skipped. Lines end at CR LF, lone CR or lone LF. Blanks (space, tab) around
// section names, key names and values don't count. Section and key names are
// compared without regard to the case of the letters A to Z. A line in a
// section that holds no "=" is no key, and a line starting with "[" that
// holds no "]" is ignored. Only the first section of a name counts, and in it
// the first key of a name. A value wrapped in a matching pair of quotes (both
// ' or both ") loses them, and is cut to 2047 bytes.
#ifndef QELT_BASE_SETTINGS_FILE_H_
#define QELT_BASE_SETTINGS_FILE_H_

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class SettingsFile {
 public:
  // The keys of `text`, the content of the file `path`, which messages call
  // `name`.
  SettingsFile(std::string path, const std::string& text, std::string name = "qelt.ini");

  // The file the keys come from.
  const std::string& path() const { return path_; }
  // What messages call it.
  const std::string& name() const { return name_; }

  // The value of `key` in `section`; none when the section or the key is
  // missing, or the value is empty: an empty value counts as no key.
  std::optional<std::string> Value(const std::string& section, const std::string& key) const;

  // The value of `key` in `section` as the system's profile call gives it:
  // an empty value is the empty text; `default_value` when the section or
  // the key is missing, cut to 2047 bytes like a value.
  std::string ValueOr(const std::string& section, const std::string& key,
                      const std::string& default_value) const;

  // The position of the value of `key` in `section` among `words`, letter
  // case ignored; 0, the first word, when the key is missing. Any other value
  // is refused, the words listed as what the key takes.
  size_t Choice(const std::string& section, const std::string& key,
                std::initializer_list<const char*> words) const;

  // The value of `key` in `section` as a whole number from `lowest` to
  // `highest` (0 <= lowest <= highest < 10^8); none when the key is missing.
  // Anything else, signs and blanks included, is refused, `allowed` saying
  // what the key takes.
  std::optional<int> Number(const std::string& section, const std::string& key, int lowest,
                            int highest, const std::string& allowed) const;

  // The value of `key` in `section` as a whole number of seconds from 1 to
  // 86400 (a day); none when the key is missing. Anything else, signs and
  // blanks included, is refused.
  std::optional<int> Seconds(const std::string& section, const std::string& key) const;

  // Raises the error for `value`, which `key` does not take; `allowed` says
  // what it takes.
  [[noreturn]] void Refuse(const std::string& key, const std::string& value,
                           const std::string& allowed) const;

 private:
  struct Section {
    std::string name;
    std::vector<std::pair<std::string, std::string>> keys;  // name, value; in file order
  };

  const std::string* Find(const std::string& section, const std::string& key) const;

  std::string path_;
  std::string name_;
  std::vector<Section> sections_;  // in file order; a repeated name too
};

#endif  // QELT_BASE_SETTINGS_FILE_H_
