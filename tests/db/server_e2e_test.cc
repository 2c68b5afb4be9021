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

  // Runs the program with the variables `unset` taken out of the
  // environment and `set` added.
  ProcessResult RunWithout(const std::vector<std::string>& unset,
                           const std::vector<std::string>& set,
                           const std::vector<std::string>& arguments) const {
    ProcessOptions options;
    for (const std::string& name : unset) options.arguments.insert(options.arguments.end(), {"-u", name});
    options.arguments.insert(options.arguments.end(), set.begin(), set.end());
    options.arguments.push_back(program_.program());
    options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
    options.working_directory = program_.path();
    return RunProcess("/usr/bin/env", options);
  }

  static std::string Refusal() {
    return Report("EIBInterBaseError",
                  "Your user name and password are not defined. Ask your database "
                  "administrator to set up a Firebird login.");
  }

  TempDir data_;
  ProgramDir program_;
  std::string local_path_ = data_.File("server.fdb");
  std::string database_ = "localhost:" + local_path_;
  std::string password_;
};

TEST_F(ServerTest, AWrongPasswordEndsAfterTheFirstInitLine) {
  const std::string sql = "insert into t values (1)";
  // The environment's password does not stand in for a wrong one.
  ProcessResult r =
      RunWithout({}, {"ISC_PASSWORD=" + password_}, {database_, "SYSDBA", "wrong", sql});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(Masked(r.output),
            Head(database_, "SYSDBA", "wrong", sql) + Lines({"> Init IBDatabase"}) + Refusal());
}

// An empty user name or password leaves its item out of the connection
// block, and the client library takes ISC_USER and ISC_PASSWORD from the
// environment; without them the server refuses the login.
TEST_F(ServerTest, EmptyCredentialsComeFromTheEnvironment) {
  const std::string sql = "insert into t values (1)";
  struct Case {
    const char* name;
    std::string user, password;
    std::vector<std::string> environment;
    bool logs_in;
  };
  const Case cases[] = {
      {"password", "SYSDBA", "", {"ISC_PASSWORD=" + password_}, true},
      {"user name and password", "", "", {"ISC_USER=sysdba", "ISC_PASSWORD=" + password_}, true},
      {"no password anywhere", "SYSDBA", "", {}, false},
      {"no user name anywhere", "", "", {"ISC_PASSWORD=" + password_}, false},
  };
  int committed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProcessResult r =
        RunWithout({"ISC_USER", "ISC_PASSWORD"}, c.environment, {database_, c.user, c.password, sql});
    // The echo shows the empty arguments as they are.
    const std::string head = Head(database_, c.user, c.password, sql);
    if (c.logs_in) {
      EXPECT_EQ(r.exit_status, 0) << r.output;
      EXPECT_EQ(r.output, head + InitLines() + SqlEcho(sql + "\r\n") + Lines({"> Ready.", ""}));
      ++committed;
    } else {
      EXPECT_EQ(r.exit_status, 1);
      EXPECT_EQ(Masked(r.output), head + Lines({"> Init IBDatabase"}) + Refusal());
    }
  }
  EXPECT_EQ(QueryValue(local_path_, "select count(*) from t"), std::to_string(committed));
}

// A table granted only to a role: refused without the role, exported with
// it. The job's user is made for the test and removed again.
TEST_F(ServerTest, ARoleOpensWhatIsGrantedToIt) {
  const std::string user = "QELT_ROLE_" + std::to_string(getpid());
  ProcessOptions isql;
  isql.arguments = {"-q", "-b", database_};
  isql.environment = {{"ISC_USER", "SYSDBA"}, {"ISC_PASSWORD", password_}};
  isql.input = "CREATE USER " + user +
               " PASSWORD 'rolepw';\nCREATE ROLE READER;\nCREATE TABLE SECRET (ID INTEGER);\n"
               "INSERT INTO SECRET VALUES (42);\nGRANT SELECT ON SECRET TO ROLE READER;\n"
               "GRANT READER TO USER " +
               user + ";\nCOMMIT;\n";
  ProcessResult made = RunProcess("/usr/bin/isql-fb", isql);
  ASSERT_EQ(made.exit_status, 0) << made.output << made.error_output;

  const std::string sql = "select id, current_role from secret";
  ProcessResult refused = program_.Run({database_, user, "rolepw", sql});
  WriteFile(program_.File("qelt.ini"), "[DATABASE]\nRole=READER\n");
  ProcessResult exported = program_.Run({database_, user, "rolepw", sql});

  isql.input = "DROP USER " + user + ";\nCOMMIT;\n";
  RunProcess("/usr/bin/isql-fb", isql);

  EXPECT_EQ(refused.exit_status, 1);
  const std::string report =
      Report("EIBInterBaseRoleError", "no permission for SELECT access to TABLE SECRET");
  const std::string out = Masked(refused.output);
  EXPECT_EQ(out.substr(out.size() - std::min(out.size(), report.size())), report);
  EXPECT_EQ(exported.exit_status, 0) << exported.output;
  EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "42\tREADER\r\n");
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
