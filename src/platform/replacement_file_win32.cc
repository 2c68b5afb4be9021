// The result file on Windows: a new file with a short temporary name beside
// the target, flushed before it replaces the target.
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/module_path_win32.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Reads and writes go in pieces a DWORD can count.
constexpr size_t kMaxPiece = 1u << 30;
constexpr DWORD kCopyPiece = 1u << 20;

enum class Road { kNone, kReplace, kDirect, kInPlace };

bool WriteAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    DWORD piece = static_cast<DWORD>(std::min(size, kMaxPiece));
    DWORD written = 0;
    if (!WriteFile(file, data, piece, &written, nullptr) || written == 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

// The full path up to and including its last separator.
std::string DirectoryOf(const std::string& path) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return "";
  std::string full_path(full, n);
  return full_path.substr(0, DirectoryLength(full_path));
}

std::string TemporaryDirectory() {
  char dir[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof dir, dir);
  return n == 0 || n >= sizeof dir ? "" : std::string(dir, n);
}

bool SameDirectory(const std::string& a, const std::string& b) {
  return !a.empty() && lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

// Short, whatever the target's name: a name near the file system's limit
// leaves no room for a suffix.
std::string TemporaryName() {
  static unsigned counter = 0;
  return ".qelt-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
}

}  // namespace

struct ReplacementFile::State {
  HANDLE file = INVALID_HANDLE_VALUE;  // the new file, while it grows
  std::string temp_path;
  std::string grown_in;  // its directory
  uint64_t size = 0;

  Road road = Road::kNone;
  std::string target;
  bool replaces = false;              // the target exists
  HANDLE out = INVALID_HANDLE_VALUE;  // the target itself (kDirect, kInPlace)

  // Starts the new file in `dir` (ending with its separator). Not shared:
  // while it is written, no other process opens it.
  bool Open(const std::string& dir) {
    if (dir.empty()) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path = dir + TemporaryName();
      file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
      if (file != INVALID_HANDLE_VALUE) {
        temp_path = path;
        grown_in = dir;
        return true;
      }
      if (GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
  }

  // Writes the content to `out`, from the new file, closed by now.
  bool CopyTo(HANDLE to) {
    HANDLE from = CreateFileA(temp_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (from == INVALID_HANDLE_VALUE) return false;
    std::string buffer(kCopyPiece, '\0');
    bool ok = true;
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(from, &buffer[0], kCopyPiece, &got, nullptr)) {
        ok = false;
        break;
      }
      if (got == 0) break;
      if (!WriteAll(to, buffer.data(), got)) {
        ok = false;
        break;
      }
    }
    CloseHandle(from);
    return ok;
  }

  void Drop() {
    for (HANDLE* handle : {&file, &out}) {
      if (*handle != INVALID_HANDLE_VALUE) CloseHandle(*handle);
      *handle = INVALID_HANDLE_VALUE;
    }
    if (!temp_path.empty()) DeleteFileA(temp_path.c_str());
    temp_path.clear();
    size = 0;
    road = Road::kNone;
  }
};

ReplacementFile::ReplacementFile() : state_(new State) {}

ReplacementFile::~ReplacementFile() { state_->Drop(); }

bool ReplacementFile::Create(const std::string& target) {
  state_->Drop();
  // A device's directory (\\.\) takes no file: its content grows apart.
  return (!target.empty() && state_->Open(DirectoryOf(target))) ||
         state_->Open(TemporaryDirectory());
}

bool ReplacementFile::Write(const char* data, size_t size) {
  State& s = *state_;
  if (s.file == INVALID_HANDLE_VALUE || !WriteAll(s.file, data, size)) return false;
  s.size += size;
  return true;
}

FileOutcome ReplacementFile::Finish(const std::string& target) {
  State& s = *state_;
  if (s.file == INVALID_HANDLE_VALUE || target.empty()) return FileOutcome::kCantCreate;
  // The content is on the disk before it takes any place.
  bool flushed = FlushFileBuffers(s.file) != 0;
  bool closed = CloseHandle(s.file) != 0;
  s.file = INVALID_HANDLE_VALUE;
  if (!flushed || !closed) return FileOutcome::kWriteFailed;

  DWORD attributes = GetFileAttributesA(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY))) {
    return FileOutcome::kCantCreate;
  }
  // Opening the target exclusively tells a file that someone else has open
  // (it can't be replaced) from one that is free, and a device (NUL, CON, a
  // pipe), which is written as it is, from a disk file. Nothing is written
  // to the target here.
  HANDLE existing = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (existing == INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_FILE_NOT_FOUND) return FileOutcome::kCantCreate;
  } else if (GetFileType(existing) != FILE_TYPE_DISK) {
    s.out = existing;
    s.road = Road::kDirect;
    return FileOutcome::kDone;
  }
  s.target = target;
  s.replaces = existing != INVALID_HANDLE_VALUE;

  const std::string dir = DirectoryOf(target);
  if (!SameDirectory(dir, s.grown_in)) {
    std::string moved = dir + TemporaryName();
    if (dir.empty() || !MoveFileExA(s.temp_path.c_str(), moved.c_str(),
                                    MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
      if (!s.replaces) return FileOutcome::kCantCreate;
      // The last resort for a file made for the job in a directory it can't
      // write: the content goes into the file itself.
      s.out = existing;
      s.road = Road::kInPlace;
      return FileOutcome::kDone;
    }
    s.temp_path = moved;
    s.grown_in = dir;
  }
  if (s.replaces) CloseHandle(existing);
  s.road = Road::kReplace;
  return FileOutcome::kDone;
}

FileOutcome ReplacementFile::Publish() {
  State& s = *state_;
  switch (s.road) {
    case Road::kNone: return FileOutcome::kCantCreate;
    case Road::kDirect:
    case Road::kInPlace: {
      LARGE_INTEGER start = {};
      bool ok = (s.road == Road::kDirect ||
                 (SetFilePointerEx(s.out, start, nullptr, FILE_BEGIN) && SetEndOfFile(s.out))) &&
                s.CopyTo(s.out) && (s.road == Road::kDirect || FlushFileBuffers(s.out));
      s.Drop();
      return ok ? FileOutcome::kDone : FileOutcome::kWriteFailed;
    }
    case Road::kReplace: break;
  }
  // ReplaceFile gives the new file the old one's access rights and
  // attributes; where there is no old file, it is moved into place, the
  // move written through to the disk before it returns.
  if (!(s.replaces && ReplaceFileA(s.target.c_str(), s.temp_path.c_str(), nullptr,
                                   REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) &&
      !MoveFileExA(s.temp_path.c_str(), s.target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return FileOutcome::kCantCreate;
  }
  s.temp_path.clear();
  s.Drop();
  return FileOutcome::kDone;
}

bool SameFile(const std::string& a, const std::string& b) {
  auto identify = [](const std::string& name, BY_HANDLE_FILE_INFORMATION* info) {
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    HANDLE file = CreateFileA(name.c_str(), 0, share, nullptr, OPEN_EXISTING,
                              FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = GetFileInformationByHandle(file, info) != 0;
    CloseHandle(file);
    return ok;
  };
  BY_HANDLE_FILE_INFORMATION ia;
  BY_HANDLE_FILE_INFORMATION ib;
  return identify(a, &ia) && identify(b, &ib) &&
         ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
         ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

}  // namespace platform
