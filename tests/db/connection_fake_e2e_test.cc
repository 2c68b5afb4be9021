// Connection set-up and tear-down as the client library sees them: the
// recording fake client library shows the blocks, the calls and their order.
#include <gtest/gtest.h>

#include "fake_run.h"

namespace {

// A statement that the fake script describes with the kind line passed to every FakeRun below.
const std::string kInsert = "insert into t values (1)";

// Writes each byte as two lowercase hex digits, separated by blanks, the form in which the trace
// shows blocks.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char c : bytes) {
    if (!hex.empty()) hex += ' ';
    hex += digits[c >> 4];
    hex += digits[c & 15];
  }
  return hex;
}

// Calls are compared by name and in order.
TEST(ConnectionFakeTest, ACompletedRunMakesTheseCallsInThisOrder) {
  FakeRun fake("statement\n  kind 2\n");
  ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", kInsert});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(fake.CallNames(),
            (std::vector<std::string>{
                "isc_attach_database", "isc_database_info", "isc_vax_integer", "isc_vax_integer",
                "isc_start_multiple", "isc_dsql_alloc_statement2", "isc_dsql_prepare",
                "isc_dsql_sql_info", "isc_vax_integer", "isc_vax_integer", "isc_dsql_execute",
                "isc_dsql_free_statement", "isc_commit_transaction", "isc_detach_database"}));
  // One trace line per call, in the order shown above.
  std::vector<std::string> lines = fake.TraceLines();
  // Only the text before " ->" is compared. dpb_length=20 is 1 + (2 + 6) for SYSDBA + (2 + 9) for
  // masterkey.
  EXPECT_EQ(lines[0].substr(0, lines[0].find(" ->")),
            "isc_attach_database file_length=6 file=\"db.fdb\" db=0 dpb_length=20 dpb=[01 1c 06 " +
                Hex("SYSDBA") + " 1d 09 " + Hex("masterkey") + "]");
  // lines[1] is isc_database_info.
  EXPECT_NE(lines[1].find("items=[3e] buffer_length=512"), std::string::npos);
  // lines[4] is isc_start_multiple, with one transaction block.
  EXPECT_NE(lines[4].find("count=1 teb0.db=1001 teb0.tpb_length=4 teb0.tpb=[03 0f 11 07]"),
            std::string::npos);
  // lines[11] is isc_dsql_free_statement.
  EXPECT_NE(lines[11].find("option=2 -> status=0"), std::string::npos);
}

// An empty user name or password is left out of the block, so that the
// client library takes ISC_USER or ISC_PASSWORD from the environment.
TEST(ConnectionFakeTest, CredentialsAreSentAsTyped) {
  struct Case {
    std::string user, password;
  };
  // Equal signs, blanks, 255 bytes, bytes above ASCII and empty values all have to reach the block
  // unchanged.
  const Case cases[] = {
      {"a=bc", "x=y=z"},
      {"MiXed", "Pass Word"},
      {std::string(255, 'u'), std::string(255, 'p')},
      {"\xe4\xf6", "\xfc"},
      {"SYSDBA", ""},
      {"", "pw"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user + "/" + c.password);
    FakeRun fake("statement\n  kind 2\n");
    ProcessResult r = fake.Run({"a db path.fdb", c.user, c.password, kInsert});
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.output.substr(0, Head("a db path.fdb", c.user, c.password, kInsert).size()),
              Head("a db path.fdb", c.user, c.password, kInsert));
    // The expected block: byte 1, then 28 with a length byte before a non-empty user, then 29 with
    // a length byte before a non-empty password. A 255-byte name still fits its length byte.
    std::string dpb(1, 1);
    if (!c.user.empty()) dpb += std::string{28, static_cast<char>(c.user.size())} + c.user;
    if (!c.password.empty()) {
      dpb += std::string{29, static_cast<char>(c.password.size())} + c.password;
    }
    std::vector<std::string> attach = fake.LinesOf("isc_attach_database");
    ASSERT_EQ(attach.size(), 1u);
    // file_length=13 is the byte count of "a db path.fdb", blanks included.
    EXPECT_NE(attach[0].find("file_length=13 file=\"a db path.fdb\" db=0 dpb_length=" +
                             std::to_string(dpb.size()) + " dpb=[" + Hex(dpb) + "]"),
              std::string::npos)
        << attach[0];
  }
}

// What each key of section DATABASE adds to the blocks; the words of the
// defaults, given, leave the blocks as they are without the keys.
TEST(ConnectionFakeTest, TheDatabaseKeysSetTheBlocks) {
  // The same credential bytes as in the first test.
  const std::string credentials = "01 1c 06 " + Hex("SYSDBA") + " 1d 09 " + Hex("masterkey");
  struct Case {
    std::string settings;
    std::string dpb;
    std::string tpb;
  };
  // Empty Role and Charset values add nothing. Role adds 3c, Charset adds 30, each with a length
  // byte, and Role comes first even when Charset precedes it in the file. Quotes around Reader are
  // stripped. Snapshot turns 03 0f 11 07 into 03 02 07, and ReadOnly=Yes appends 08.
  const Case cases[] = {
      {"", credentials, "03 0f 11 07"},
      {"isolation=readcommitted\nReadOnly=no\nRole=\nCharset=\n", credentials, "03 0f 11 07"},
      {"Role=READER\n", credentials + " 3c 06 " + Hex("READER"), "03 0f 11 07"},
      {"Charset=UTF8\n", credentials + " 30 04 " + Hex("UTF8"), "03 0f 11 07"},
      {"Charset=win1252\nRole=\"Reader\"\n",
       credentials + " 3c 06 " + Hex("Reader") + " 30 07 " + Hex("win1252"), "03 0f 11 07"},
      {"Isolation=Snapshot\n", credentials, "03 02 07"},
      {"READONLY=Yes\n", credentials, "03 0f 11 07 08"},
      {"Isolation=SNAPSHOT\nReadOnly=YES\n", credentials, "03 02 07 08"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    FakeRun fake("statement\n  kind 2\n");
    // qelt.ini is written into the program's directory before the run, under a lower-case section
    // name.
    WriteFile(fake.program().File("qelt.ini"), "[database]\n" + c.settings);
    ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", kInsert});
    EXPECT_EQ(r.exit_status, 0) << r.output;
    const std::vector<std::string> attach = fake.LinesOf("isc_attach_database");
    ASSERT_EQ(attach.size(), 1u);
    // The trailing " ->" makes sure the block ends exactly there.
    EXPECT_NE(attach[0].find(" dpb=[" + c.dpb + "] ->"), std::string::npos) << attach[0];
    const std::vector<std::string> start = fake.LinesOf("isc_start_multiple");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_NE(start[0].find(" teb0.tpb=[" + c.tpb + "] ->"), std::string::npos) << start[0];
  }
}

// A value that a key does not take ends the run before any client call.
TEST(ConnectionFakeTest, AWrongDatabaseValueIsRefusedBeforeAnyCall) {
  struct Case {
    std::string settings;
    std::string message;
  };
  // Role takes no list of words, but it refuses a name longer than 255 bytes.
  const Case cases[] = {
      {"Isolation=Serializable",
       "Ungültiger Wert \"Serializable\" für Isolation in qelt.ini (erlaubt: ReadCommitted, "
       "Snapshot)"},
      {"ReadOnly=true", "Ungültiger Wert \"true\" für ReadOnly in qelt.ini (erlaubt: No, Yes)"},
      {"Role=" + std::string(256, 'R'), "Ungültiger Wert \"" + std::string(256, 'R') +
                                            "\" für Role in qelt.ini (erlaubt: ein Name von "
                                            "höchstens 255 Bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings.substr(0, 20));
    FakeRun fake("statement\n  kind 2\n");
    WriteFile(fake.program().File("qelt.ini"), "[DATABASE]\n" + c.settings + "\n");
    ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", kInsert});
    EXPECT_EQ(r.exit_status, 1);
    // The report follows the head directly, with no progress line, so the check comes before ">
    // Init IBDatabase" is printed.
    EXPECT_EQ(Masked(r.output), Head("db.fdb", "SYSDBA", "masterkey", kInsert) +
                                    Report("EArgumentError", c.message));
    // An empty trace means no client call was made.
    EXPECT_TRUE(fake.TraceLines().empty());
  }
}

// Credentials over 255 bytes are refused as EIBClientError after "> Init IBDatabase" is printed,
// yet still before any traced call.
TEST(ConnectionFakeTest, OverlongCredentialsAreRefusedBeforeAnyCall) {
  for (const auto& [user, password, message] :
       {std::make_tuple(std::string(256, 'u'), std::string("pw"),
                        std::string("User name is longer than 255 bytes")),
        std::make_tuple(std::string("SYSDBA"), std::string(300, 'p'),
                        std::string("Password is longer than 255 bytes"))}) {
    FakeRun fake("");
    ProcessResult r = fake.Run({"db.fdb", user, password, kInsert});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(Masked(r.output), Head("db.fdb", user, password, kInsert) +
                                    Lines({"> Init IBDatabase"}) +
                                    Report("EIBClientError", message));
    EXPECT_TRUE(fake.TraceLines().empty());
  }
}

// The dialect passed to isc_dsql_prepare is the one the database info reports, and 1 when its
// answer holds no dialect item.
TEST(ConnectionFakeTest, TheDatabasesDialectLowersTheConnections) {
  struct Case {
    std::string script;
    std::string dialect;
  };
  const Case cases[] = {
      {"dialect 3\n", "dialect=3"},
      {"dialect 1\n", "dialect=1"},
      {"db_info_answer 01\n", "dialect=1"},  // no dialect item in the answer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    FakeRun fake(c.script + "statement\n  kind 2\n");
    ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", kInsert});
    EXPECT_EQ(r.exit_status, 0);
    std::vector<std::string> prepare = fake.LinesOf("isc_dsql_prepare");
    ASSERT_EQ(prepare.size(), 1u);
    EXPECT_NE(prepare[0].find(c.dialect), std::string::npos) << prepare[0];
  }
}

// A failure anywhere before the tear-down ends the run there: no commit, no
// rollback, no detach follows it.
TEST(ConnectionFakeTest, NothingIsEndedAfterAFailure) {
  // Each case names the call to fail and the progress line printed just before the report.
  struct Case {
    std::string failing;
    std::string last_line;  // the progress line before the report
  };
  const Case cases[] = {
      {"isc_attach_database 1", "> Init IBDatabase"},
      {"isc_database_info 1", "> Init IBDatabase"},
      {"isc_start_multiple 1", "> Init Transaction"},
      {"isc_dsql_alloc_statement2 1",
       "-------------------------------------------------------"
       "------------------------"},
      {"isc_dsql_execute 1",
       "-------------------------------------------------------"
       "------------------------"},
      {"isc_dsql_free_statement 1", "> Ready."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    // The fail line gives the call, a number, an error code, an sqlcode and two texts that the
    // report joins.
    FakeRun fake("statement\n  kind 2\nfail " + c.failing +
                 " 335544344 sqlcode=-902 \"I/O error\" \"it broke.\"\n");
    ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", kInsert, "/PAUSE"});
    EXPECT_EQ(r.exit_status, 1);
    // The report joins the two texts with CR LF and drops the second text's final period.
    std::string tail = Lines({c.last_line}) + Report("EIBInterBaseError", "I/O error\r\nit broke");
    std::string out = Masked(r.output);
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    std::vector<std::string> lines = fake.TraceLines();
    // The failing call is the first trace line marked " injected".
    size_t failed = 0;
    while (failed < lines.size() && lines[failed].find(" injected") == std::string::npos) ++failed;
    ASSERT_LT(failed, lines.size());
    // No ending call may be traced after the failing one.
    EXPECT_FALSE(fake.EndsAnythingAfter(failed));
  }
}

// An error with sqlcode -551 is reported as EIBInterBaseRoleError rather than EIBInterBaseError.
TEST(ConnectionFakeTest, PermissionErrorsAreRoleErrors) {
  FakeRun fake(
      "statement\n  kind 2\nfail isc_dsql_execute 1 335544352 sqlcode=-551 "
      "\"no permission for INSERT access to TABLE T\"\n");
  ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", kInsert});
  EXPECT_EQ(r.exit_status, 1);
  std::string tail = Report("EIBInterBaseRoleError", "no permission for INSERT access to TABLE T");
  EXPECT_EQ(Masked(r.output).substr(Masked(r.output).size() - tail.size()), tail);
}

// A commit that fails is rolled back, the connection detached, and the
// failure reported: the run's work was not kept, so it is no success. A
// detach that fails as well does not hide it.
TEST(ConnectionFakeTest, AFailedCommitIsRolledBackDetachedAndReported) {
  // The report is the same whether or not the detach fails too.
  for (bool detach_fails : {false, true}) {
    SCOPED_TRACE(detach_fails ? "the detach fails too" : "the detach works");
    FakeRun fake(
        "statement\n  kind 2\nfail isc_commit_transaction 1 335544345 "
        "\"lock conflict on no wait transaction\"\n" +
        std::string(detach_fails ? "fail isc_detach_database 1 335544721 \"network error\"\n"
                                 : ""));
    ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", kInsert, "/PAUSE"});
    EXPECT_EQ(r.exit_status, 1);
    std::vector<std::string> names;
    for (const std::string& name : fake.CallNames()) {
      // The message lookups are left out, so only the connection calls are compared.
      if (name != "isc_sqlcode" && name != "isc_interprete") names.push_back(name);
    }
    ASSERT_GE(names.size(), 3u);
    // After the failed commit come a rollback and a detach, in that order, as the last calls.
    EXPECT_EQ(std::vector<std::string>(names.end() - 3, names.end()),
              (std::vector<std::string>{"isc_commit_transaction", "isc_rollback_transaction",
                                        "isc_detach_database"}));
    std::string tail =
        Lines({"> Ready."}) + Report("EIBInterBaseError", "lock conflict on no wait transaction");
    std::string out = Masked(r.output);
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
  }
}

TEST(ConnectionFakeTest, AMissingEntryPointIsReported) {
  // A fake client library without isc_dsql_fetch. The missing entry point is reported before any
  // traced call, naming libfbclient.so.2.
  FakeRun fake("", FakeClientLackingFetchDir());
  ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", kInsert});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(Masked(r.output),
            Head("db.fdb", "SYSDBA", "masterkey", kInsert) + Lines({"> Init IBDatabase"}) +
                Report("EIBClientError",
                       "InterBase library libfbclient.so.2 lacks the entry point isc_dsql_fetch. "
                       "Please install InterBase to use this functionality"));
  EXPECT_TRUE(fake.TraceLines().empty());
}

}  // namespace
