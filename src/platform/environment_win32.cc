#include <windows.h>

#include "platform/platform.h"

namespace platform {

// In the ANSI code page, as the program's other texts.
std::string EnvironmentVariable(const char* name) {
  const DWORD size = GetEnvironmentVariableA(name, nullptr, 0);
  if (size == 0) return "";
  std::string value(size, '\0');
  const DWORD length = GetEnvironmentVariableA(name, &value[0], size);
  if (length == 0 || length >= size) return "";
  value.resize(length);
  return value;
}

}  // namespace platform
