// The spill file on POSIX: an unnamed file in the temporary directory, or a
// named one removed at once where the file system has no unnamed files.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "base/errors.h"
#include "platform/error_number_posix.h"
#include "platform/platform.h"
#include "platform/temporary_directory_posix.h"

namespace platform {

namespace {

std::string SpillName(const std::string& dir) {
  static unsigned counter = 0;
  return (dir == "/" ? "" : dir) + "/qelt-spill-" + std::to_string(getpid()) + "-" +
         std::to_string(++counter);
}

}  // namespace

struct SpillFile::State {
  int fd = -1;
};

SpillFile::SpillFile() : state_(new State) {}

SpillFile::~SpillFile() {
  if (state_->fd >= 0) close(state_->fd);
}

int SpillFile::Create() {
  const std::string dir = TemporaryDirectory();
  // O_EXCL: the file can never be given a name.
  int fd = open(dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  // Refused by the file system (EOPNOTSUPP), or unknown to an older kernel.
  if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    std::string path;
    do {
      path = SpillName(dir);
      fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EEXIST);
    if (fd >= 0 && unlink(path.c_str()) != 0) {
      const int error = errno;
      close(fd);
      return RunTimeErrorNumber(error);
    }
  }
  if (fd < 0) return RunTimeErrorNumber(errno);
  state_->fd = fd;
  return 0;
}

int SpillFile::WriteAt(uint64_t offset, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = pwrite(state_->fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return RunTimeErrorNumber(errno);
    if (n == 0) return io_error::kDiskFull;
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return 0;
}

int SpillFile::ReadAt(uint64_t offset, char* data, size_t size) {
  while (size > 0) {
    ssize_t n = pread(state_->fd, data, size, static_cast<off_t>(offset));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return RunTimeErrorNumber(errno);
    if (n == 0) return io_error::kReadPastEnd;
    data += n;
    size -= static_cast<size_t>(n);
    offset += static_cast<uint64_t>(n);
  }
  return 0;
}

}  // namespace platform
