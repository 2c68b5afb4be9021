// Connections through the network protocol, to a Firebird server on
// loopback that the test script starts (scripts/test.sh exports the SYSDBA
// password as QELT_SERVER_PASSWORD).
#include <unistd.h>

#include <gtest/gtest.h>

#include "firebird.h"
#include "qelt.h"

namespace {

class ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    password_ = ServerPassword();
    if (password_.empty()) GTEST_SKIP() << "no server: run through scripts/test.sh";
    CreateServerDatabase(local_path_, "CREATE TABLE T (ID INTEGER);\n");
  }

  TempDir data_;
  ProgramDir program_;
  std::string local_path_ = data_.File("server.fdb");
  std::string database_ = "localhost:" + local_path_;
  std::string password_;
};

TEST_F(ServerTest, AWrongPasswordEndsAfterTheFirstInitLine) {
  const std::string sql = "insert into t values (1)";
  // An empty password is a password too: sent as it is, and refused.
  for (const std::string password : {"wrong", ""}) {
    SCOPED_TRACE("password \"" + password + "\"");
    ProcessResult r = program_.Run({database_, "SYSDBA", password, sql});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(Masked(r.output),
              Head(database_, "SYSDBA", password, sql) + Lines({"> Init IBDatabase"}) +
                  Report("EIBInterBaseError",
                         "Your user name and password are not defined. Ask your database "
                         "administrator to set up a Firebird login."));
  }
}

TEST_F(ServerTest, ACommandThroughTheServerIsCommitted) {
  const std::string sql = "insert into t values (1)";
  ProcessResult r = program_.Run({database_, "SYSDBA", password_, sql});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(r.output, Head(database_, "SYSDBA", password_, sql) + InitLines() +
                          SqlEcho(sql + "\r\n") + Lines({"> Ready.", ""}));
  EXPECT_EQ(QueryValue(local_path_, "select count(*) from t"), "1");
}

// A query leaves its cursor open until the tear-down closes it; the run then
// detaches and ends as every completed run does.
TEST_F(ServerTest, AQueryThroughTheServerEndsNormally) {
  ASSERT_EQ(program_.Run({database_, "SYSDBA", password_, "insert into t values (7)"}).exit_status,
            0);
  ProcessResult r = program_.Run({database_, "SYSDBA", password_, "select id from t"});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.output.substr(r.output.size() - std::min<size_t>(r.output.size(), 12)),
            "> Ready.\r\n\r\n");
  EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "7\r\n");
}

// A database file is never a result's target, whoever's it is: through the
// server qelt can't tell its own database by the path it connects with, so
// the file's first bytes tell. Nothing is committed and the file stays.
TEST_F(ServerTest, ADatabaseFileIsNoTarget) {
  const std::string other = data_.File("other.fdb");
  CreateDatabase(other, "CREATE TABLE O (ID INTEGER);\n");
  for (const std::string& target : {local_path_, other}) {
    SCOPED_TRACE(target);
    WriteFile(program_.File("qelt.ini"), "[SELECT]\nOutFile=" + target + "\n");
    ProcessResult r = program_.Run(
        {database_, "SYSDBA", password_, "select id from t union all select 1 from rdb$database"});
    EXPECT_EQ(r.exit_status, 1);
    const std::string report =
        Report("EFCreateError", "Datei " + target + " kann nicht erstellt werden");
    const std::string out = Masked(r.output);
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), report.size())), report);
  }
  EXPECT_EQ(QueryValue(other, "select count(*) from o"), "0");
  unlink(program_.File("qelt.ini").c_str());
  EXPECT_EQ(program_.Run({database_, "SYSDBA", password_, "select id from t"}).exit_status, 0);
}

}  // namespace
