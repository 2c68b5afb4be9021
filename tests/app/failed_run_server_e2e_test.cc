// Runs through the server on loopback that fail after the statement was
// opened: the client library then holds a cursor of a network connection
// that the program leaves to the process end. Whatever the failure, the run
// ends with the report and exit status 1, not by a signal (and so without a
// core dump), and nothing of it is committed.
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include "firebird.h"
#include "qelt.h"

namespace {

class FailedRunServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    password_ = ServerPassword();
    if (password_.empty()) GTEST_SKIP() << "no server: run through scripts/test.sh";
    CreateServerDatabase(
        local_path_,
        "CREATE TABLE T (ID INTEGER);\n"
        "INSERT INTO T VALUES (1);\n"
        "CREATE TABLE MARKS (ID INTEGER);\n"
        "SET TERM ^ ;\n"
        // Rows of 32000 bytes each and a blob column, so that the rows are
        // all fetched before the first line is formed.
        "CREATE PROCEDURE WIDE (WANTED INTEGER) RETURNS (C CHAR(32000), B BLOB) AS\n"
        "  DECLARE I INTEGER = 0;\n"
        "BEGIN\n"
        "  C = 'x';\n"
        "  WHILE (I < WANTED) DO BEGIN I = I + 1; SUSPEND; END\n"
        "END^\n"
        "CREATE PROCEDURE MARK_THEN_FAIL RETURNS (N INTEGER) AS BEGIN\n"
        "  INSERT INTO MARKS VALUES (1);\n"
        "  N = 1 / 0;\n"
        "  SUSPEND;\n"
        "END^\n"
        "SET TERM ; ^\n");
  }

  // Runs `run` while another connection holds an uncommitted change of
  // every row of T.
  void WhileTIsLocked(const std::function<void()>& run) {
    const std::string marker = data_.File("locked");
    ProcessOptions isql;
    isql.arguments = {"-q", database_};
    isql.environment = {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", password_}};
    isql.input = "update t set id = id;\nshell touch " + marker + ";\n";
    bool locked = false;
    isql.while_running = [&](int) {
      for (int i = 0; i < 1000 && !(locked = FileExists(marker)); ++i) usleep(10000);
      if (locked) run();
    };
    RunProcess("/usr/bin/isql-fb", isql);
    ASSERT_TRUE(locked);
  }

  // The run ended with exit status 1, not by a signal, and its output with
  // a report that begins with `report` (masked); an empty `report` when
  // standard output was gone: then the output is the `output_limit` bytes
  // read before.
  static void ExpectEndedWithOne(const ProcessResult& r, const std::string& report,
                                 size_t output_limit = 0) {
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(r.error_output, "");
    const std::string out = Masked(r.output);
    if (report.empty()) {
      EXPECT_EQ(out.size(), output_limit);
      return;
    }
    const size_t at = out.rfind("Exception ");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.substr(at, report.size()), report);
    EXPECT_EQ(out.substr(out.size() - 3), ".\r\n");
  }

  TempDir data_;
  ProgramDir program_;
  std::string local_path_ = data_.File("failures.fdb");
  std::string database_ = "localhost:" + local_path_;
  std::string password_;
};

TEST_F(FailedRunServerTest, EveryFailureEndsWithOneAndTheReport) {
  struct Case {
    const char* name;
    std::string sql;
    std::string settings;     // qelt.ini, when not empty
    size_t output_limit = 0;  // standard output closed after this many bytes
    bool locked = false;
    std::string report;  // how the report begins; empty when it can't be read
  };
  const std::string unwritable = data_.File("missing/out.txt");
  const Case cases[] = {
      {"a division by zero in the first row", "select 1/0 from rdb$database", "", 0, false,
       Report("EIBInterBaseError",
              "arithmetic exception, numeric overflow, or string truncation\r\n"
              "Integer divide by zero.  The code attempted to divide an integer value by an "
              "integer divisor of zero")},
      {"a row locked by another transaction", "select * from t with lock", "", 0, true,
       "Exception EIBInterBaseError in Modul qelt bei XXXXXXXX.\ndeadlock\r\n"
       "update conflicts with concurrent update\r\n"},
      {"work of the statement before it failed", "select * from mark_then_fail", "", 0, false,
       "Exception EIBInterBaseError in Modul qelt bei XXXXXXXX.\narithmetic exception"},
      {"a result file that can't be created", "select id from t",
       "[SELECT]\nOutFile=" + unwritable + "\n", 0, false,
       Report("EFCreateError",
              "Datei " + unwritable + " kann nicht erstellt werden. Datei nicht gefunden")},
      // As `| head -c 300` does: the reader is gone before the statement has
      // run, and a later line can't be written.
      {"standard output closed early", "select * from wide(1000)", "", 300, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string settings = program_.File("qelt.ini");
    if (c.settings.empty()) {
      unlink(settings.c_str());
    } else {
      WriteFile(settings, c.settings);
    }
    ProcessOptions options;
    options.arguments = {database_, "SYSDBA", password_, c.sql};
    options.output_limit = c.output_limit;
    ProcessResult r;
    if (c.locked) {
      WhileTIsLocked([&] { r = program_.Run(options); });
    } else {
      r = program_.Run(options);
    }
    ExpectEndedWithOne(r, c.report, c.output_limit);
  }
  // The server lets go of the database only once it has noticed that the
  // last failed run's connection is gone; on a busy machine that takes a
  // moment, and until then the engine can't open the file.
  std::string marks;
  for (int attempt = 0; attempt < 50 && marks.empty(); ++attempt) {
    try {
      marks = QueryValue(local_path_, "select count(*) from marks");
    } catch (const std::exception&) {
      usleep(100000);
    }
  }
  EXPECT_EQ(marks, "0");
  EXPECT_FALSE(FileExists(program_.File("qeltresult.txt")));
}

// Apart from the others: a process under an address-space limit can't run
// under the sanitizers.
TEST_F(FailedRunServerTest, ExhaustedMemoryEndsWithOneAndTheReport) {
  ProcessOptions options;
  options.arguments = {database_, "SYSDBA", password_, "select * from wide(10000)"};
  // Rows wait outside memory, so a run needs little more than the client
  // library and its buffers for rows of 32000 bytes; 32 MiB of address space
  // is less. One malloc arena: glibc reserves 64 MiB of address space for a
  // further thread's arena while the limit leaves room, which would make the
  // point of failure a matter of timing.
  options.memory_limit = size_t{32} << 20;
  options.environment = {{"MALLOC_ARENA_MAX", "1"}};
  ExpectEndedWithOne(program_.Run(options), Report("EOutOfMemory", "Zu wenig Arbeitsspeicher"));
}

}  // namespace
