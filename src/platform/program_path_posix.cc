/*
 * Reads the running executable's path from the kernel's /proc/self/exe link.
 */
#include "platform/program_path_posix.h"

#include <unistd.h>

#include <climits>

namespace platform {

std::string ProgramPath() {
  char path[PATH_MAX];
  // readlink adds no terminating zero, so the string takes exactly n bytes; a failure (-1) gives
  // an empty path.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

}  // namespace platform
