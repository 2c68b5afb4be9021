// Program path, the test for a file and file reading (the settings file
// too) on POSIX.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "base/errors.h"
#include "platform/error_number_posix.h"
#include "platform/platform.h"
#include "platform/program_path_posix.h"

namespace platform {

namespace {

// The least room the reading starts with: what a pipe holds at once on Linux.
constexpr size_t kFirstRoom = 65536;

}  // namespace

std::string ProgramDirectory() {
  std::string full = ProgramPath();
  size_t slash = full.rfind('/');
  return slash == std::string::npos ? "" : full.substr(0, slash + 1);
}

bool FindPlainFile(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int ReadWholeFile(const std::string& name, std::string* content) {
  // Without a writer a FIFO would block the open for good.
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return RunTimeErrorNumber(errno);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int error = 0;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = RunTimeErrorNumber(errno);
  } else if (S_ISDIR(st.st_mode)) {
    // Opened here, but it holds no content; Windows refuses to open it.
    error = io_error::kAccessDenied;
  } else {
    // The size only tells how much room to start with: a pipe, a terminal
    // or a /proc file has none, and a file may grow while it is read, so the
    // reading goes on to the end. A byte of room beyond the size lets the
    // read that finds the end of a file need no more.
    const size_t start = content->size();
    size_t room = std::max(static_cast<size_t>(st.st_size) + 1, kFirstRoom);
    size_t done = 0;
    content->resize(start + room);
    for (;;) {
      if (done == room) {
        room *= 2;
        content->resize(start + room);
      }
      ssize_t n = read(fd, &(*content)[start + done], room - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = RunTimeErrorNumber(errno);
        break;
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    content->resize(start + done);
  }
  close(fd);
  return error;
}

int ReadSettingsText(const std::string& file, std::string* text) {
  text->clear();
  return ReadWholeFile(file, text);
}

}  // namespace platform
