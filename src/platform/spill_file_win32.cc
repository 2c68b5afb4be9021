// The spill file on Windows: a file in the temporary directory that the
// system deletes when its handle closes, also when the process is killed.
#include <windows.h>

#include <algorithm>
#include <string>

#include "base/errors.h"
#include "platform/platform.h"
#include "platform/temporary_directory_win32.h"

namespace platform {

namespace {

// Reads and writes go in pieces a DWORD can count.
constexpr size_t kMaxPiece = 1u << 30;

int ErrorNumber(DWORD error) {
  if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) return io_error::kDiskFull;
  if (error == ERROR_HANDLE_EOF) return io_error::kReadPastEnd;
  return static_cast<int>(error);
}

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at = {};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

struct SpillFile::State {
  HANDLE file = INVALID_HANDLE_VALUE;
};

SpillFile::SpillFile() : state_(new State) {}

SpillFile::~SpillFile() {
  if (state_->file != INVALID_HANDLE_VALUE) CloseHandle(state_->file);
}

int SpillFile::Create() {
  const std::string dir = TemporaryDirectory();
  if (dir.empty()) return ERROR_PATH_NOT_FOUND;
  static unsigned counter = 0;
  for (;;) {
    const std::string path = dir + "qelt-spill-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(++counter) + ".tmp";
    // Not shared: no other process opens it while it exists.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      state_->file = file;
      return 0;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS) return ErrorNumber(error);
  }
}

int SpillFile::WriteAt(uint64_t offset, const char* data, size_t size) {
  while (size > 0) {
    DWORD piece = static_cast<DWORD>(std::min(size, kMaxPiece));
    DWORD written = 0;
    OVERLAPPED at = At(offset);
    if (!WriteFile(state_->file, data, piece, &written, &at)) return ErrorNumber(GetLastError());
    if (written == 0) return io_error::kDiskFull;
    data += written;
    size -= written;
    offset += written;
  }
  return 0;
}

int SpillFile::ReadAt(uint64_t offset, char* data, size_t size) {
  while (size > 0) {
    DWORD piece = static_cast<DWORD>(std::min(size, kMaxPiece));
    DWORD got = 0;
    OVERLAPPED at = At(offset);
    if (!ReadFile(state_->file, data, piece, &got, &at)) return ErrorNumber(GetLastError());
    if (got == 0) return io_error::kReadPastEnd;
    data += got;
    size -= got;
    offset += got;
  }
  return 0;
}

}  // namespace platform
