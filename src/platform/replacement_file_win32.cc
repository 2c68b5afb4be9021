// The result file on Windows: a new file with a short temporary name beside
// the target, flushed before it replaces the target.
#include <windows.h>

#include <algorithm>
#include <string>

#include "base/errors.h"
#include "base/temporary_name.h"
#include "platform/module_path_win32.h"
#include "platform/platform.h"
#include "platform/temporary_directory_win32.h"

namespace platform {

namespace {

// Reads and writes go in pieces a DWORD can count.
constexpr size_t kMaxPiece = 1u << 30;
constexpr DWORD kCopyPiece = 1u << 20;
constexpr DWORD kHeadSize = 32;

// The run-time's number for the system's error: its own, but a full disk.
int RunTimeErrorNumber(DWORD error) {
  return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? io_error::kDiskFull
                                                                     : static_cast<int>(error);
}

FileStatus Failed(FileStep step, DWORD error = GetLastError()) {
  return {step, RunTimeErrorNumber(error)};
}

// Writes all bytes; 0 or the system's error (a write that takes nothing is a
// full disk).
DWORD WriteAll(HANDLE file, const char* data, size_t size) {
  while (size > 0) {
    DWORD piece = static_cast<DWORD>(std::min(size, kMaxPiece));
    DWORD written = 0;
    if (!WriteFile(file, data, piece, &written, nullptr)) return GetLastError();
    if (written == 0) return ERROR_DISK_FULL;
    data += written;
    size -= written;
  }
  return 0;
}

// The full path up to and including its last separator.
std::string DirectoryOf(const std::string& path) {
  char full[MAX_PATH];
  DWORD n = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
  if (n == 0 || n >= sizeof full) return "";
  std::string full_path(full, n);
  return full_path.substr(0, DirectoryLength(full_path));
}

bool SameDirectory(const std::string& a, const std::string& b) {
  return !a.empty() && lstrcmpiA(a.c_str(), b.c_str()) == 0;
}

std::string NextTemporaryName() {
  static unsigned counter = 0;
  return TemporaryName(GetCurrentProcessId(), ++counter);
}

bool ProcessGone(unsigned long id) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
  if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
  const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

// Removes the files that runs gone since left in `dir` (ending with its
// separator): killed while their file grew.
void RemoveLeftovers(const std::string& dir) {
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA((dir + ".qelt-*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    unsigned long owner;
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        ParseTemporaryName(entry.cFileName, &owner) && owner != GetCurrentProcessId() &&
        ProcessGone(owner)) {
      DeleteFileA((dir + entry.cFileName).c_str());
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
}

// Whether `dir` takes a new file, and the system's error when it doesn't.
bool DirectoryTakesNewFile(const std::string& dir, DWORD* error) {
  HANDLE probe =
      CreateFileA((dir + NextTemporaryName()).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    *error = GetLastError();
    return false;
  }
  CloseHandle(probe);
  return true;
}

}  // namespace

struct ReplacementFile::State {
  HANDLE file = INVALID_HANDLE_VALUE;  // the new file, while it grows
  std::string temp_path;
  std::string grown_in;  // its directory
  uint64_t size = 0;

  Road road = Road::kNone;
  std::string target;
  HANDLE out = INVALID_HANDLE_VALUE;  // the target itself (kDirect, kInPlace)

  // Starts the new file in `dir` (ending with its separator). Not shared:
  // while it is written, no other process opens it.
  bool Open(const std::string& dir) {
    if (dir.empty()) return false;
    for (int attempt = 0; attempt < 100; ++attempt) {
      std::string path = dir + NextTemporaryName();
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

  // Writes the content to `to`, from the new file, closed by now; 0 or the
  // system's error.
  DWORD CopyTo(HANDLE to) {
    HANDLE from = CreateFileA(temp_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (from == INVALID_HANDLE_VALUE) return GetLastError();
    std::string buffer(kCopyPiece, '\0');
    DWORD error = 0;
    for (;;) {
      DWORD got = 0;
      if (!ReadFile(from, &buffer[0], kCopyPiece, &got, nullptr)) {
        error = GetLastError();
        break;
      }
      if (got == 0) break;
      if ((error = WriteAll(to, buffer.data(), got)) != 0) break;
    }
    CloseHandle(from);
    return error;
  }

  // Writes the content over `out` from its start and cuts it to its size:
  // room reserved before is overwritten, none freed first.
  DWORD Overwrite() {
    LARGE_INTEGER start = {};
    if (!SetFilePointerEx(out, start, nullptr, FILE_BEGIN)) return GetLastError();
    if (DWORD error = CopyTo(out)) return error;
    if (!SetEndOfFile(out) || !FlushFileBuffers(out)) return GetLastError();
    return 0;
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

FileStatus ReplacementFile::Create(const std::string& target) {
  state_->Drop();
  // A device's directory (\\.\) takes no file: its content grows apart.
  const std::string dir = target.empty() ? "" : DirectoryOf(target);
  if (!dir.empty()) {
    RemoveLeftovers(dir);
    if (state_->Open(dir)) return {};
  }
  if (!state_->Open(TemporaryDirectory())) return Failed(FileStep::kCreate);
  return {};
}

FileStatus ReplacementFile::Write(const char* data, size_t size) {
  State& s = *state_;
  if (s.file == INVALID_HANDLE_VALUE) return {FileStep::kWrite, 0};
  if (DWORD error = WriteAll(s.file, data, size)) return Failed(FileStep::kWrite, error);
  s.size += size;
  return {};
}

FileStatus ReplacementFile::Examine(const std::string& target, TargetFacts* facts) const {
  *facts = TargetFacts();
  const DWORD attributes =
      target.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesA(target.c_str());
  if (target.empty() ||
      (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
    facts->kind = TargetKind::kDirectory;
    return {};
  }
  // Opening the target exclusively tells a file that someone else has open
  // (it can't be replaced) from one that is free, and a device (NUL, CON, a
  // pipe), which is written as it is, from a disk file. Nothing is written
  // to the target here.
  HANDLE existing = CreateFileA(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  const DWORD open_error = existing == INVALID_HANDLE_VALUE ? GetLastError() : 0;
  if (existing != INVALID_HANDLE_VALUE) {
    if (GetFileType(existing) != FILE_TYPE_DISK) {
      CloseHandle(existing);
      facts->kind = TargetKind::kSpecial;
      return {};
    }
    facts->kind = TargetKind::kRegular;
    facts->writable = true;
    char head[kHeadSize];
    DWORD got = 0;
    if (ReadFile(existing, head, sizeof head, &got, nullptr)) facts->head.assign(head, got);
    CloseHandle(existing);
  } else if (open_error == ERROR_FILE_NOT_FOUND) {
    facts->kind = TargetKind::kMissing;
  } else if (open_error == ERROR_PATH_NOT_FOUND || open_error == ERROR_INVALID_NAME) {
    facts->kind = TargetKind::kMissing;
    facts->new_file = TargetFacts::NewFile::kImpossible;
    facts->new_file_error = RunTimeErrorNumber(open_error);
    return {};
  } else {
    // There, but held by another process or closed to this user.
    facts->kind = TargetKind::kRegular;
    facts->writable = false;
  }
  facts->read_only =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY);

  const std::string dir = DirectoryOf(target);
  DWORD error = 0;
  if (!SameDirectory(dir, state_->grown_in) && !DirectoryTakesNewFile(dir, &error)) {
    const bool by_rights = error == ERROR_ACCESS_DENIED || error == ERROR_WRITE_PROTECT;
    facts->new_file =
        by_rights ? TargetFacts::NewFile::kRefusedByRights : TargetFacts::NewFile::kImpossible;
    facts->new_file_error = RunTimeErrorNumber(error);
  }
  return {};
}

FileStatus ReplacementFile::Prepare(Road road, const std::string& target) {
  State& s = *state_;
  if (s.file == INVALID_HANDLE_VALUE) return {FileStep::kCreate, 0};
  // The content is on the disk before it takes any place.
  const bool flushed = FlushFileBuffers(s.file) != 0;
  const DWORD flush_error = flushed ? 0 : GetLastError();
  CloseHandle(s.file);
  s.file = INVALID_HANDLE_VALUE;
  if (!flushed) return Failed(FileStep::kSync, flush_error);
  s.target = target;

  switch (road) {
    case Road::kNone: return {FileStep::kCreate, 0};
    case Road::kDirect:
      s.out = CreateFileA(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (s.out == INVALID_HANDLE_VALUE) return Failed(FileStep::kCreate);
      s.road = road;
      return {};
    case Road::kInPlace: {
      s.out = CreateFileA(target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      if (s.out == INVALID_HANDLE_VALUE) return Failed(FileStep::kCreate);
      // Room for the whole content while the file's size and bytes stay as
      // they are: the write after the commit can't run out of space. An
      // allocation below the file's size would cut it.
      LARGE_INTEGER current;
      if (!GetFileSizeEx(s.out, &current)) return Failed(FileStep::kReserve);
      FILE_ALLOCATION_INFO room;
      room.AllocationSize.QuadPart =
          std::max<LONGLONG>(current.QuadPart, static_cast<LONGLONG>(s.size));
      if (!SetFileInformationByHandle(s.out, FileAllocationInfo, &room, sizeof room)) {
        return Failed(FileStep::kReserve);
      }
      s.road = road;
      return {};
    }
    case Road::kReplace: break;
  }
  const std::string dir = DirectoryOf(target);
  if (!SameDirectory(dir, s.grown_in)) {
    std::string moved = dir + NextTemporaryName();
    if (dir.empty() || !MoveFileExA(s.temp_path.c_str(), moved.c_str(),
                                    MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)) {
      return Failed(FileStep::kMove);
    }
    s.temp_path = moved;
    s.grown_in = dir;
  }
  s.road = road;
  return {};
}

FileStatus ReplacementFile::Publish() {
  State& s = *state_;
  FileStatus status;
  switch (s.road) {
    case Road::kNone: return {FileStep::kRename, 0};
    case Road::kDirect:
      if (DWORD error = s.CopyTo(s.out)) status = Failed(FileStep::kWriteTarget, error);
      break;
    case Road::kInPlace:
      if (DWORD error = s.Overwrite()) status = Failed(FileStep::kWriteTarget, error);
      break;
    case Road::kReplace: {
      // ReplaceFile gives the new file the old one's access rights and
      // attributes; where there is no old file, it is moved into place, the
      // move written through to the disk before it returns.
      const bool replaces = GetFileAttributesA(s.target.c_str()) != INVALID_FILE_ATTRIBUTES;
      if ((replaces && ReplaceFileA(s.target.c_str(), s.temp_path.c_str(), nullptr,
                                    REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) ||
          MoveFileExA(s.temp_path.c_str(), s.target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        s.temp_path.clear();
        break;
      }
      const DWORD error = GetLastError();
      if (error != ERROR_NOT_SAME_DEVICE) {
        status = Failed(FileStep::kRename, error);
        break;
      }
      // Checked before, yet the target turned out to lie on another volume:
      // its own bytes take the content.
      s.out = CreateFileA(s.target.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
      const DWORD write_error = s.out == INVALID_HANDLE_VALUE ? GetLastError() : s.Overwrite();
      if (write_error != 0) status = Failed(FileStep::kWriteTarget, write_error);
      break;
    }
  }
  s.Drop();
  return status;
}

// Windows has no names for descriptors.
bool NamesForeignStream(const std::string&) { return false; }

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
