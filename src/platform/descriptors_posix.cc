// The descriptors the process was started with.
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/descriptors_posix.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Descriptors above this are not looked for; a caller handing down a stream
// with a higher number can't have it written to.
constexpr int kMaxLookedFor = 65536;

std::vector<bool>& Inherited() {
  static std::vector<bool> inherited;
  return inherited;
}

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1; }

// Marks the open descriptors below inherited->size() from the kernel's list
// of them, which takes a few calls where asking for each possible number
// takes tens of thousands under a high limit; false where there is no such
// list.
bool NoteListedDescriptors(std::vector<bool>* inherited) {
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return false;
  const int own = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    char* end;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == own) continue;
    if (fd >= 0 && static_cast<size_t>(fd) < inherited->size()) {
      (*inherited)[static_cast<size_t>(fd)] = true;
    }
  }
  closedir(dir);
  return true;
}

}  // namespace

void NoteInheritedDescriptors() {
  struct rlimit limit;
  int highest = 1024;
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    highest = static_cast<int>(std::min<rlim_t>(limit.rlim_cur, kMaxLookedFor));
  }
  std::vector<bool>& inherited = Inherited();
  inherited.assign(static_cast<size_t>(highest), false);
  if (!NoteListedDescriptors(&inherited)) {
    for (int fd = 0; fd < highest; ++fd) inherited[static_cast<size_t>(fd)] = IsOpen(fd);
  }
  // A closed standard descriptor would be taken by the next file opened (the
  // engine's lock file, say), and whatever wrote to it then would write into
  // that file.
  for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (inherited[static_cast<size_t>(fd)]) continue;
    int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

bool InheritedDescriptor(int fd) {
  const std::vector<bool>& inherited = Inherited();
  // Not noted (a test of the pieces): every open descriptor counts.
  if (inherited.empty()) return IsOpen(fd);
  return fd >= 0 && static_cast<size_t>(fd) < inherited.size() &&
         inherited[static_cast<size_t>(fd)];
}

}  // namespace platform
