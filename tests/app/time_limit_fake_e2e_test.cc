// The run's time limit as the client library sees it, through the recording
// fake: which call is cancelled and when, that nothing is committed or ended
// after the limit, and that without the keys nothing changes.
#include <chrono>

#include <gtest/gtest.h>

#include "fake_run.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::string kSelect = "select id from t";
const std::string kRows =
    "statement\n"
    "  column ID SQL_LONG\n"
    "  row 1\n"
    "  row 2\n"
    "  row 3\n";

struct TimedRun {
  ProcessResult result;
  double seconds;
};

TimedRun RunTimed(const FakeRun& fake, const std::string& sql) {
  const Clock::time_point start = Clock::now();
  ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", sql});
  return {r, std::chrono::duration<double>(Clock::now() - start).count()};
}

bool Holds(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

// With Timeout=1 the grace period is 1 s: a run that a cancel does not end
// is ended 2 s after its start.
TEST(TimeLimitFakeTest, TheLimitEndsAHangingRunWithoutCommitting) {
  struct Case {
    const char* name;
    std::string hang;
    bool lacking_cancel;
    bool cancelled;  // the cancel request is made
    bool ends_by_cancel;
    bool committed;
    std::string message;
  };
  const std::string limit = "Zeitlimit von 1 s überschritten";
  const Case cases[] = {
      {"a fetch that the cancel reaches", "hang isc_dsql_fetch 2", false, true, true, false,
       limit + "\r\noperation was cancelled"},
      {"a fetch that no cancel reaches", "hang isc_dsql_fetch 2 deaf", false, true, false, false,
       limit},
      {"a library without the cancel call", "hang isc_dsql_fetch 2 deaf", true, false, false, false,
       limit},
      {"the attach, before there is anything to cancel", "hang isc_attach_database 1", false, false,
       false, false, limit},
      {"the commit", "hang isc_commit_transaction 1 deaf", false, false, false, false,
       "Zeitlimit von 1 s während des Commits überschritten: ob die Arbeit übernommen wurde, "
       "ist unbekannt"},
      {"the detach after the commit", "hang isc_detach_database 1 deaf", false, false, false, true,
       "Zeitlimit von 1 s nach dem erfolgreichen Commit überschritten"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRun fake(kRows + c.hang + "\n", c.lacking_cancel ? FakeClientPre6Dir() : FakeClientDir());
    WriteFile(fake.program().File("qelt.ini"), "[JOB]\nTimeout=1\n");
    WriteFile(fake.program().File("qeltresult.txt"), "earlier");
    const TimedRun run = RunTimed(fake, kSelect);
    const ProcessResult& r = run.result;
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.error_output, "");
    const std::string out = Masked(r.output);
    const std::string report = Report("ETimeoutError", c.message);
    ASSERT_GE(out.size(), report.size()) << out;
    EXPECT_EQ(out.substr(out.size() - report.size()), report) << out;
    EXPECT_GE(run.seconds, 1.0);
    if (c.ends_by_cancel) {
      EXPECT_LT(run.seconds, 1.7);
    } else {
      EXPECT_GE(run.seconds, 2.0);
      EXPECT_LT(run.seconds, 2.7);
    }
    const std::vector<std::string> lines = fake.TraceLines();
    EXPECT_EQ(Holds(lines, "fb_cancel_operation db=1001 option=3 -> status=0"), c.cancelled);
    EXPECT_EQ(Holds(lines, "fb_cancel_operation"), c.cancelled);
    EXPECT_EQ(Holds(lines, "isc_commit_transaction"), c.committed);
    EXPECT_FALSE(Holds(lines, "isc_rollback_transaction"));
    EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")),
              c.committed ? "1\r\n2\r\n3\r\n" : "earlier");
  }
}

// The cancel is the call that makes the hanging one return: the fetch's
// line, written when it returns, comes right after the cancel's, with the
// cancelled call's error; after it the cursor is closed, and nothing is
// committed, rolled back or detached.
TEST(TimeLimitFakeTest, TheCancelledCallFailsAfterTheCancel) {
  FakeRun fake(kRows + "hang isc_dsql_fetch 2\n");
  WriteFile(fake.program().File("qelt.ini"), "[JOB]\nTimeout=1\n");
  RunTimed(fake, kSelect);
  const std::vector<std::string> lines = fake.TraceLines();
  size_t cancel = 0;
  while (cancel < lines.size() && lines[cancel].rfind("fb_cancel_operation ", 0) != 0) ++cancel;
  ASSERT_LT(cancel + 1, lines.size());
  EXPECT_EQ(lines[cancel + 1].rfind("isc_dsql_fetch ", 0), 0u) << lines[cancel + 1];
  EXPECT_NE(lines[cancel + 1].find("-> status=335544794 cancelled"), std::string::npos);
  EXPECT_FALSE(fake.EndsAnythingAfter(cancel + 1));
}

// A run that ends in time makes every call it makes without the keys, and
// the connect timeout is one item more at the end of the connection block.
TEST(TimeLimitFakeTest, WithinTheLimitTheCallsAreTheSame) {
  // The output names the result file, which lies in each program's directory.
  const auto output = [](const FakeRun& fake, const ProcessResult& r) {
    std::string out = r.output;
    out.replace(out.find(fake.program().path()), fake.program().path().size(), "DIR");
    return out;
  };
  FakeRun plain(kRows);
  const ProcessResult plain_run = RunTimed(plain, kSelect).result;
  ASSERT_EQ(plain_run.exit_status, 0);

  FakeRun limited(kRows);
  WriteFile(limited.program().File("qelt.ini"), "[JOB]\nTimeout=60\n");
  const ProcessResult r = RunTimed(limited, kSelect).result;
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(limited.TraceLines(), plain.TraceLines());
  EXPECT_EQ(output(limited, r), output(plain, plain_run));

  FakeRun connect(kRows);
  WriteFile(connect.program().File("qelt.ini"),
            "[JOB]\nTimeout=60\n[DATABASE]\nConnectTimeout=20\n");
  EXPECT_EQ(RunTimed(connect, kSelect).result.exit_status, 0);
  std::vector<std::string> expected = plain.TraceLines();
  std::vector<std::string> got = connect.TraceLines();
  ASSERT_EQ(got.size(), expected.size());
  const std::string dpb =
      "dpb_length=20 dpb=[01 1c 06 53 59 53 44 42 41 1d 09 6d 61 73 74 65 72 "
      "6b 65 79";
  ASSERT_NE(expected[0].find(dpb + "]"), std::string::npos) << expected[0];
  expected[0].replace(expected[0].find(dpb + "]"), dpb.size() + 1, "");
  const std::string with_timeout =
      "dpb_length=26 " + dpb.substr(dpb.find("dpb=")) + " 39 04 14 00 00 00]";
  ASSERT_NE(got[0].find(with_timeout), std::string::npos) << got[0];
  got[0].replace(got[0].find(with_timeout), with_timeout.size(), "");
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], expected[i]);
}

TEST(TimeLimitFakeTest, AValueThatIsNoLimitIsRefusedBeforeConnecting) {
  struct Case {
    std::string settings, key, value;
  };
  const Case cases[] = {
      {"[JOB]\nTimeout=0\n", "Timeout", "0"},
      {"[job]\ntimeout=90000\n", "Timeout", "90000"},
      {"[JOB]\nTimeout=1800 ; the whole run\n", "Timeout", "1800 ; the whole run"},
      {"[DATABASE]\nConnectTimeout=2.5\n", "ConnectTimeout", "2.5"},
      {"[JOB]\nTimeout=30\n[DATABASE]\nConnectTimeout=-1\n", "ConnectTimeout", "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    FakeRun fake(kRows);
    WriteFile(fake.program().File("qelt.ini"), c.settings);
    const ProcessResult r = RunTimed(fake, kSelect).result;
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(Masked(r.output),
              Head("db.fdb", "SYSDBA", "masterkey", kSelect) +
                  Report("EArgumentError", "Ungültiger Wert \"" + c.value + "\" für " + c.key +
                                               " in qelt.ini (erlaubt: ganze Sekunden von 1 bis "
                                               "86400)"));
    EXPECT_TRUE(fake.TraceLines().empty());
  }
}

}  // namespace
