/*
 * Asks Windows for the temporary path through a fixed buffer of MAX_PATH + 1 characters.
 */
#include "platform/temporary_directory_win32.h"

#include <windows.h>

namespace platform {

std::string TemporaryDirectory() {
  char dir[MAX_PATH + 1];
  DWORD n = GetTempPathA(sizeof dir, dir);
  // GetTempPathA returns 0 on failure and the needed size when the buffer is too small, so both
  // give an empty string.
  return n == 0 || n >= sizeof dir ? "" : std::string(dir, n);
}

}  // namespace platform
