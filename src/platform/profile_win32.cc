#include <windows.h>

#include "platform/platform.h"

namespace platform {

std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key,
                              const std::string& default_value) {
  char value[2048];
  DWORD length = GetPrivateProfileStringA(section.c_str(), key.c_str(), default_value.c_str(),
                                          value, sizeof value, file.c_str());
  return std::string(value, length);
}

std::vector<std::string> ReadProfileStrings(const std::string& file, const std::string& section,
                                            const std::vector<std::string>& keys) {
  std::vector<std::string> values;
  for (const std::string& key : keys) values.push_back(ReadProfileString(file, section, key, ""));
  return values;
}

}  // namespace platform
