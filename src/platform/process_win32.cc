// The process's end on Windows.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

void EndProcessAtOnce(int status) {
  // Ending the own process this way returns only when the system refused;
  // the normal end, with the libraries' clean-up, is then all there is.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  ExitProcess(static_cast<UINT>(status));
}

}  // namespace platform
