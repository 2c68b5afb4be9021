// The run's time limit ([JOB] Timeout): one thread that sleeps until the
// deadline and does nothing to a run that has ended by then.
//
// Order of calls, all on the run's own thread:
//   Watchdog watchdog(deadline, grace, limit_seconds, {cancel, end});
//   ... connect, run the statement ...
//   watchdog.BeginCommit();    right before the commit request
//   ... commit ...
//   watchdog.Committed();      once the commit has succeeded
//   ... publish the result, detach ...
//   watchdog.Finish();         once the run has ended, or failed, before the
//                              error is reported
//
// At the deadline, while the run still works, the watchdog asks the client
// call in progress to stop (`cancel`, on a short-lived thread of its own: the
// request may have to wait for a connection that the run's thread is stuck
// on). On a live server the call then fails, the error reaches the run's one
// reporting place, and Finish() gives the limit's message to report with it.
// From the deadline on no commit starts: BeginCommit() raises. A commit that
// is on its way is not cancelled: its outcome would be just as unknown.
//
// When the run has not ended `grace` after the deadline (a dead network: the
// cancel request can't reach the server either), the watchdog ends it: it
// calls `end` with the error for where the run stands, and `end` reports it
// and ends the process. Finish() and Committed() then wait for good, so the
// run's thread neither reports a second error nor publishes the result.
//
// Errors (ETimeoutError), by where the run stands when the limit ends it:
//   working          "Zeitlimit von {n} s überschritten" (nothing committed)
//   in the commit    "Zeitlimit von {n} s während des Commits überschritten:
//                    ob die Arbeit übernommen wurde, ist unbekannt"
//   after the commit "Zeitlimit von {n} s nach dem erfolgreichen Commit
//                    überschritten" (the run hangs publishing or detaching)
//
// Threads: the member functions are for the run's thread; `cancel` and `end`
// run on the watchdog's threads, which hold back the signals that stop a run
// (platform.h), so those still end the process at once. `end` is not meant
// to return; if it does (a test's), Finish() returns with nothing to report.
#ifndef QELT_APP_WATCHDOG_H_
#define QELT_APP_WATCHDOG_H_

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "base/errors.h"

class Watchdog {
 public:
  using Clock = std::chrono::steady_clock;

  struct Actions {
    // Asks the client call in progress to stop.
    std::function<void()> cancel;
    // Reports `error` and ends the process.
    std::function<void(const ETimeoutError& error)> end;
  };

  // How long the run may still take after its deadline: as long as the limit
  // itself, at most 5 seconds.
  static Clock::duration GraceFor(int limit_seconds);

  // Starts the thread; std::system_error when it can't be had.
  Watchdog(Clock::time_point deadline, Clock::duration grace, int limit_seconds, Actions actions);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

  // Raises the working error when the deadline has passed.
  void BeginCommit();
  void Committed();
  // Stops the watchdog. The message of the error that the limit made of the
  // run, when it ran out before the commit had succeeded; nothing otherwise.
  // The same answer every time.
  std::optional<std::string> Finish();

 private:
  enum class Phase { kWorking, kCommitting, kCommitted };

  void Watch();
  void StartCancel();
  std::string Message(Phase phase) const;
  // Waits while the watchdog ends the run.
  void WaitWhileEnding(std::unique_lock<std::mutex>& lock);

  const Clock::time_point deadline_;
  const Clock::duration grace_;
  const int limit_seconds_;
  const Actions actions_;

  std::mutex mutex_;
  std::condition_variable wake_;
  Phase phase_ = Phase::kWorking;
  bool overdue_ = false;   // the deadline has passed
  bool ending_ = false;    // the watchdog ends the run
  bool ended_ = false;     // `end` returned
  bool finished_ = false;  // Finish() was called
  std::optional<std::string> result_;
  std::thread thread_;
};

#endif  // QELT_APP_WATCHDOG_H_
