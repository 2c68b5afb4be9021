#include "app/watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using std::chrono::milliseconds;

constexpr milliseconds kLimit{150};
constexpr milliseconds kGrace{400};

// What the watchdog did, shared with the threads it calls from (the one that
// cancels may outlive a test).
struct Seen {
  std::atomic<int> cancels{0};
  std::atomic<int> ends{0};
  std::string end_message;  // written before `ends` counts
  Watchdog::Clock::time_point end_time;
};

struct Fixture {
  std::shared_ptr<Seen> seen = std::make_shared<Seen>();
  Watchdog::Clock::time_point start = Watchdog::Clock::now();
  std::unique_ptr<Watchdog> watchdog;

  Fixture() {
    Watchdog::Actions actions;
    std::shared_ptr<Seen> s = seen;
    actions.cancel = [s] { ++s->cancels; };
    actions.end = [s](const ETimeoutError& error) {
      s->end_message = error.message();
      s->end_time = Watchdog::Clock::now();
      ++s->ends;
    };
    watchdog = std::make_unique<Watchdog>(start + kLimit, kGrace, 2, std::move(actions));
  }

  void SleepPast(milliseconds after_start) { std::this_thread::sleep_until(start + after_start); }
};

// Waits up to 2 s for `count` to reach `value` (threads start late on a
// busy machine, and under Wine); true when it did.
bool Reaches(const std::atomic<int>& count, int value) {
  for (int i = 0; i < 2000 && count < value; ++i) std::this_thread::sleep_for(milliseconds(1));
  return count == value;
}

const std::string kWorking = "Zeitlimit von 2 s überschritten";
const std::string kCommitting =
    "Zeitlimit von 2 s während des Commits überschritten: ob die Arbeit übernommen wurde, ist "
    "unbekannt";
const std::string kCommitted = "Zeitlimit von 2 s nach dem erfolgreichen Commit überschritten";

TEST(WatchdogTest, ARunThatEndsInTimeIsLeftAlone) {
  Fixture f;
  f.watchdog->BeginCommit();
  f.watchdog->Committed();
  EXPECT_EQ(f.watchdog->Finish(), std::nullopt);
  // Finish() does not wait for the deadline.
  EXPECT_LT(Watchdog::Clock::now() - f.start, kLimit);
  f.SleepPast(kLimit + kGrace + milliseconds(100));
  EXPECT_EQ(f.seen->cancels, 0);
  EXPECT_EQ(f.seen->ends, 0);
}

TEST(WatchdogTest, AtTheDeadlineTheCallInProgressIsCancelledAndNoCommitStarts) {
  Fixture f;
  EXPECT_TRUE(Reaches(f.seen->cancels, 1));
  EXPECT_GE(Watchdog::Clock::now() - f.start, kLimit);
  try {
    f.watchdog->BeginCommit();
    ADD_FAILURE() << "a commit started after the deadline";
  } catch (const ETimeoutError& e) {
    EXPECT_EQ(e.message(), kWorking);
  }
  // The run ends within the grace period, with the error the cancel caused.
  EXPECT_EQ(f.watchdog->Finish(), kWorking);
  EXPECT_EQ(f.watchdog->Finish(), kWorking);
  f.SleepPast(kLimit + kGrace + milliseconds(100));
  EXPECT_EQ(f.seen->ends, 0);
}

// A run that is still going a grace period after its deadline is ended by
// the watchdog, with the error for where it stands; a commit on its way is
// not cancelled.
TEST(WatchdogTest, ARunThatHangsIsEndedAfterTheGracePeriod) {
  struct Case {
    const char* name;
    int steps;  // 0 working, 1 committing, 2 committed
    int cancels;
    std::string message;
  };
  const Case cases[] = {
      {"working", 0, 1, kWorking},
      {"in the commit", 1, 0, kCommitting},
      {"after the commit", 2, 0, kCommitted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    if (c.steps >= 1) f.watchdog->BeginCommit();
    if (c.steps >= 2) f.watchdog->Committed();
    ASSERT_TRUE(Reaches(f.seen->ends, 1));
    EXPECT_EQ(f.seen->cancels, c.cancels);
    EXPECT_EQ(f.seen->end_message, c.message);
    EXPECT_GE(f.seen->end_time - f.start, kLimit + kGrace);
    // The run's thread has nothing more to report.
    EXPECT_EQ(f.watchdog->Finish(), std::nullopt);
  }
}

// A commit that returns within the grace period ends the run as it would
// have ended in time.
TEST(WatchdogTest, ACommitThatReturnsInTheGracePeriodCompletesTheRun) {
  Fixture f;
  f.watchdog->BeginCommit();
  f.SleepPast(kLimit + milliseconds(150));
  f.watchdog->Committed();
  EXPECT_EQ(f.watchdog->Finish(), std::nullopt);
  EXPECT_EQ(f.seen->cancels, 0);
  EXPECT_EQ(f.seen->ends, 0);
}

TEST(WatchdogTest, AFailedCommitAfterTheDeadlineLeavesItsOutcomeOpen) {
  Fixture f;
  f.watchdog->BeginCommit();
  f.SleepPast(kLimit + milliseconds(150));
  EXPECT_EQ(f.watchdog->Finish(), kCommitting);
  EXPECT_EQ(f.seen->ends, 0);
}

TEST(WatchdogTest, TheGraceIsTheLimitUpToFiveSeconds) {
  EXPECT_EQ(Watchdog::GraceFor(1), std::chrono::seconds(1));
  EXPECT_EQ(Watchdog::GraceFor(3), std::chrono::seconds(3));
  EXPECT_EQ(Watchdog::GraceFor(5), std::chrono::seconds(5));
  EXPECT_EQ(Watchdog::GraceFor(1800), std::chrono::seconds(5));
}

}  // namespace
