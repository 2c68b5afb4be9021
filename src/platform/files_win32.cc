// Program path, the test for a file and file reading on Windows.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/module_path_win32.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Reads and writes go in pieces a DWORD can count.
constexpr size_t kMaxPiece = 1u << 30;

// The least room the reading starts with.
constexpr size_t kFirstRoom = 65536;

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

bool ReadWholeFile(const std::string& name, std::string* content) {
  // Others may go on reading the file, but no one may write it meanwhile;
  // the open fails while someone has it open for writing.
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  // The size only tells how much room to start with: a pipe has none, and
  // the reading goes on to the end. A byte of room beyond the size lets the
  // read that finds the end of a file need no more.
  LARGE_INTEGER size;
  const size_t known = GetFileSizeEx(file, &size) ? static_cast<size_t>(size.QuadPart) : 0;
  const size_t start = content->size();
  size_t room = std::max(known + 1, kFirstRoom);
  size_t done = 0;
  bool ok = true;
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
      ok = GetLastError() == ERROR_BROKEN_PIPE;
      break;
    }
    if (read == 0) break;
    done += read;
  }
  content->resize(start + done);
  CloseHandle(file);
  return ok;
}

}  // namespace platform
