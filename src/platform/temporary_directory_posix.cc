/*
 * Reads the temporary directory from the environment on each call, with a fixed fallback.
 */
#include "platform/temporary_directory_posix.h"

#include <cstdlib>

namespace platform {

std::string TemporaryDirectory() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset, and the value is returned as given.
  return dir && *dir ? dir : "/tmp";
}

}  // namespace platform
