// The settings a job needs on Windows: a settings file named by QELT_INI,
// regional forms from a named locale, and the keys of section DATABASE in
// the blocks the fake client library records.
#include <gtest/gtest.h>

#include "wine_run.h"

namespace {

// One row with a scaled integer, a double, a date and a timestamp, so the decimal separator, the
// date pattern and the time form each show in the result.
const char kForms[] =
    "statement\n  column N SQL_LONG scale=-2\n  column D SQL_DOUBLE\n"
    "  column DT SQL_TYPE_DATE\n  column TS SQL_TIMESTAMP\n"
    "  row 12.50 2.5 2003-07-15 2003-07-15T13:05:09\n";

// A select, so its rows go to a result file that the tests then read.
std::vector<std::string> Select() { return {"db.fdb", "SYSDBA", "pw", "select * from t"}; }

TEST(JobSettingsWineTest, QeltIniNamesTheSettingsFile) {
  WineRun run(kForms);
  TempDir jobs;
  // qelt.ini beside the program names beside.txt; the check at the end that this file never
  // appears shows that QELT_INI takes precedence.
  WriteFile(run.File("qelt.ini"), "[SELECT]\nOutFile=beside.txt\n");
  // a.ini uses lower-case section and key names and b.ini the usual case; both name absolute Z:
  // paths in the temporary directory.
  WriteFile(jobs.File("a.ini"), "[select]\noutfile=" + WindowsPath(jobs.File("a.txt")) + "\n");
  WriteFile(jobs.File("b.ini"), "[SELECT]\nOutFile=" + WindowsPath(jobs.File("b.txt")) + "\n");
  // working_directory left empty keeps Launch's default, the program's directory; result is the
  // host path that must receive the rows.
  struct Job {
    std::string qelt_ini;
    std::string working_directory;
    std::string result;
  };
  // A relative name counts from the current directory.
  for (const Job& job : {Job{"a.ini", jobs.path(), jobs.File("a.txt")},
                         Job{WindowsPath(jobs.File("b.ini")), "", jobs.File("b.txt")}}) {
    SCOPED_TRACE(job.qelt_ini);
    ProcessOptions options;
    options.environment = {{"QELT_INI", job.qelt_ini}};
    // For a.ini the directory is the temporary one, so the relative name resolves there.
    options.working_directory = job.working_directory;
    ProcessResult r = run.Run(Select(), options);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(ReadFile(job.result), "12.5\t2.5\t7/15/2003\t7/15/2003 1:05:09 PM\r\n");
  }
  EXPECT_FALSE(FileExists(run.File("beside.txt")));
}

TEST(JobSettingsWineTest, AMissingNamedFileEndsTheRunBeforeConnecting) {
  WineRun run(kForms);
  ProcessOptions options;
  options.environment = {{"QELT_INI", "missing.ini"}};
  ProcessResult r = run.Run(Select(), options);
  EXPECT_EQ(r.exit_status, 1);
  // Head is followed straight by the report, with no "> Init IBDatabase" line, so nothing was
  // connected. The literal is split after \xf6 because the hex escape would otherwise absorb the
  // following "ff".
  EXPECT_EQ(Masked(r.output), Head("db.fdb", "SYSDBA", "pw", "select * from t") +
                                  Report("EFOpenError",
                                         "Datei missing.ini kann nicht ge\xf6"
                                         "ffnet werden: Datei nicht gefunden",
                                         "qelt.exe"));
  EXPECT_TRUE(run.fake().TraceLines().empty());
}

// The named locale's forms under a user locale of another language; a name
// the system does not know is refused before connecting.
TEST(JobSettingsWineTest, TheLocaleKeyNamesTheRegionalForms) {
  WineRun run(kForms);
  WriteFile(run.File("qelt.ini"), "[JOB]\nLocale=de-DE\n");
  ProcessResult r = run.Run(Select());
  ASSERT_EQ(r.exit_status, 0) << r.output;
  // Under de-DE: a comma as the decimal separator, d.M.yyyy dates and a 24-hour time.
  EXPECT_EQ(ReadFile(run.File("qeltresult.txt")), "12,5\t2,5\t15.7.2003\t15.7.2003 13:05:09\r\n");

  // A separate WineRun gives the second run its own directory, settings file and trace.
  WineRun unknown(kForms);
  WriteFile(unknown.File("qelt.ini"), "[JOB]\nLocale=xx-YY\n");
  r = unknown.Run(Select());
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(Masked(r.output), Head("db.fdb", "SYSDBA", "pw", "select * from t") +
                                  Report("EArgumentError",
                                         "Ung\xfcltiger Wert \"xx-YY\" f\xfcr Locale in qelt.ini "
                                         "(erlaubt: der Name einer Locale, die das System kennt)",
                                         "qelt.exe"));
  EXPECT_TRUE(unknown.fake().TraceLines().empty());
}

TEST(JobSettingsWineTest, TheDatabaseKeysSetTheBlocks) {
  WineRun run("statement\n  kind 2\n");
  // These three DATABASE keys each change a parameter block the fake records.
  WriteFile(run.File("qelt.ini"), "[DATABASE]\nRole=R\nCharset=UTF8\nIsolation=Snapshot\n");
  ProcessResult r = run.Run({"db.fdb", "SYSDBA", "pw", "insert into t values (1)"});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  const std::vector<std::string> attach = run.fake().LinesOf("isc_attach_database");
  ASSERT_EQ(attach.size(), 1u);
  // The whole attach block is matched byte for byte, so both the added keys and their position in
  // it are checked.
  EXPECT_NE(attach[0].find("dpb=[01 1c 06 53 59 53 44 42 41 1d 02 70 77 3c 01 52 30 04 55 54 46 38]"),
            std::string::npos)
      << attach[0];
  const std::vector<std::string> start = run.fake().LinesOf("isc_start_multiple");
  ASSERT_EQ(start.size(), 1u);
  // Isolation=Snapshot yields a three-byte transaction block, where the first client-library test
  // shows a four-byte one.
  EXPECT_NE(start[0].find("teb0.tpb=[03 02 07]"), std::string::npos) << start[0];
}

}  // namespace
