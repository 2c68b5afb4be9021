// The settings a job on a server needs: a settings file of its own named by
// QELT_INI, and regional forms that do not follow the environment. Whole
// runs against a real embedded database.
#include <locale.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "firebird.h"
#include "qelt.h"

namespace {

const char kQuery[] =
    "select 2.5e0, date '2003-07-15', timestamp '2003-07-15 13:05:09' from rdb$database";

class JobSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = data_.File("job.fdb");
    CreateDatabase(database_, "CREATE TABLE T (ID INTEGER);\nINSERT INTO T VALUES (7);\n");
  }

  // Runs the program under `environment` alone (env -i), as cron starts a
  // job: no LANG, no LC_*, nothing else.
  ProcessResult RunWithOnly(const std::vector<std::string>& environment,
                            const std::string& sql) const {
    ProcessOptions options;
    options.arguments = {"-i"};
    options.arguments.insert(options.arguments.end(), environment.begin(), environment.end());
    options.arguments.insert(options.arguments.end(),
                             {program_.program(), database_, "SYSDBA", "masterkey", sql});
    options.working_directory = program_.path();
    return RunProcess("/usr/bin/env", options);
  }

  static bool Installed(const char* name) {
    locale_t locale = newlocale(LC_ALL_MASK, name, nullptr);
    if (locale == nullptr) return false;
    freelocale(locale);
    return true;
  }

  TempDir data_;
  ProgramDir program_;
  std::string database_;
};

// One installed program, two jobs: each names its own settings file, and
// the file beside the program is not read.
TEST_F(JobSettingsTest, QeltIniGivesEachJobItsOwnSettings) {
  WriteFile(program_.File("qelt.ini"), "[SELECT]\nOutFile=" + data_.File("beside.txt") + "\n");
  ASSERT_EQ(mkdir(data_.File("jobs").c_str(), 0755), 0);
  WriteFile(data_.File("jobs/a.ini"), "[select]\noutfile=" + data_.File("a.txt") + "\n");
  WriteFile(data_.File("jobs/b.ini"),
            "[SELECT]\nOutFile=" + data_.File("b.txt") + "\nHeader=Yes\n");
  struct Job {
    std::string qelt_ini;
    std::string working_directory;
  };
  // A relative name counts from the current directory.
  for (const Job& job : {Job{"a.ini", data_.File("jobs")}, Job{data_.File("jobs/b.ini"), ""}}) {
    SCOPED_TRACE(job.qelt_ini);
    ProcessOptions options;
    options.arguments = {database_, "SYSDBA", "masterkey", "select id from t"};
    options.environment = {{"QELT_INI", job.qelt_ini}};
    options.working_directory = job.working_directory;
    ProcessResult r = program_.Run(options);
    EXPECT_EQ(r.exit_status, 0) << r.output;
  }
  EXPECT_EQ(ReadFile(data_.File("a.txt")), "7\r\n");
  EXPECT_EQ(ReadFile(data_.File("b.txt")), "ID\r\n7\r\n");
  EXPECT_FALSE(FileExists(data_.File("beside.txt")));

  // Set but empty, it names nothing: the file beside the program counts.
  ProcessOptions options;
  options.arguments = {database_, "SYSDBA", "masterkey", "select id from t"};
  options.environment = {{"QELT_INI", ""}};
  EXPECT_EQ(program_.Run(options).exit_status, 0);
  EXPECT_EQ(ReadFile(data_.File("beside.txt")), "7\r\n");
}

// A named file that is not there, or can't be read, ends the run before
// anything is connected; a wrong value names the file it stands in.
TEST_F(JobSettingsTest, ANamedFileMustBeThere) {
  const std::string sql = "insert into t values (8)";
  const std::string wrong = data_.File("wrong.ini");
  WriteFile(wrong, "[SELECT]\nHeader=maybe\n");
  struct Case {
    std::string qelt_ini;
    std::string report;
  };
  const Case cases[] = {
      {"missing.ini",
       Report("EFOpenError", "Datei missing.ini kann nicht geöffnet werden: Datei nicht gefunden")},
      {data_.path(), Report("EFOpenError", "Datei " + data_.path() +
                                               " kann nicht geöffnet werden: Dateizugriff "
                                               "verweigert")},
      {wrong, Report("EArgumentError",
                     "Ungültiger Wert \"maybe\" für Header in " + wrong + " (erlaubt: No, Yes)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.qelt_ini);
    ProcessOptions options;
    options.arguments = {database_, "SYSDBA", "masterkey", sql};
    options.environment = {{"QELT_INI", c.qelt_ini}};
    ProcessResult r = program_.Run(options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(Masked(r.output), Head(database_, "SYSDBA", "masterkey", sql) + c.report);
  }
  EXPECT_EQ(QueryValue(database_, "select count(*) from t"), "1");
}

// The forms of the named locale, whatever the environment holds: none at
// all, as under cron, the C locale, or another language.
TEST_F(JobSettingsTest, TheLocaleKeyGivesTheSameFormsInEveryEnvironment) {
  if (!Installed("de_DE.UTF-8") || !Installed("en_US.UTF-8")) {
    GTEST_SKIP() << "de_DE.UTF-8 or en_US.UTF-8 is not installed";
  }
  const std::string german = "2,5\t15.07.2003\t15.07.2003 13:05:09\r\n";
  const std::string neutral = "2.5\t7/15/03\t7/15/03 1:05:09 pm\r\n";
  struct Case {
    std::string settings;
    std::vector<std::string> environment;
    std::string line;
  };
  const Case cases[] = {
      {"", {}, neutral},
      {"[JOB]\nLocale=de_DE.UTF-8\n", {}, german},
      {"[job]\nlocale=de_DE.UTF-8\n", {"LANG=C"}, german},
      {"[JOB]\nLocale=de_DE.UTF-8\n", {"LC_ALL=en_US.UTF-8"}, german},
      {"[JOB]\nLocale=C\n", {"LC_ALL=de_DE.UTF-8"}, neutral},
      // The form keys still take the locale's place.
      {"[JOB]\nLocale=de_DE.UTF-8\n[SELECT]\nDecimalSeparator=.\nShortDate=yyyy-mm-dd\n",
       {},
       "2.5\t2003-07-15\t2003-07-15 13:05:09\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings + (c.environment.empty() ? "" : c.environment[0]));
    WriteFile(program_.File("qelt.ini"), c.settings);
    ProcessResult r = RunWithOnly(c.environment, kQuery);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), c.line);
  }
}

TEST_F(JobSettingsTest, AnUnknownLocaleIsRefusedBeforeConnecting) {
  WriteFile(program_.File("qelt.ini"), "[JOB]\nLocale=xx_YY.UTF-8\n");
  ProcessResult r = program_.Run({database_, "SYSDBA", "masterkey", kQuery});
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(Masked(r.output),
            Head(database_, "SYSDBA", "masterkey", kQuery) +
                Report("EArgumentError",
                       "Ungültiger Wert \"xx_YY.UTF-8\" für Locale in qelt.ini (erlaubt: der "
                       "Name einer Locale, die das System kennt)"));
  EXPECT_FALSE(FileExists(program_.File("qeltresult.txt")));
}

}  // namespace
