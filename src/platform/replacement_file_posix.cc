// The result file on Linux: an unnamed file (O_TMPFILE) that is linked into
// its directory only as it takes the target's place.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "base/temporary_name.h"
#include "platform/descriptors_posix.h"
#include "platform/error_number_posix.h"
#include "platform/platform.h"
#include "platform/temporary_directory_posix.h"

namespace platform {

namespace {

// Write-back of the content starts every this many bytes.
constexpr uint64_t kWriteBackStretch = uint64_t{8} << 20;
constexpr size_t kCopyPiece = size_t{1} << 20;
// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;
constexpr size_t kHeadSize = 32;

struct Place {
  dev_t device;
  ino_t inode;
};

// The status of a failed step, from errno as the failing call left it.
FileStatus Failed(FileStep step, int error = errno) { return {step, RunTimeErrorNumber(error)}; }

// Writes all bytes; a write that takes nothing counts as a full disk.
int WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

// Writes the first `size` bytes of `from` to `to`, at `to`'s own position;
// 0 or the errno of the failure.
int CopyContent(int from, uint64_t size, int to) {
  std::string buffer(kCopyPiece, '\0');
  uint64_t done = 0;
  while (done < size) {
    ssize_t n = pread(from, &buffer[0], kCopyPiece, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;  // the content is shorter than was written
    if (int error = WriteAll(to, buffer.data(), static_cast<size_t>(n))) return error;
    done += static_cast<uint64_t>(n);
  }
  return 0;
}

std::string DirectoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string NextTemporaryName() {
  static unsigned counter = 0;
  return TemporaryName(static_cast<unsigned long>(getpid()), ++counter);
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

// Follows the symbolic links `path` goes through to the name at their end,
// which need not exist: a dangling link names the file to make. Relative
// links count from the directory of the link. False with ELOOP when they
// never end.
bool FollowLinks(std::string path, std::string* end) {
  for (int link = 0; link <= kMaxLinks; ++link) {
    char next[PATH_MAX];
    ssize_t n = readlink(path.c_str(), next, sizeof next - 1);
    if (n < 0) {
      // Not a link (EINVAL), or nothing there yet: the end of the chain.
      if (errno == ELOOP) return false;
      *end = path;
      return true;
    }
    std::string target(next, static_cast<size_t>(n));
    path = target[0] == '/' ? target : DirectoryOf(path) + "/" + target;
  }
  errno = ELOOP;
  return false;
}

// The descriptor of a stream path, also when reached through links; -1
// for any other path.
int StreamDescriptor(const std::string& path) {
  std::string end;
  int fd = DescriptorNamed(path);
  if (fd < 0 && FollowLinks(path, &end)) fd = DescriptorNamed(end);
  return fd;
}

// The file a target names: links followed, its directory's path made
// absolute. False with errno when the links never end or the directory can't
// be resolved.
bool ResolveTarget(const std::string& target, std::string* file) {
  std::string end;
  if (!FollowLinks(target, &end)) return false;
  char dir[PATH_MAX];
  if (!realpath(DirectoryOf(end).c_str(), dir)) return false;
  const std::string resolved_dir = dir;
  *file = (resolved_dir == "/" ? "" : resolved_dir) + "/" + NameOf(end);
  return true;
}

bool SamePlace(const Place& a, const struct stat& b) {
  return a.device == b.st_dev && a.inode == b.st_ino;
}

// The mount a path lies on; false where the system can't tell.
bool MountOf(const std::string& path, uint64_t* mount) {
  struct statx stx;
  if (statx(AT_FDCWD, path.c_str(), 0, STATX_MNT_ID, &stx) != 0) return false;
  if (!(stx.stx_mask & STATX_MNT_ID)) return false;
  *mount = stx.stx_mnt_id;
  return true;
}

// Whether a new file renamed in `dir` could take the place of `file`: not
// when the file is mounted there on its own (the rename gives EBUSY), nor
// when a sticky directory keeps it for its owner (EPERM).
bool RenameReplaces(const std::string& file, const struct stat& file_st, const std::string& dir,
                    const struct stat& dir_st) {
  uint64_t file_mount;
  uint64_t dir_mount;
  if (MountOf(file, &file_mount) && MountOf(dir, &dir_mount)) {
    if (file_mount != dir_mount) return false;
  } else if (file_st.st_dev != dir_st.st_dev) {
    return false;
  }
  const uid_t self = geteuid();
  // The administrator may rename anyone's file.
  return !(dir_st.st_mode & S_ISVTX) || self == 0 || file_st.st_uid == self ||
         dir_st.st_uid == self;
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

// Opens a new file in `dir`: unnamed where the file system allows it. False
// with errno.
bool OpenNewFile(const std::string& dir, NewFile* file) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return false;
  file->dir = {st.st_dev, st.st_ino};
  file->path.clear();
  file->fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  // Refused by the file system (EOPNOTSUPP), or unknown to an older kernel.
  if (file->fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    do {
      file->path = (dir == "/" ? "" : dir) + "/" + NextTemporaryName();
      file->fd = open(file->path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    } while (file->fd < 0 && errno == EEXIST);
  }
  return file->fd >= 0;
}

// Whether `dir` takes a new file, and the errno when it doesn't. Nothing is
// left behind by asking.
bool DirectoryTakesNewFile(const std::string& dir, int* error) {
  NewFile probe;
  if (!OpenNewFile(dir, &probe)) {
    *error = errno;
    return false;
  }
  close(probe.fd);
  if (!probe.path.empty()) unlink(probe.path.c_str());
  return true;
}

// Removes the named files that runs gone since left in `dir`: killed between
// naming their file and putting it in place, or on a file system without
// unnamed files.
void RemoveLeftovers(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  const unsigned long self = static_cast<unsigned long>(getpid());
  while (dirent* entry = readdir(d)) {
    unsigned long owner;
    if (!ParseTemporaryName(entry->d_name, &owner) || owner == self) continue;
    if (kill(static_cast<pid_t>(owner), 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (fstatat(dirfd(d), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
      unlinkat(dirfd(d), entry->d_name, 0);
    }
  }
  closedir(d);
}

// Writes the content of `from` over `to` from its start and cuts `to` to
// its size: room reserved before is overwritten, none freed first.
int Overwrite(int from, uint64_t size, int to) {
  if (lseek(to, 0, SEEK_SET) != 0) return errno;
  if (int error = CopyContent(from, size, to)) return error;
  if (ftruncate(to, static_cast<off_t>(size)) != 0) return errno;
  return fsync(to) == 0 ? 0 : errno;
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
  // the end; across file systems it is copied.
  FileStatus MoveInto(const std::string& dir) {
    struct stat dir_st;
    struct stat file_st;
    if (fstat(dir_fd, &dir_st) != 0 || fstat(fd, &file_st) != 0) return Failed(FileStep::kMove);
    if (SamePlace(grown_in, dir_st)) return {};
    if (file_st.st_dev == dir_st.st_dev && !temp_path.empty()) {
      std::string moved = dir + "/" + NextTemporaryName();
      if (rename(temp_path.c_str(), moved.c_str()) != 0) return Failed(FileStep::kMove);
      temp_path = moved;
      grown_in = {dir_st.st_dev, dir_st.st_ino};
      return {};
    }
    if (file_st.st_dev == dir_st.st_dev) {
      // An unnamed file is linked there in the end.
      grown_in = {dir_st.st_dev, dir_st.st_ino};
      return {};
    }
    NewFile copy;
    if (!OpenNewFile(dir, &copy)) return Failed(FileStep::kMove);
    int error = CopyContent(fd, size, copy.fd);
    close(fd);
    if (!temp_path.empty()) unlink(temp_path.c_str());
    Take(copy);
    return error == 0 ? FileStatus{} : Failed(FileStep::kMove, error);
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

FileStatus ReplacementFile::Create(const std::string& target) {
  state_->Drop();
  // A stream, a FIFO or a device is written as it is: its content grows
  // apart from it.
  std::string file;
  struct stat st;
  const bool beside = !target.empty() && StreamDescriptor(target) < 0 &&
                      ResolveTarget(target, &file) &&
                      (stat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode));
  NewFile grown;
  if (beside) {
    RemoveLeftovers(DirectoryOf(file));
    if (OpenNewFile(DirectoryOf(file), &grown)) {
      state_->Take(grown);
      return {};
    }
  }
  if (!OpenNewFile(TemporaryDirectory(), &grown)) return Failed(FileStep::kCreate);
  state_->Take(grown);
  return {};
}

FileStatus ReplacementFile::Write(const char* data, size_t size) {
  State& s = *state_;
  if (s.fd < 0) return {FileStep::kWrite, 0};
  if (int error = WriteAll(s.fd, data, size)) return Failed(FileStep::kWrite, error);
  s.size += size;
  if (s.size - s.written_back >= kWriteBackStretch) {
    // Only a hint: a failed write-back shows in the sync at the end.
    sync_file_range(s.fd, static_cast<off_t>(s.written_back),
                    static_cast<off_t>(s.size - s.written_back), SYNC_FILE_RANGE_WRITE);
    s.written_back = s.size;
  }
  return {};
}

FileStatus ReplacementFile::Examine(const std::string& target, TargetFacts* facts) const {
  *facts = TargetFacts();
  if (target.empty()) {
    facts->kind = TargetKind::kDirectory;
    return {};
  }
  const int stream = StreamDescriptor(target);
  if (stream >= 0) {
    // A descriptor the process opened itself (the engine's lock file, say)
    // is no stream for a result.
    if (NamesForeignStream(target)) {
      facts->kind = TargetKind::kForeignStream;
      return {};
    }
    facts->kind = TargetKind::kStream;
    facts->writable = (fcntl(stream, F_GETFL) & O_ACCMODE) != O_RDONLY;
    return {};
  }
  std::string file;
  if (!ResolveTarget(target, &file)) {
    if (errno == ELOOP) {
      facts->kind = TargetKind::kLoop;
      return {};
    }
    // The directory is missing or can't be searched.
    facts->kind = TargetKind::kMissing;
    facts->new_file = TargetFacts::NewFile::kImpossible;
    facts->new_file_error = RunTimeErrorNumber(errno);
    return {};
  }
  struct stat st;
  if (stat(file.c_str(), &st) != 0) {
    if (errno != ENOENT) return Failed(FileStep::kExamine);
    facts->kind = TargetKind::kMissing;
  } else if (S_ISDIR(st.st_mode)) {
    facts->kind = TargetKind::kDirectory;
    return {};
  } else if (!S_ISREG(st.st_mode)) {
    facts->kind = TargetKind::kSpecial;
    return {};
  } else {
    facts->kind = TargetKind::kRegular;
    facts->read_only = (st.st_mode & 0222) == 0;
    facts->writable = access(file.c_str(), W_OK) == 0;
    int in = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in >= 0) {
      char head[kHeadSize];
      ssize_t n = pread(in, head, sizeof head, 0);
      if (n > 0) facts->head.assign(head, static_cast<size_t>(n));
      close(in);
    }
  }

  const std::string dir = DirectoryOf(file);
  struct stat dir_st;
  if (stat(dir.c_str(), &dir_st) != 0) return Failed(FileStep::kExamine);
  int error = 0;
  if (!SamePlace(state_->grown_in, dir_st) && !DirectoryTakesNewFile(dir, &error)) {
    const bool by_rights = error == EACCES || error == EPERM || error == EROFS;
    facts->new_file =
        by_rights ? TargetFacts::NewFile::kRefusedByRights : TargetFacts::NewFile::kImpossible;
    facts->new_file_error = RunTimeErrorNumber(error);
  }
  if (facts->kind == TargetKind::kRegular) {
    facts->rename_replaces = RenameReplaces(file, st, dir, dir_st);
  }
  return {};
}

FileStatus ReplacementFile::Prepare(Road road, const std::string& target) {
  State& s = *state_;
  if (s.fd < 0) return {FileStep::kCreate, 0};
  switch (road) {
    case Road::kNone: return {FileStep::kCreate, 0};
    case Road::kDirect: {
      const int stream = StreamDescriptor(target);
      // A FIFO's open waits for its reader, as a program writing it would.
      s.out_fd = stream >= 0 ? fcntl(stream, F_DUPFD_CLOEXEC, 0)
                             : open(target.c_str(), O_WRONLY | O_CLOEXEC);
      if (s.out_fd < 0) return Failed(FileStep::kCreate);
      s.road = road;
      return {};
    }
    case Road::kInPlace: {
      std::string file;
      if (!ResolveTarget(target, &file)) return Failed(FileStep::kCreate);
      s.out_fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
      if (s.out_fd < 0) return Failed(FileStep::kCreate);
      // Room for the whole content, past the file's end too, while its size
      // and bytes stay as they are: the write after the commit can't run out
      // of space. A file system that can't reserve refuses the road.
      if (s.size > 0 &&
          fallocate(s.out_fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(s.size)) != 0) {
        return Failed(FileStep::kReserve);
      }
      s.road = road;
      return {};
    }
    case Road::kReplace: break;
  }

  std::string file;
  if (!ResolveTarget(target, &file)) return Failed(FileStep::kCreate);
  const std::string dir = DirectoryOf(file);
  s.dir_fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (s.dir_fd < 0) return Failed(FileStep::kCreate);
  s.name = NameOf(file);
  FileStatus moved = s.MoveInto(dir);
  if (!moved.ok()) return moved;

  struct stat st;
  if (stat(file.c_str(), &st) == 0) {
    // The new file takes the place of the old one, and so its owner and
    // access rights: a result kept private stays private. Only the system
    // administrator may give a file away (EPERM for anyone else, who then
    // owns it, as when the file is first made).
    if (fchown(s.fd, st.st_uid, st.st_gid) != 0 && errno != EPERM) {
      return Failed(FileStep::kCreate);
    }
    if (fchmod(s.fd, st.st_mode & 07777) != 0) return Failed(FileStep::kCreate);
  }
  if (fsync(s.fd) != 0) return Failed(FileStep::kSync);
  s.road = road;
  return {};
}

FileStatus ReplacementFile::Publish() {
  State& s = *state_;
  FileStatus status;
  switch (s.road) {
    case Road::kNone: return {FileStep::kRename, 0};
    case Road::kDirect:
      if (int error = CopyContent(s.fd, s.size, s.out_fd))
        status = Failed(FileStep::kWriteTarget, error);
      break;
    case Road::kInPlace:
      if (int error = Overwrite(s.fd, s.size, s.out_fd))
        status = Failed(FileStep::kWriteTarget, error);
      break;
    case Road::kReplace: {
      int error = 0;
      if (s.temp_path.empty()) {
        // A target that doesn't exist gets its name in one step; one that
        // does is replaced through a short-lived name of the new file's own.
        if (!LinkUnnamed(s.fd, s.dir_fd, s.name)) {
          error = errno;
          if (error == EEXIST) {
            std::string temp;
            bool linked;
            do {
              temp = NextTemporaryName();
              linked = LinkUnnamed(s.fd, s.dir_fd, temp);
            } while (!linked && errno == EEXIST);
            error = linked ? 0 : errno;
            if (linked && renameat(s.dir_fd, temp.c_str(), s.dir_fd, s.name.c_str()) != 0) {
              error = errno;
              unlinkat(s.dir_fd, temp.c_str(), 0);
            }
          }
        }
      } else if (renameat(AT_FDCWD, s.temp_path.c_str(), s.dir_fd, s.name.c_str()) == 0) {
        s.temp_path.clear();
      } else {
        error = errno;
      }
      if (error == EXDEV || error == EBUSY) {
        // Checked before, yet the target turned out to be a mount point or
        // on another file system: its own bytes take the content.
        s.out_fd = openat(s.dir_fd, s.name.c_str(), O_WRONLY | O_CLOEXEC);
        error = s.out_fd < 0 ? errno : Overwrite(s.fd, s.size, s.out_fd);
        status = error == 0 ? FileStatus{} : Failed(FileStep::kWriteTarget, error);
      } else if (error != 0) {
        status = Failed(FileStep::kRename, error);
      } else if (fsync(s.dir_fd) != 0) {
        status = Failed(FileStep::kSyncDirectory);
      }
      break;
    }
  }
  if (s.out_fd >= 0) {
    const int out = s.out_fd;
    s.out_fd = -1;
    if (close(out) != 0 && status.ok()) status = Failed(FileStep::kWriteTarget);
  }
  s.Drop();
  return status;
}

bool NamesForeignStream(const std::string& path) {
  const int stream = StreamDescriptor(path);
  return stream >= 0 && !(InheritedDescriptor(stream) && fcntl(stream, F_GETFL) >= 0);
}

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa;
  struct stat sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

}  // namespace platform
