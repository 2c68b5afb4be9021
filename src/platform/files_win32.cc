// Program path, the test for a file and file reading (the settings file
// too) on Windows.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "base/text_lines.h"
#include "platform/module_path_win32.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Reads and writes go in pieces a DWORD can count.
constexpr size_t kMaxPiece = 1u << 30;

// The least room the reading starts with.
constexpr size_t kFirstRoom = 65536;

// Appends the whole content of the existing file `name`, opened with the
// sharing `share`, to *content. Returns 0 or the system's error number.
int ReadShared(const std::string& name, DWORD share, std::string* content) {
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return static_cast<int>(GetLastError());
  // The size only tells how much room to start with: a pipe has none, and
  // the reading goes on to the end. A byte of room beyond the size lets the
  // read that finds the end of a file need no more.
  LARGE_INTEGER size;
  const size_t known = GetFileSizeEx(file, &size) ? static_cast<size_t>(size.QuadPart) : 0;
  const size_t start = content->size();
  size_t room = std::max(known + 1, kFirstRoom);
  size_t done = 0;
  int error = 0;
  content->resize(start + room);
  for (;;) {
    if (done == room) {
      room *= 2;
      content->resize(start + room);
    }
    DWORD piece = static_cast<DWORD>(std::min(room - done, kMaxPiece));
    DWORD read = 0;
    if (!ReadFile(file, &(*content)[start + done], piece, &read, nullptr)) {
      // A pipe whose writer has gone has come to its end.
      if (GetLastError() != ERROR_BROKEN_PIPE) error = static_cast<int>(GetLastError());
      break;
    }
    if (read == 0) break;
    done += read;
  }
  content->resize(start + done);
  CloseHandle(file);
  return error;
}

// UTF-16 text in the ANSI code page; a character the code page lacks
// becomes its default character.
std::string WideToAnsi(const std::wstring& wide) {
  if (wide.empty() || wide.size() > INT_MAX) return "";
  const int wide_size = static_cast<int>(wide.size());
  const int size =
      WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_size, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return "";
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), wide_size, &ansi[0], size, nullptr, nullptr);
  return ansi;
}

// The UTF-16 text of `bytes` from `start` on, each character's two bytes in
// the order `big_endian` says; an odd last byte is left out.
std::wstring Utf16Text(const std::string& bytes, size_t start, bool big_endian) {
  std::wstring wide;
  for (size_t i = start; i + 1 < bytes.size(); i += 2) {
    const unsigned char first = static_cast<unsigned char>(bytes[i]);
    const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
    wide.push_back(static_cast<wchar_t>(big_endian ? first << 8 | second : second << 8 | first));
  }
  return wide;
}

// The settings file's text as the profile call reads it. The call knows a
// UTF-16 file by its byte-order mark, but takes a UTF-8 one's for part of
// the first line and so loses the first section: such a file is converted
// here as well, unless it is no valid UTF-8.
std::string AnsiText(const std::string& bytes) {
  if (bytes.compare(0, 2, "\xFF\xFE") == 0) return WideToAnsi(Utf16Text(bytes, 2, false));
  if (bytes.compare(0, 2, "\xFE\xFF") == 0) return WideToAnsi(Utf16Text(bytes, 2, true));
  const std::string mark = kUtf8ByteOrderMark;
  if (bytes.compare(0, mark.size(), mark) != 0 || bytes.size() - mark.size() > INT_MAX) {
    return bytes;
  }
  const int size = static_cast<int>(bytes.size() - mark.size());
  const char* utf8 = bytes.data() + mark.size();
  const int wide_size = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, size, nullptr, 0);
  if (wide_size <= 0) return bytes;
  std::wstring wide(static_cast<size_t>(wide_size), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8, size, &wide[0], wide_size);
  return WideToAnsi(wide);
}

}  // namespace

std::string ProgramDirectory() {
  std::string path = ModuleFileName(nullptr);
  return path.substr(0, DirectoryLength(path));
}

// Asked for its attributes rather than searched for, the name is taken as it
// stands: "*" and "?" make it no file name at all instead of a pattern.
bool FindPlainFile(const std::string& name) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int ReadWholeFile(const std::string& name, std::string* content) {
  // Others may go on reading the file, but no one may write it meanwhile;
  // the open fails while someone has it open for writing.
  return ReadShared(name, FILE_SHARE_READ, content);
}

int ReadSettingsText(const std::string& file, std::string* text) {
  std::string bytes;
  // As the system's profile call opens it: an editor may hold it open.
  const int error = ReadShared(file, FILE_SHARE_READ | FILE_SHARE_WRITE, &bytes);
  if (error != 0) return error;
  *text = AnsiText(bytes);
  return 0;
}

}  // namespace platform
