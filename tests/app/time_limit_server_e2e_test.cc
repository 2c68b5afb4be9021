// The run's time limits against the server on loopback, with a relay in
// front of it that stops passing at a chosen moment while both of its
// sockets stay open, as when a network path dies: the run ends within the
// limit and its grace period (2 s each for Timeout=2), with exit status 1 and
// the limit's report, and nothing of it is committed, except when the commit
// request itself had gone out: then the report says that its outcome is
// unknown. Stop signals still end a hanging run at once.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "firebird.h"
#include "qelt.h"
#include "relay.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kServerPort = 3050;
// The Firebird 3 client's attach takes four requests: connect,
// authentication, wire encryption, attach. The fifth asks for the dialect.
constexpr size_t kAttachRequests = 4;

const std::string kLimit = "Zeitlimit von 2 s überschritten";

struct TimedRun {
  ProcessResult result;
  double seconds;
};

// True when the main thread of process `pid` waits in poll(2) (the client
// library's wait for an answer) for 100 ms in a row.
bool WaitsForAnAnswer(int pid) {
  const std::string syscall = "/proc/" + std::to_string(pid) + "/syscall";
  int waiting = 0;
  for (int i = 0; i < 10000 && waiting < 100; ++i) {
    waiting = ReadFile(syscall).rfind("7 ", 0) == 0 ? waiting + 1 : 0;
    usleep(1000);
  }
  return waiting == 100;
}

class TimeLimitServerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (ServerPassword().empty()) return;
    data_ = new TempDir;
    CreateServerDatabase(
        data_->File("limits.fdb"),
        "CREATE TABLE MARKS (ID INTEGER);\n"
        "CREATE TABLE BIG (ID INTEGER, PAD CHAR(40));\n"
        "SET TERM ^ ;\n"
        // Marks the run's transaction, then delivers every row of BIG.
        "CREATE PROCEDURE MARKED_BIG (MARK INTEGER) RETURNS (ID INTEGER, PAD CHAR(40)) AS\n"
        "BEGIN\n"
        "  INSERT INTO MARKS VALUES (:MARK);\n"
        "  FOR SELECT ID, PAD FROM BIG INTO :ID, :PAD DO SUSPEND;\n"
        "END^\n"
        "CREATE PROCEDURE MARKED_ROW (MARK INTEGER) RETURNS (ID INTEGER) AS BEGIN\n"
        "  INSERT INTO MARKS VALUES (:MARK);\n"
        "  ID = MARK;\n"
        "  SUSPEND;\n"
        "END^\n"
        "SET TERM ; ^\n");
  }
  static void TearDownTestSuite() {
    delete data_;
    data_ = nullptr;
  }

  void SetUp() override {
    password_ = ServerPassword();
    if (password_.empty()) GTEST_SKIP() << "no server: run through scripts/test.sh";
    WriteFile(program_.File("qeltresult.txt"), "earlier");
  }

  std::string Path() const { return data_->File("limits.fdb"); }
  std::string Through(const Relay& relay) const {
    return "localhost/" + std::to_string(relay.port()) + ":" + Path();
  }
  // A value read from a second connection, through the server.
  std::string ServerValue(const std::string& sql) const {
    return QueryValue("localhost:" + Path(), sql, password_);
  }
  std::string Marks(int mark) const {
    return ServerValue("select count(*) from marks where id = " + std::to_string(mark));
  }

  // A run that does not end within 10 s is killed, so that a limit that
  // does not work fails the test instead of hanging it.
  TimedRun Run(const std::string& database, const std::string& sql,
               std::function<void(int pid)> while_running = nullptr) const {
    ProcessOptions options;
    options.arguments = {database, "SYSDBA", password_, sql};
    options.while_running = [&while_running](int pid) {
      if (while_running) while_running(pid);
      if (!EndsWithin(pid, 10000)) kill(pid, SIGKILL);
    };
    const Clock::time_point start = Clock::now();
    ProcessResult r = program_.Run(options);
    return {r, std::chrono::duration<double>(Clock::now() - start).count()};
  }

  // The run ended with exit status 1 and, as the last line, the report of
  // `kind` with `message`.
  static void ExpectReport(const ProcessResult& r, const std::string& kind,
                           const std::string& message) {
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.error_output, "");
    const std::string out = Masked(r.output);
    const std::string report = Report(kind, message);
    ASSERT_GE(out.size(), report.size()) << out;
    EXPECT_EQ(out.substr(out.size() - report.size()), report) << out;
  }

  static TempDir* data_;
  ProgramDir program_;
  std::string password_;
};

TempDir* TimeLimitServerTest::data_ = nullptr;

TEST_F(TimeLimitServerTest, ARunOverADeadNetworkEndsAtTheLimitAndItsGrace) {
  Isql("localhost:" + Path(),
       "SET TERM ^ ;\n"
       "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN\n"
       "  WHILE (I < 200000) DO BEGIN INSERT INTO BIG VALUES (:I, 'x'); I = I + 1; END\n"
       "END^\n"
       "SET TERM ; ^\n"
       "COMMIT;",
       password_);
  WriteFile(program_.File("qelt.ini"), "[JOB]\nTimeout=2\n");
  // How many requests a run of this statement makes: the commit is the
  // third from the end, before the detach and the disconnect.
  size_t commit_request = 0;
  {
    Relay counting(kServerPort, {});
    ASSERT_EQ(Run(Through(counting), "select * from marked_row(0)").result.exit_status, 0);
    commit_request = counting.Requests() - 2;
    WriteFile(program_.File("qeltresult.txt"), "earlier");
  }
  struct Case {
    const char* name;
    RelayOptions relay;
    std::string sql;
    int mark;
    std::string message;
    bool committed;
  };
  const Case cases[] = {
      {"after the attach",
       {kAttachRequests + 1, 0, true},
       "insert into marks values (1)",
       1,
       kLimit,
       false},
      {"in the middle of fetching 200,000 rows",
       {0, size_t{1} << 20, true},
       "select * from marked_big(2)",
       2,
       kLimit,
       false},
      {"when the commit request has gone out",
       {commit_request, 0, true},
       "select * from marked_row(3)",
       3,
       "Zeitlimit von 2 s während des Commits überschritten: ob die Arbeit übernommen wurde, ist "
       "unbekannt",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Relay relay(kServerPort, c.relay);
    const TimedRun run = Run(Through(relay), c.sql);
    ExpectReport(run.result, "ETimeoutError", c.message);
    std::printf("[ limit 2 s, grace 2 s ] %s: ended after %.2f s\n", c.name, run.seconds);
    EXPECT_GE(run.seconds, 4.0);
    EXPECT_LT(run.seconds, 4.8);
    EXPECT_TRUE(relay.Stopped());
    if (c.relay.requests > 0) {
      EXPECT_EQ(relay.Requests(), c.relay.requests);
    }
    EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "earlier");
    EXPECT_EQ(DirectoryNames(program_.path()),
              (std::vector<std::string>{"qelt", "qelt.ini", "qeltresult.txt"}));
    // Asked while the relay still holds the run's connection open: the
    // server has the run's attachment, and its work only when the commit
    // request had reached it.
    EXPECT_EQ(ServerValue("select count(*) from mon$attachments where mon$remote_process = '" +
                          program_.program() + "'"),
              "1");
    EXPECT_EQ(Marks(c.mark), c.committed ? "1" : "0");
  }
}

TEST_F(TimeLimitServerTest, ALongStatementIsCancelledAtTheLimit) {
  WriteFile(program_.File("qelt.ini"), "[JOB]\nTimeout=2\n");
  const TimedRun run = Run("localhost:" + Path(),
                           "select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, "
                           "rdb$fields d");
  ExpectReport(run.result, "ETimeoutError", kLimit + "\r\noperation was cancelled");
  std::printf("[ limit 2 s ] a cross join on a live server: ended after %.2f s\n", run.seconds);
  // Ended by the server's answer to the cancel, not by the grace period.
  EXPECT_GE(run.seconds, 2.0);
  EXPECT_LT(run.seconds, 3.0);
  EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "earlier");
  const TimedRun next = Run("localhost:" + Path(), "select count(*) from marks where id < 0");
  EXPECT_EQ(next.result.exit_status, 0) << next.result.output;
  EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "0\r\n");
}

TEST_F(TimeLimitServerTest, AServerThatDoesNotAnswerFailsTheAttachAtTheConnectTimeout) {
  WriteFile(program_.File("qelt.ini"), "[DATABASE]\nConnectTimeout=2\n");
  Relay silent(kServerPort, {0, 0, false});
  const TimedRun run = Run(Through(silent), "insert into marks values (4)");
  ExpectReport(run.result, "EIBInterBaseError", "connection rejected by remote interface");
  EXPECT_EQ(Masked(run.result.output),
            Head(Through(silent), "SYSDBA", password_, "insert into marks values (4)") +
                Lines({"> Init IBDatabase"}) +
                Report("EIBInterBaseError", "connection rejected by remote interface"));
  std::printf("[ connect timeout 2 s ] a server that does not answer: ended after %.2f s\n",
              run.seconds);
  EXPECT_GE(run.seconds, 2.0);
  EXPECT_LT(run.seconds, 3.0);
}

// Interrupt, terminate, hang-up and quit end a run that waits for an answer
// that never comes at once, by the signal: inside the attach (where the run
// holds them back from the client library's handlers) and after it, with and
// without a watchdog.
TEST_F(TimeLimitServerTest, StopSignalsEndAHangingRunAtOnce) {
  struct Hang {
    const char* name;
    RelayOptions relay;
  };
  const Hang hangs[] = {
      {"in the attach", {0, 0, false}},
      {"after the attach", {kAttachRequests + 1, 0, true}},
  };
  for (const Hang& hang : hangs) {
    for (const bool watchdog : {false, true}) {
      WriteFile(program_.File("qelt.ini"), watchdog ? "[JOB]\nTimeout=60\n" : "");
      for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        SCOPED_TRACE(std::string(hang.name) + (watchdog ? ", watchdog" : "") + ", signal " +
                     std::to_string(signal_number));
        Relay relay(kServerPort, hang.relay);
        bool sent = false;
        Clock::time_point sent_at;
        const TimedRun run = Run(Through(relay), "insert into marks values (5)", [&](int pid) {
          if (!WaitsForAnAnswer(pid)) return;
          sent_at = Clock::now();
          sent = kill(pid, signal_number) == 0;
        });
        ASSERT_TRUE(sent);
        EXPECT_TRUE(relay.Stopped());
        EXPECT_EQ(run.result.signal, signal_number) << run.result.output;
        EXPECT_EQ(run.result.output.find("Exception"), std::string::npos);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - sent_at).count(), 1.0);
      }
    }
  }
  EXPECT_EQ(Marks(5), "0");
}

// The embedded engine has no connect timeout: the key changes nothing there.
TEST(ConnectTimeoutEmbeddedTest, IsIgnored) {
  TempDir data;
  ProgramDir program;
  const std::string path = data.File("embedded.fdb");
  CreateDatabase(path, "CREATE TABLE T (ID INTEGER);\nINSERT INTO T VALUES (7);\n");
  WriteFile(program.File("qelt.ini"), "[DATABASE]\nConnectTimeout=1\n");
  ProcessResult r = program.Run({path, "SYSDBA", "masterkey", "select id from t"});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(ReadFile(program.File("qeltresult.txt")), "7\r\n");
}

}  // namespace
