/*
 * The watch thread waits on wake_ until the deadline, then until deadline plus grace, and returns
 * as soon as Finish() sets finished_. Under mutex_, the run's thread advances phase_ while the
 * watch thread sets overdue_, then sets ending_ and ended_ around its call to end. The destructor
 * calls Finish(), which joins the thread.
 */
#include "app/watchdog.h"

#include <algorithm>
#include <system_error>

#include "platform/platform.h"

namespace {

constexpr std::chrono::seconds kMaxGrace{5};

}  // namespace

Watchdog::Clock::duration Watchdog::GraceFor(int limit_seconds) {
  // A limit of 3 gives 3 s of grace; a limit of 60 gives 5 s.
  return std::min<Clock::duration>(std::chrono::seconds(limit_seconds), kMaxGrace);
}

Watchdog::Watchdog(Clock::time_point deadline, Clock::duration grace, int limit_seconds,
                   Actions actions)
    : deadline_(deadline),
      grace_(grace),
      limit_seconds_(limit_seconds),
      actions_(std::move(actions)) {
  // Made while they are held back, the thread keeps them held back for good:
  // a stop signal always meets the run's thread.
  platform::HoldStopSignals();
  // Thread creation can throw std::system_error; the signals are restored before rethrowing.
  try {
    thread_ = std::thread(&Watchdog::Watch, this);
  } catch (...) {
    platform::RestoreStopSignals();
    throw;
  }
  platform::RestoreStopSignals();
}

Watchdog::~Watchdog() { Finish(); }

void Watchdog::BeginCommit() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Under the lock, the watch thread sees either kWorking and cancels, or kCommitting and lets the
  // commit run.
  if (overdue_) throw ETimeoutError(Message(Phase::kWorking));
  phase_ = Phase::kCommitting;
}

void Watchdog::Committed() {
  std::unique_lock<std::mutex> lock(mutex_);
  WaitWhileEnding(lock);
  phase_ = Phase::kCommitted;
}

std::optional<std::string> Watchdog::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (finished_) return result_;
  WaitWhileEnding(lock);
  finished_ = true;
  // No message once end has reported, or after a successful commit; overdue while kCommitting
  // gives the commit message.
  if (overdue_ && !ending_ && phase_ != Phase::kCommitted) result_ = Message(phase_);
  wake_.notify_all();
  lock.unlock();
  // Unlocked first: the watch thread needs the mutex to see finished_ and return.
  thread_.join();
  return result_;
}

void Watchdog::Watch() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (wake_.wait_until(lock, deadline_, [this] { return finished_; })) return;
  overdue_ = true;
  if (phase_ == Phase::kWorking) StartCancel();
  if (wake_.wait_until(lock, deadline_ + grace_, [this] { return finished_; })) return;
  ending_ = true;
  const ETimeoutError error(Message(phase_));
  lock.unlock();
  actions_.end(error);
  lock.lock();
  ended_ = true;
  wake_.notify_all();
}

void Watchdog::StartCancel() {
  try {
    // Detached: the request may block on a stuck connection, and the watch thread must still reach
    // the grace deadline.
    std::thread(actions_.cancel).detach();
  } catch (const std::system_error&) {
    // No thread to spare: nothing is asked, and the end after the grace
    // period still comes.
  }
}

std::string Watchdog::Message(Phase phase) const {
  const std::string limit = "Zeitlimit von " + std::to_string(limit_seconds_) + " s ";
  switch (phase) {
    case Phase::kWorking: return limit + "überschritten";
    case Phase::kCommitting:
      return limit +
             "während des Commits überschritten: ob die Arbeit übernommen wurde, ist "
             "unbekannt";
    case Phase::kCommitted: return limit + "nach dem erfolgreichen Commit überschritten";
  }
  return limit;
}

void Watchdog::WaitWhileEnding(std::unique_lock<std::mutex>& lock) {
  wake_.wait(lock, [this] { return !ending_ || ended_; });
}
