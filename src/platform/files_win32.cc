// Program path, file search and file reading on Windows.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/module_path_win32.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Reads and writes go in pieces a DWORD can count.
constexpr size_t kMaxPiece = 1u << 30;

}  // namespace

std::string ProgramDirectory() {
  std::string path = ModuleFileName(nullptr);
  return path.substr(0, DirectoryLength(path));
}

bool FindPlainFile(const std::string& pattern) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return false;
  // The conversion to an MS-DOS date fails outside 1980 to 2107.
  FILETIME local;
  WORD dos_date;
  WORD dos_time;
  return FileTimeToLocalFileTime(&entry.ftLastWriteTime, &local) &&
         FileTimeToDosDateTime(&local, &dos_date, &dos_time);
}

bool ReadWholeFile(const std::string& name, std::string* content) {
  // Others may go on reading the file, but no one may write it meanwhile;
  // the open fails while someone has it open for writing.
  HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size;
  bool ok = GetFileSizeEx(file, &size) != 0;
  if (ok) {
    size_t start = content->size();
    size_t total = static_cast<size_t>(size.QuadPart);
    content->resize(start + total);
    size_t done = 0;
    while (done < total) {
      DWORD piece = static_cast<DWORD>(std::min(total - done, kMaxPiece));
      DWORD read = 0;
      if (!ReadFile(file, &(*content)[start + done], piece, &read, nullptr)) {
        ok = false;
        break;
      }
      if (read == 0) break;  // the file shrank since it was measured
      done += read;
    }
    content->resize(start + done);
  }
  CloseHandle(file);
  return ok;
}

}  // namespace platform
