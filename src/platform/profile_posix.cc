#include "base/ini_file.h"
#include "platform/platform.h"

namespace platform {
namespace {

// A file that can't be read is a missing file: every lookup gives the default.
std::string ProfileContent(const std::string& file) {
  std::string content;
  if (!ReadWholeFile(file, &content)) content.clear();
  return content;
}

}  // namespace

std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& default_value) {
  return FindProfileString(ProfileContent(file), section, key, default_value);
}

std::vector<std::string> ReadProfileStrings(const std::string& file, const std::string& section,
                                            const std::vector<std::string>& keys) {
  const std::string content = ProfileContent(file);
  std::vector<std::string> values;
  for (const std::string& key : keys) {
    values.push_back(FindProfileString(content, section, key, ""));
  }
  return values;
}

}  // namespace platform
