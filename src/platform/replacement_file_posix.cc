// The result file on Linux: an unnamed file (O_TMPFILE) that is linked into
// its directory only as it takes the target's place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/platform.h"

namespace platform {

namespace {

// Write-back of the content starts every this many bytes.
constexpr uint64_t kWriteBackStretch = uint64_t{8} << 20;
constexpr size_t kCopyPiece = size_t{1} << 20;

enum class Road { kNone, kReplace, kDirect, kInPlace };

struct Place {
  dev_t device;
  ino_t inode;
};

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Writes the first `size` bytes of `from` to `to`, at `to`'s own position.
bool CopyContent(int from, uint64_t size, int to) {
  std::string buffer(kCopyPiece, '\0');
  uint64_t done = 0;
  while (done < size) {
    ssize_t n = pread(from, &buffer[0], kCopyPiece, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (!WriteAll(to, buffer.data(), static_cast<size_t>(n))) return false;
    done += static_cast<uint64_t>(n);
  }
  return true;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Short, whatever the target's name: a name near the file system's limit
// leaves no room for a suffix.
std::string TemporaryName() {
  static unsigned counter = 0;
  return ".qelt-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

std::string TemporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  return dir && *dir ? dir : "/tmp";
}

// The descriptor a path names when it names an open stream of this process:
// /dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N,
// /proc/thread-self/fd/N, /proc/{own id}/fd/N; -1 for any other path.
int DescriptorNamed(const std::string& path) {
  if (path == "/dev/stdin") return 0;
  if (path == "/dev/stdout") return 1;
  if (path == "/dev/stderr") return 2;
  const std::string own = "/proc/" + std::to_string(getpid()) + "/fd/";
  for (const std::string& prefix : {std::string("/dev/fd/"), std::string("/proc/self/fd/"),
                                    std::string("/proc/thread-self/fd/"), own}) {
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    std::string number = path.substr(prefix.size());
    if (number.empty() || number.size() > 9 ||
        number.find_first_not_of("0123456789") != std::string::npos) {
      return -1;
    }
    return std::atoi(number.c_str());
  }
  return -1;
}

// Such a path may also be reached through symbolic links.
int StreamDescriptor(std::string path) {
  constexpr int kMaxLinks = 8;
  for (int link = 0; link <= kMaxLinks; ++link) {
    int fd = DescriptorNamed(path);
    if (fd >= 0) return fd;
    char next[PATH_MAX];
    ssize_t n = readlink(path.c_str(), next, sizeof next - 1);
    if (n <= 0) return -1;
    std::string target(next, static_cast<size_t>(n));
    path = target[0] == '/' ? target : DirectoryOf(path) + "/" + target;
  }
  return -1;
}

// The file a target names, links followed; the name itself when it doesn't
// exist yet.
std::string Resolved(const std::string& target) {
  char resolved[PATH_MAX];
  return realpath(target.c_str(), resolved) ? std::string(resolved) : target;
}

bool SamePlace(const Place& a, const struct stat& b) {
  return a.device == b.st_dev && a.inode == b.st_ino;
}

// Gives the unnamed file `fd` the name `name` in `dir_fd`; fails when the
// name is taken.
bool LinkUnnamed(int fd, int dir_fd, const std::string& name) {
  std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (linkat(AT_FDCWD, self.c_str(), dir_fd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  // Without /proc: the system call itself, which needs more privilege.
  return linkat(fd, "", dir_fd, name.c_str(), AT_EMPTY_PATH) == 0;
}

struct NewFile {
  int fd;
  std::string path;  // empty for an unnamed file
  Place dir;
};

// Opens a new file in `dir`: unnamed where the file system allows it.
bool OpenNewFile(const std::string& dir, NewFile* file) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return false;
  file->dir = {st.st_dev, st.st_ino};
  file->path.clear();
  file->fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  // Refused by the file system (EOPNOTSUPP), or unknown to an older kernel.
  if (file->fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    do {
      file->path = (dir == "/" ? "" : dir) + "/" + TemporaryName();
      file->fd = open(file->path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (file->fd < 0 && errno == EEXIST);
  }
  return file->fd >= 0;
}

}  // namespace

struct ReplacementFile::State {
  int fd = -1;            // the new file
  std::string temp_path;  // its name, while it has one; empty while unnamed
  Place grown_in{};       // the directory it is in
  uint64_t size = 0;
  uint64_t written_back = 0;

  Road road = Road::kNone;
  int dir_fd = -1;   // the target's directory (kReplace)
  std::string name;  // the target's name in it
  int out_fd = -1;   // the target itself (kDirect, kInPlace)

  void Take(const NewFile& file) {
    fd = file.fd;
    temp_path = file.path;
    grown_in = file.dir;
  }

  // Moves the content into the directory `dir` (open as `dir_fd`) when it
  // grew elsewhere: a named file is renamed, an unnamed one is linked there at
  // the end; across file systems it is copied. kCantCreate when the directory
  // can't take a new file.
  FileOutcome MoveInto(const std::string& dir, int target_dir_fd) {
    struct stat dir_st;
    struct stat file_st;
    if (fstat(target_dir_fd, &dir_st) != 0 || fstat(fd, &file_st) != 0) {
      return FileOutcome::kCantCreate;
    }
    if (SamePlace(grown_in, dir_st)) return FileOutcome::kDone;
    if (file_st.st_dev == dir_st.st_dev) {
      if (temp_path.empty()) {
        // It is linked there in the end; can the directory take it?
        int probe = openat(target_dir_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (probe < 0) return FileOutcome::kCantCreate;
        close(probe);
      } else {
        std::string moved = dir + "/" + TemporaryName();
        if (rename(temp_path.c_str(), moved.c_str()) != 0) return FileOutcome::kCantCreate;
        temp_path = moved;
      }
      grown_in = {dir_st.st_dev, dir_st.st_ino};
      return FileOutcome::kDone;
    }
    NewFile copy;
    if (!OpenNewFile(dir, &copy)) return FileOutcome::kCantCreate;
    bool copied = CopyContent(fd, size, copy.fd);
    close(fd);
    if (!temp_path.empty()) unlink(temp_path.c_str());
    Take(copy);
    return copied ? FileOutcome::kDone : FileOutcome::kWriteFailed;
  }

  void Drop() {
    for (int* open_fd : {&fd, &dir_fd, &out_fd}) {
      if (*open_fd >= 0) close(*open_fd);
      *open_fd = -1;
    }
    if (!temp_path.empty()) unlink(temp_path.c_str());
    temp_path.clear();
    size = 0;
    written_back = 0;
    road = Road::kNone;
  }
};

ReplacementFile::ReplacementFile() : state_(new State) {}

ReplacementFile::~ReplacementFile() { state_->Drop(); }

bool ReplacementFile::Create(const std::string& target) {
  state_->Drop();
  struct stat st;
  // A stream, a FIFO or a device is written as it is: its content grows
  // apart from it.
  bool beside = !target.empty() && StreamDescriptor(target) < 0 &&
                (stat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode));
  NewFile file;
  if (!(beside && OpenNewFile(DirectoryOf(Resolved(target)), &file)) &&
      !OpenNewFile(TemporaryDirectory(), &file)) {
    return false;
  }
  state_->Take(file);
  return true;
}

bool ReplacementFile::Write(const char* data, size_t size) {
  State& s = *state_;
  if (s.fd < 0 || !WriteAll(s.fd, data, size)) return false;
  s.size += size;
  if (s.size - s.written_back >= kWriteBackStretch) {
    // Only a hint: a failed write-back shows in the sync at the end.
    sync_file_range(s.fd, static_cast<off_t>(s.written_back),
                    static_cast<off_t>(s.size - s.written_back), SYNC_FILE_RANGE_WRITE);
    s.written_back = s.size;
  }
  return true;
}

FileOutcome ReplacementFile::Finish(const std::string& target) {
  State& s = *state_;
  if (s.fd < 0 || target.empty()) return FileOutcome::kCantCreate;

  int stream = StreamDescriptor(target);
  if (stream >= 0) {
    int flags = fcntl(stream, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return FileOutcome::kCantCreate;
    s.out_fd = fcntl(stream, F_DUPFD_CLOEXEC, 0);
    if (s.out_fd < 0) return FileOutcome::kCantCreate;
    s.road = Road::kDirect;
    return FileOutcome::kDone;
  }

  struct stat st;
  const bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return FileOutcome::kCantCreate;
  if (exists && !S_ISREG(st.st_mode)) {
    // A FIFO's open waits for its reader, as a program writing it would.
    s.out_fd = open(target.c_str(), O_WRONLY | O_CLOEXEC);
    if (s.out_fd < 0) return FileOutcome::kCantCreate;
    s.road = Road::kDirect;
    return FileOutcome::kDone;
  }
  // A read-only file is not replaced behind the user's back, not even for a
  // user whom the system would let write it.
  if (exists && ((st.st_mode & 0222) == 0 || access(target.c_str(), W_OK) != 0)) {
    return FileOutcome::kCantCreate;
  }

  const std::string file = Resolved(target);
  const std::string dir = DirectoryOf(file);
  s.dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s.dir_fd < 0) return FileOutcome::kCantCreate;
  s.name = NameOf(file);
  FileOutcome moved = s.MoveInto(dir, s.dir_fd);
  if (moved == FileOutcome::kCantCreate && exists) {
    // The last resort for a file made for the job in a directory it can't
    // write: the content goes into the file itself.
    s.out_fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (s.out_fd < 0) return FileOutcome::kCantCreate;
    s.road = Road::kInPlace;
    return FileOutcome::kDone;
  }
  if (moved != FileOutcome::kDone) return moved;

  if (exists) {
    // The new file takes the place of the old one, and so its owner and
    // access rights: a result kept private stays private. Only the system
    // administrator may give a file away (EPERM for anyone else, who then
    // owns it, as when the file is first made).
    if (fchown(s.fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) {
      return FileOutcome::kCantCreate;
    }
    if (fchmod(s.fd, st.st_mode & 07777) != 0) return FileOutcome::kCantCreate;
  }
  if (fsync(s.fd) != 0) return FileOutcome::kWriteFailed;
  s.road = Road::kReplace;
  return FileOutcome::kDone;
}

FileOutcome ReplacementFile::Publish() {
  State& s = *state_;
  switch (s.road) {
    case Road::kNone: return FileOutcome::kCantCreate;
    case Road::kDirect:
    case Road::kInPlace: {
      bool ok = (s.road == Road::kDirect || ftruncate(s.out_fd, 0) == 0) &&
                CopyContent(s.fd, s.size, s.out_fd) &&
                (s.road == Road::kDirect || fsync(s.out_fd) == 0);
      int out = s.out_fd;
      s.out_fd = -1;
      if (close(out) != 0) ok = false;
      s.Drop();
      return ok ? FileOutcome::kDone : FileOutcome::kWriteFailed;
    }
    case Road::kReplace: break;
  }
  if (s.temp_path.empty()) {
    // A target that doesn't exist gets its name in one step; one that does is
    // replaced through a short-lived name of the new file's own.
    if (!LinkUnnamed(s.fd, s.dir_fd, s.name)) {
      if (errno != EEXIST) return FileOutcome::kCantCreate;
      std::string temp;
      bool linked;
      do {
        temp = TemporaryName();
        linked = LinkUnnamed(s.fd, s.dir_fd, temp);
      } while (!linked && errno == EEXIST);
      if (!linked) return FileOutcome::kCantCreate;
      if (renameat(s.dir_fd, temp.c_str(), s.dir_fd, s.name.c_str()) != 0) {
        unlinkat(s.dir_fd, temp.c_str(), 0);
        return FileOutcome::kCantCreate;
      }
    }
  } else {
    if (renameat(AT_FDCWD, s.temp_path.c_str(), s.dir_fd, s.name.c_str()) != 0) {
      return FileOutcome::kCantCreate;
    }
    s.temp_path.clear();
  }
  bool synced = fsync(s.dir_fd) == 0;
  s.Drop();
  return synced ? FileOutcome::kDone : FileOutcome::kWriteFailed;
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa;
  struct stat sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace platform
