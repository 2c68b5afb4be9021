// The process's end and the signals that stop a run, on Windows.
#include <windows.h>

#include "platform/platform.h"

namespace platform {

void EndProcessAtOnce(int status) {
  // Ending the own process this way returns only when the system refused;
  // the normal end, with the libraries' clean-up, is then all there is.
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  ExitProcess(static_cast<UINT>(status));
}

// The client library installs no console control handler on Windows, only
// a shutdown at the process end. Ctrl+C, Ctrl+Break and a closed console
// window keep the system's default handling, which ends the process at once:
// there is nothing to hold back or to put back.
void HoldStopSignals() {}
void RestoreStopSignals() {}

}  // namespace platform
