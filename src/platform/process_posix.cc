// The process's end and the signals that stop a run, on POSIX.
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <iterator>
#include <system_error>
#include <thread>

#include "platform/platform.h"

namespace platform {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

struct StopSignalState {
  bool noted = false;
  struct sigaction start_up[std::size(kStopSignals)];
  bool held = false;
  sigset_t mask_before_hold;
  // While the signals are held back: the thread that lets them act, the
  // descriptor it reads them from, and the one that tells it to stop.
  std::thread keeper;
  int signals = -1;
  int stop = -1;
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

// Gives `signal_number` its start-up handling and lets it act in this
// thread: the process ends by it, unless it was ignored at the start.
void ActAsAtStartUp(int signal_number) {
  const StopSignalState& state = State();
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    if (kStopSignals[i] == signal_number) sigaction(signal_number, &state.start_up[i], nullptr);
  }
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(signal_number);
  pthread_sigmask(SIG_BLOCK, &one, nullptr);
}

// Runs while the signals are held back, with them held back in this thread
// too: every thread holds them then, so each one that comes waits here.
void KeepStopSignals(int signals, int stop) {
  pollfd fds[2] = {{signals, POLLIN, 0}, {stop, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) continue;
    // A signal that came before the end of the hold still acts here.
    if (fds[0].revents & POLLIN) {
      signalfd_siginfo info;
      if (read(signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        ActAsAtStartUp(static_cast<int>(info.ssi_signo));
      }
      continue;
    }
    if (fds[1].revents & POLLIN) return;
  }
}

void StartKeeper(StopSignalState& state, const sigset_t& set) {
  state.signals = signalfd(-1, &set, SFD_CLOEXEC);
  state.stop = eventfd(0, EFD_CLOEXEC);
  if (state.signals >= 0 && state.stop >= 0) {
    try {
      state.keeper = std::thread(KeepStopSignals, state.signals, state.stop);
      return;
    } catch (const std::system_error&) {
      // Without the thread a signal waits for the end of the hold.
    }
  }
  if (state.signals >= 0) close(state.signals);
  if (state.stop >= 0) close(state.stop);
  state.signals = state.stop = -1;
}

void StopKeeper(StopSignalState& state) {
  if (!state.keeper.joinable()) return;
  const uint64_t one = 1;
  while (write(state.stop, &one, sizeof one) < 0) {
  }
  state.keeper.join();
  close(state.signals);
  close(state.stop);
  state.signals = state.stop = -1;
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
  // A call made while they are held back can wait for good on a network
  // that died; a stop signal must end the run then too.
  StartKeeper(state, set);
}

void RestoreStopSignals() {
  StopSignalState& state = State();
  if (!state.held) return;
  StopKeeper(state);
  // The handling first: a signal that came while they were held back then
  // meets it, not a library's handler, when the mask lets it through.
  for (size_t i = 0; i < std::size(kStopSignals); ++i) {
    sigaction(kStopSignals[i], &state.start_up[i], nullptr);
  }
  pthread_sigmask(SIG_SETMASK, &state.mask_before_hold, nullptr);
  state.held = false;
}

}  // namespace platform
