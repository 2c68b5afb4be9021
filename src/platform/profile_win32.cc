#include <windows.h>

#include <climits>
#include <string>

#include "base/ini_file.h"
#include "platform/platform.h"

namespace platform {

namespace {

// `text` in the ANSI code page, as the profile call gives the text of a
// UTF-16 settings file; unchanged when it is no UTF-8 text.
std::string Utf8ToAnsi(const std::string& text) {
  if (text.empty() || text.size() > INT_MAX) return text;
  const int size = static_cast<int>(text.size());
  const int wide_size =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (wide_size <= 0) return text;
  std::wstring wide(static_cast<size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, &wide[0], wide_size);
  const int ansi_size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  if (ansi_size <= 0) return text;
  std::string ansi(static_cast<size_t>(ansi_size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_size, &ansi[0], ansi_size, nullptr, nullptr);
  return ansi;
}

}  // namespace

std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& default_value) {
  // The system's call knows a UTF-16 settings file by its byte-order mark
  // but takes a UTF-8 one's for part of the first line, and so loses the
  // first section. Such a file is read here, its text in the ANSI code page.
  const std::string mark = kUtf8ByteOrderMark;
  std::string content;
  if (ReadWholeFile(file, &content) && content.compare(0, mark.size(), mark) == 0) {
    return FindProfileString(Utf8ToAnsi(content.substr(mark.size())), section, key, default_value);
  }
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
