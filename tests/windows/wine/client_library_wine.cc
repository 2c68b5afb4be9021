// gds32.dll as qelt.exe finds, binds and calls it, and the error report's
// module and offset on Windows.
#include <gtest/gtest.h>

#include "wine_run.h"

namespace {

// The insert statement shared by the tests that need only a statement returning no rows; Head
// echoes it as the fourth argument in the expected output.
const std::string kInsert = "insert into t values (1)";

// Returns the last size characters of the masked output, or all of it when shorter, so a test can
// check only the closing report. For example, 50 characters with size 20 gives characters 30 to
// 49.
std::string Tail(const ProcessResult& r, size_t size) {
  std::string out = Masked(r.output);
  return out.size() >= size ? out.substr(out.size() - size) : out;
}

// Every entry point is called through the right convention with the right
// argument sizes: the whole conversation is the same as on Linux.
TEST(ClientLibraryWineTest, ACompletedRunMakesTheseCallsInThisOrder) {
  // The script tells the fake library what statement to report; CallNames then lists every call
  // the fake recorded, in the order they came.
  WineRun run("statement\n  kind 2\n");
  ProcessResult r = run.Run({"db.fdb", "SYSDBA", "masterkey", kInsert});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  // Each call is listed, repeats included, so any call that is missing, extra or out of order
  // fails the comparison.
  EXPECT_EQ(run.fake().CallNames(),
            (std::vector<std::string>{
                "isc_attach_database", "isc_database_info", "isc_vax_integer", "isc_vax_integer",
                "isc_start_multiple", "isc_dsql_alloc_statement2", "isc_dsql_prepare",
                "isc_dsql_sql_info", "isc_vax_integer", "isc_vax_integer", "isc_dsql_execute",
                "isc_dsql_free_statement", "isc_commit_transaction", "isc_detach_database"}));
  // TraceLines holds one line per call in CallNames order, so index 0 is the attach and index 4 is
  // isc_start_multiple.
  std::vector<std::string> lines = run.fake().TraceLines();
  // Only the text before " ->" is compared, so whatever the trace records after the arrow is left
  // out; file_length=6 is the length of "db.fdb".
  EXPECT_EQ(lines[0].substr(0, lines[0].find(" ->")),
            "isc_attach_database file_length=6 file=\"db.fdb\" db=0 dpb_length=20 dpb=[01 1c 06 "
            "53 59 53 44 42 41 1d 09 6d 61 73 74 65 72 6b 65 79]");
  // This is a search rather than a whole-line match, so only the count and the first block's
  // fields are pinned.
  EXPECT_NE(lines[4].find("count=1 teb0.db=1001 teb0.tpb_length=4 teb0.tpb=[03 0f 11 07]"),
            std::string::npos);
}

TEST(ClientLibraryWineTest, ASelectsRowsReachTheResultFile) {
  // The rows hold a nullable column set to NULL, a scaled 64-bit value and timestamps with and
  // without a time part; in the file, NULL becomes an empty field and 12.50 becomes 12.5.
  WineRun run(
      "statement\n  column ID SQL_LONG\n  column NAME SQL_VARYING len=10 nullable\n"
      "  column PRICE SQL_INT64 scale=-2\n  column AT SQL_TIMESTAMP\n"
      "  row 1 \"ab\" 12.50 2003-07-15T13:05:09\n  row -2 NULL -0.05 2003-07-15\n");
  ProcessResult r = run.Run({"db.fdb", "SYSDBA", "masterkey", "select * from t"});
  ASSERT_EQ(r.exit_status, 0) << r.output;
  // The lines are searched for as one block, so they must appear together and in this order.
  EXPECT_NE(r.output.find(Lines({"> Found SQL Result: 2 rows",
                                 "> Writing Result to: \"" + run.Directory() + "qeltresult.txt\"",
                                 "> Ready.", ""})),
            std::string::npos)
      << r.output;
  EXPECT_EQ(ReadFile(run.File("qeltresult.txt")),
            "1\tab\t12.5\t7/15/2003 1:05:09 PM\r\n-2\t\t-0.05\t7/15/2003\r\n");
}

TEST(ClientLibraryWineTest, AMissingLibraryIsReported) {
  // With an empty library directory the WineRun constructor copies no gds32.dll beside the
  // program.
  WineRun run("", "");
  ProcessResult r = run.Run({"db.fdb", "SYSDBA", "masterkey", kInsert, "/PAUSE"});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(Masked(r.output),
            Head("db.fdb", "SYSDBA", "masterkey", kInsert) + Lines({"> Init IBDatabase"}) +
                Report("EIBClientError",
                       "InterBase library gds32.dll not found in the path. Please install "
                       "InterBase to use this functionality",
                       "qelt.exe"));
}

TEST(ClientLibraryWineTest, TheLibraryIsFoundOnThePath) {
  // No library sits beside the program; WINEPATH lists the fake's directory as a Z: path, and 14
  // recorded calls match the full list of the first test.
  WineRun run("statement\n  kind 2\n", "");
  ProcessOptions options;
  options.environment = {{"WINEPATH", WindowsPath(FakeClientDir())}};
  ProcessResult r = run.Run({"db.fdb", "SYSDBA", "masterkey", kInsert}, options);
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(run.fake().CallNames().size(), 14u);
}

// A required entry point that the library lacks is the system's error.
TEST(ClientLibraryWineTest, AMissingEntryPointIsAWin32Error) {
  // The expected text stops at the code line, because the system's message that follows isn't
  // fixed here.
  WineRun run("", FakeClientLackingFetchDir());
  ProcessResult r = run.Run({"db.fdb", "SYSDBA", "masterkey", kInsert});
  EXPECT_EQ(r.exit_status, 1);
  std::string head =
      Masked(Head("db.fdb", "SYSDBA", "masterkey", kInsert) + Lines({"> Init IBDatabase"}) +
             "Exception EWin32Error in Modul qelt.exe bei XXXXXXXX.\n"
             "Win32-Fehler. Code: 127.\n");
  std::string out = Masked(r.output);
  EXPECT_EQ(out.substr(0, head.size()), head);
  // Then the system's text for the code, and the end of the line.
  EXPECT_GT(out.size(), head.size() + 3);
  EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
  // No trace lines at all: the failure comes while binding, before any call reaches the fake.
  EXPECT_TRUE(run.fake().TraceLines().empty());
}

TEST(ClientLibraryWineTest, DatesNeedAVersion6Library) {
  // The date column forces a date decode, which the pre-6 library can't serve, so the run ends
  // with the report.
  WineRun run("statement\n  column V SQL_TYPE_DATE\n  row 2003-07-15\n", FakeClientPre6Dir());
  ProcessResult r = run.Run({"db.fdb", "SYSDBA", "masterkey", "select * from t"});
  EXPECT_EQ(r.exit_status, 1);
  std::string tail = Report("EIBClientError",
                            "isc_decode_sql_date is an InterBase 6 function. Please upgrade to "
                            "InterBase 6 to use this functonality",
                            "qelt.exe");
  EXPECT_EQ(Tail(r, tail.size()), tail);
}

// The report names qelt.exe and an offset into it: 8 upper-case hex digits
// that lie inside the program's image.
TEST(ClientLibraryWineTest, TheReportNamesTheProgramAndAnOffsetInIt) {
  // The fail line makes isc_dsql_execute fail with the given codes and two message texts.
  WineRun run(
      "statement\n  kind 2\nfail isc_dsql_execute 1 335544344 sqlcode=-902 "
      "\"I/O error\" \"it broke.\"\n");
  ProcessResult r = run.Run({"db.fdb", "SYSDBA", "masterkey", kInsert, "/PAUSE"});
  EXPECT_EQ(r.exit_status, 1);
  std::string tail = Report("EIBInterBaseError", "I/O error\r\nit broke", "qelt.exe");
  EXPECT_EQ(Tail(r, tail.size()), tail);
  size_t at = r.output.find(" bei ");
  ASSERT_NE(at, std::string::npos);
  // at + 5 skips the five characters of " bei ", so the next 8 characters are the offset.
  std::string offset = r.output.substr(at + 5, 8);
  EXPECT_EQ(offset.find_first_not_of("0123456789ABCDEF"), std::string::npos) << offset;
  // The offset must be above 0x1000 and below the size of the program file.
  EXPECT_GT(std::stoul(offset, nullptr, 16), 0x1000u);
  EXPECT_LT(std::stoul(offset, nullptr, 16), ReadFile(QELT_BINARY).size());
  EXPECT_FALSE(run.fake().EndsAnythingAfter(10));
}

}  // namespace
