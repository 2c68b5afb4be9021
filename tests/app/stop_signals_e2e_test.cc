// Interrupt and terminate stop a run at once, at any moment, whatever the
// client library installs for them: the process ends by the signal, nothing
// of the run is committed, and an earlier result file stays as it was.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>

#include <gtest/gtest.h>

#include "firebird.h"
#include "qelt.h"

namespace {

// True when `signal_number` is in the mask `field` (SigCgt: caught, SigIgn,
// SigBlk) of a process's /proc status text.
bool InMask(const std::string& status, const std::string& field, int signal_number) {
  const size_t at = status.find("\n" + field + ":");
  if (at == std::string::npos) return false;
  const unsigned long long mask =
      std::strtoull(status.c_str() + at + field.size() + 2, nullptr, 16);
  return (mask >> (signal_number - 1)) & 1;
}

// True when a file descriptor of process `pid` names a path that begins with
// `prefix`.
bool HasOpen(int pid, const std::string& prefix) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd/";
  for (int fd = 0; fd < 256; ++fd) {
    char target[4096];
    const ssize_t n = readlink((fds + std::to_string(fd)).c_str(), target, sizeof target);
    if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind(prefix, 0) == 0) return true;
  }
  return false;
}

class StopSignalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CreateDatabase(database_,
                   "CREATE TABLE MARKS (ID INTEGER);\n"
                   "SET TERM ^ ;\n"
                   // Marks its first row in the run's transaction, then
                   // delivers 500000 rows, about 100 MB of result.
                   "CREATE PROCEDURE MARKED_ROWS RETURNS (N INTEGER, PAD CHAR(200)) AS BEGIN\n"
                   "  INSERT INTO MARKS VALUES (1);\n"
                   "  N = 0;\n"
                   "  PAD = 'x';\n"
                   "  WHILE (N < 500000) DO BEGIN N = N + 1; SUSPEND; END\n"
                   "END^\n"
                   "SET TERM ; ^\n");
    WriteFile(program_.File("qeltresult.txt"), "earlier");
  }

  std::string Marks() const { return QueryValue(database_, "select count(*) from marks"); }

  TempDir data_;
  ProgramDir program_;
  std::string database_ = data_.File("signals.fdb");
  const std::vector<std::string> export_ = {database_, "SYSDBA", "masterkey",
                                            "select * from marked_rows"};
};

TEST_F(StopSignalTest, TheRunEndsByTheSignalAtEveryMoment) {
  struct Moment {
    const char* name;
    std::function<bool(int pid)> reached;
    int delay_ms;  // from then until the signal
  };
  // The new result file grows beside the target, unnamed (the kernel shows
  // it as "#inode (deleted)") or, where the file system can't, under a short
  // name of its own.
  const auto writes_result = [&](int pid) {
    return HasOpen(pid, program_.File("#")) || HasOpen(pid, program_.File(".qelt-"));
  };
  const Moment moments[] = {
      {"the client library is loaded",
       [](int pid) {
         return ReadFile("/proc/" + std::to_string(pid) + "/maps").find("libfbclient") !=
                std::string::npos;
       },
       0},
      {"the database is open", [&](int pid) { return HasOpen(pid, database_); }, 0},
      {"the rows are fetched", [&](int pid) { return HasOpen(pid, database_); }, 300},
      {"the result file is written", writes_result, 0},
  };
  for (const Moment& moment : moments) {
    for (int signal_number : {SIGTERM, SIGINT}) {
      SCOPED_TRACE(std::string(moment.name) + ", signal " + std::to_string(signal_number));
      bool sent = false;
      ProcessOptions options;
      options.arguments = export_;
      options.while_running = [&](int pid) {
        for (int i = 0; i < 60000 && !moment.reached(pid); ++i) usleep(1000);
        if (!moment.reached(pid)) return;
        usleep(moment.delay_ms * 1000);
        sent = kill(pid, signal_number) == 0;
      };
      ProcessResult r = program_.Run(options);
      EXPECT_TRUE(sent);
      EXPECT_EQ(r.signal, signal_number) << r.output;
      EXPECT_EQ(r.output.find("> Ready."), std::string::npos);
      EXPECT_EQ(Marks(), "0");
      EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "earlier");
    }
  }
}

// A job started with hang-up ignored (nohup) keeps it ignored: the run goes
// on to its end.
TEST_F(StopSignalTest, ASignalIgnoredAtTheStartStaysIgnored) {
  bool sent = false;
  ProcessOptions options;
  options.arguments = export_;
  options.ignored_signals = {SIGHUP};
  options.while_running = [&](int pid) {
    for (int i = 0; i < 60000 && !HasOpen(pid, database_); ++i) usleep(1000);
    sent = kill(pid, SIGHUP) == 0;
  };
  ProcessResult r = program_.Run(options);
  EXPECT_TRUE(sent);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(Marks(), "1");
}

// While the run waits for ENTER, after the library was loaded and the
// database attached, none of the signals that stop a run is caught or
// ignored: the library's handlers are gone.
TEST_F(StopSignalTest, TheLibraryLeavesNoHandlerBehind) {
  std::string status;
  ProcessOptions options;
  options.arguments = {database_, "SYSDBA", "masterkey", "insert into marks values (2)", "/PAUSE"};
  options.input = "";
  options.while_running = [&](int pid) {
    const std::string proc = "/proc/" + std::to_string(pid);
    // Blocked reading standard input (system call 0, descriptor 0).
    for (int i = 0; i < 1000 && ReadFile(proc + "/syscall").rfind("0 0x0 ", 0) != 0; ++i) {
      usleep(10000);
    }
    status = ReadFile(proc + "/status");
  };
  ProcessResult r = program_.Run(options);
  EXPECT_EQ(r.exit_status, 0) << r.output;
  ASSERT_NE(status.find("SigCgt:"), std::string::npos);
  for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal_number);
    EXPECT_FALSE(InMask(status, "SigCgt", signal_number));
    EXPECT_FALSE(InMask(status, "SigIgn", signal_number));
    EXPECT_FALSE(InMask(status, "SigBlk", signal_number));
  }
}

// A FIFO as the result file, with no reader: opening it waits for good, and
// terminate still ends the run.
TEST_F(StopSignalTest, TerminateEndsAWaitForAFifo) {
  const std::string fifo = data_.File("rows.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  WriteFile(program_.File("qelt.ini"), "[SELECT]\nOutFile=" + fifo + "\n");
  bool sent = false;
  ProcessOptions options;
  options.arguments = export_;
  options.while_running = [&](int pid) {
    const std::string syscall = "/proc/" + std::to_string(pid) + "/syscall";
    // Blocked in openat (system call 257) for a tenth of a second.
    int waiting = 0;
    for (int i = 0; i < 60000 && waiting < 100; ++i) {
      waiting = ReadFile(syscall).rfind("257 ", 0) == 0 ? waiting + 1 : 0;
      usleep(1000);
    }
    sent = waiting == 100 && kill(pid, SIGTERM) == 0;
    // A run that the signal does not end would wait for a reader for good.
    if (!EndsWithin(pid, 10000)) kill(pid, SIGKILL);
  };
  ProcessResult r = program_.Run(options);
  EXPECT_TRUE(sent);
  EXPECT_EQ(r.signal, SIGTERM);
  EXPECT_EQ(Marks(), "0");
}

}  // namespace
