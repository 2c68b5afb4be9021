/*
 * Reads an environment variable's value from the process environment on POSIX.
 */
#include <cstdlib>

#include "platform/platform.h"

namespace platform {

std::string EnvironmentVariable(const char* name) {
  const char* value = std::getenv(name);
  // An unset variable and one set to nothing both give empty text.
  return value != nullptr ? value : "";
}

}  // namespace platform
