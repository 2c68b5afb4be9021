// The process's end and the signals that stop a run, on POSIX.
#include <signal.h>
#include <unistd.h>

#include <iterator>

#include "platform/platform.h"

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct StopSignalState {
  bool noted = false;
  struct sigaction start_up[std::size(kStopSignals)];
  bool held = false;
  sigset_t mask_before_hold;
};

StopSignalState& State() {
  static StopSignalState state;
  return state;
}

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal_number : kStopSignals) sigaddset(&set, signal_number);
  return set;
}

}  // namespace

void EndProcessAtOnce(int status) { _exit(status); }

void HoldStopSignals() {
  StopSignalState& state = State();
  if (!state.noted) {
    for (size_t i = 0; i < std::size(kStopSignals); ++i) {
      sigaction(kStopSignals[i], nullptr, &state.start_up[i]);
    }
    state.noted = true;
  }
  const sigset_t set = StopSignalSet();
  pthread_sigmask(SIG_BLOCK, &set, &state.mask_before_hold);
  state.held = true;
}

void RestoreStopSignals() {
  StopSignalState& state = State();
  if (!state.held) return;
  // The handling first: a signal that came while they were held back then
  // meets it, not a library's handler, when the mask lets it through.
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], &state.start_up[i], nullptr);
  }
  pthread_sigmask(SIG_SETMASK, &state.mask_before_hold, nullptr);
  state.held = false;
}

}  // namespace platform
