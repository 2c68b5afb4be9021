// Result files of real queries against embedded databases, byte for byte.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "firebird.h"
#include "qelt.h"

namespace {

class ResultFileTest : public ::testing::Test {
 protected:
  ProcessResult Select(const std::string& sql, ProcessOptions options = {}) const {
    options.arguments = {database_, "SYSDBA", "masterkey", sql};
    return program_.Run(options);
  }

  std::string DefaultResult() const { return ReadFile(program_.File("qeltresult.txt")); }

  TempDir data_;
  ProgramDir program_;
  std::string database_ = data_.File("result.fdb");
};

const char kAllTypes[] =
    "CREATE TABLE ALLTYPES (K INTEGER, C CHAR(5), V VARCHAR(10), S SMALLINT, B BIGINT,"
    " AR INTEGER[3], N92 NUMERIC(9,2), N182 NUMERIC(18,2), N186 NUMERIC(18,6), F FLOAT,"
    " D DOUBLE PRECISION, DT DATE, TM TIME, TS TIMESTAMP, BL BLOB SUB_TYPE TEXT, BO BOOLEAN);\n"
    "INSERT INTO ALLTYPES VALUES (1, 'ab', 'a' || ASCII_CHAR(0) || 'b', -1,"
    " 9223372036854775807, NULL, 12.50, 1234567.89, 1.5, 0.1, 0.1, '2003-07-15', '13:05:09',"
    " '2003-07-15 00:00:00', 'x' || ASCII_CHAR(13) || ASCII_CHAR(10) || 'y', TRUE);\n"
    "INSERT INTO ALLTYPES VALUES (2, 'abcde', '', 0, -9223372036854775808, NULL, 3.00, 5.00,"
    " 123456789012.123456, 2.5, 1E15, '1999-12-31', '00:00:00', '2003-07-15 13:05:09.5678',"
    " NULL, FALSE);\n"
    "INSERT INTO ALLTYPES (K) VALUES (3);\n"
    "INSERT INTO ALLTYPES (K, N92, N182, D, TS) VALUES (4, -0.05, 0, 1E-5,"
    " '2003-07-15 00:00:01');\n"
    "INSERT INTO ALLTYPES (K, N92, D, BL) VALUES (5, 100.00, 0.0001,"
    " 'a' || ASCII_CHAR(0) || 'b');\n";

TEST_F(ResultFileTest, EveryColumnTypeHasItsText) {
  CreateDatabase(database_, kAllTypes);
  ProcessResult r = Select("select * from alltypes order by k");
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_NE(r.output.find(Lines({"> Found SQL Result: 5 rows",
                                 "> Writing Result to: \"" + program_.File("qeltresult.txt") + "\"",
                                 "> Ready.", ""})),
            std::string::npos)
      << r.output;
  EXPECT_EQ(DefaultResult(),
            // The ARRAY column is left out: 15 values, 14 TABs.
            "1\tab   \ta\t-1\t9223372036854775807\t12.5\t1234567.89\t1.5\t0.100000001490116\t0.1"
            "\t7/15/03\t1:05:09 pm\t7/15/03\tx\r\ny\tTRUE\r\n"
            "2\tabcde\t\t0\t-9223372036854775808\t3\t5\t123456789012.123\t2.5\t1E15"
            "\t12/31/99\t12:00:00 am\t7/15/03 1:05:09 pm\t\tFALSE\r\n"
            "3\t\t\t\t\t\t\t\t\t\t\t\t\t\t\r\n"
            "4\t\t\t\t\t-0.05\t0\t\t\t1E-5\t\t\t7/15/03 12:00:01 am\t\t\r\n"
            "5\t\t\t\t\t100\t\t\t\t0.0001\t\t\t\ta" +
                std::string(1, '\0') + "b\t\r\n");
}

// Every BOOLEAN value keeps its place, in the engine's own text for it.
TEST_F(ResultFileTest, BooleansKeepTheirPlace) {
  CreateDatabase(database_,
                 "CREATE TABLE T (I INTEGER, B BOOLEAN, S VARCHAR(10), C BOOLEAN NOT NULL);\n"
                 "INSERT INTO T VALUES (1, TRUE, 'x', FALSE);\n"
                 "INSERT INTO T VALUES (2, FALSE, 'y', TRUE);\n"
                 "INSERT INTO T VALUES (3, NULL, NULL, TRUE);\n");
  struct Case {
    std::string sql;
    std::string result;
  };
  const Case cases[] = {
      {"select * from t order by i", "1\tTRUE\tx\tFALSE\r\n2\tFALSE\ty\tTRUE\r\n3\t\t\tTRUE\r\n"},
      {"select b from t order by i", "TRUE\r\nFALSE\r\n\r\n"},
      // The texts are those the engine gives the values.
      {"select b, cast(b as varchar(5)) from t order by i", "TRUE\tTRUE\r\nFALSE\tFALSE\r\n\t\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    ProcessResult r = Select(c.sql);
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(DefaultResult(), c.result);
  }
}

// An exact numeric with more than four decimals is taken to the double
// nearest to it, not rounded on the way there too.
TEST_F(ResultFileTest, ManyDecimalsAreRoundedOnce) {
  CreateDatabase(database_,
                 "CREATE TABLE T (N NUMERIC(18,6));\n"
                 "INSERT INTO T VALUES (893190873593.827400);\n");
  ProcessResult r = Select("select * from t");
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(DefaultResult(), "893190873593.827\r\n");
}

// A float literal such as 2.5e0 is described with a positive scale; a float
// is rounded only to the decimals a negative scale names.
TEST_F(ResultFileTest, AFloatLiteralKeepsItsValue) {
  CreateDatabase(database_, "");
  ProcessResult r = Select(
      "select 2.5e0 a, 12.5e-1 b, 1e3 c, 0.5e2 * 1 d, cast(2.5e0 as double precision) e "
      "from rdb$database");
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(DefaultResult(), "2.5\t1.25\t1000\t50\t2.5\r\n");
}

TEST_F(ResultFileTest, AGermanLocaleGivesItsSeparatorAndPatterns) {
  CreateDatabase(database_,
                 "CREATE TABLE T (N NUMERIC(9,2), D DOUBLE PRECISION, DT DATE, TS TIMESTAMP);\n"
                 "INSERT INTO T VALUES (12.50, 2.5, '2003-07-15', '2003-07-15 13:05:09');\n");
  ProcessOptions options;
  options.environment = {{"LC_ALL", "de_DE.UTF-8"}};
  ProcessResult r = Select("select * from t", options);
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(DefaultResult(), "12,5\t2,5\t15.07.2003\t15.07.2003 13:05:09\r\n");
}

// In embedded mode the engine runs inside the program: a text the SQL
// builds from a number keeps the engine's point under any locale, while the
// program's own text of a DOUBLE in the same run follows the locale.
TEST_F(ResultFileTest, TextsTheEngineBuildsKeepTheirFormUnderAGermanLocale) {
  CreateDatabase(database_, "CREATE TABLE T (D DOUBLE PRECISION);\nINSERT INTO T VALUES (2.5);\n");
  ProcessOptions options;
  options.environment = {{"LC_ALL", "de_DE.UTF-8"}};
  ProcessResult r = Select("select cast(2.5e0 as varchar(30)) a, 2.5e0 || '' b, d from t", options);
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(DefaultResult(), "2.500000000000000\t2.500000000000000\t2,5\r\n");
}

// The settings file's number and date forms take the place of the locale's.
TEST_F(ResultFileTest, FixedFormsOverTheLocale) {
  CreateDatabase(database_,
                 "CREATE TABLE T (N NUMERIC(9,2), D DOUBLE PRECISION, DT DATE, TM TIME,"
                 " TS TIMESTAMP);\n"
                 "INSERT INTO T VALUES (12.50, 2.5, '2003-07-15', '13:05:09',"
                 " '2003-07-15 13:05:09');\n");
  struct Case {
    std::string keys;
    std::string result;
  };
  const Case cases[] = {
      {"", "12,5\t2,5\t15.07.2003\t13:05:09\t15.07.2003 13:05:09\r\n"},
      {"DecimalSeparator=.\n", "12.5\t2.5\t15.07.2003\t13:05:09\t15.07.2003 13:05:09\r\n"},
      {"ShortDate=yyyy-mm-dd\n", "12,5\t2,5\t2003-07-15\t13:05:09\t2003-07-15 13:05:09\r\n"},
      {"LongTime=h:nn:ss AM/PM\n", "12,5\t2,5\t15.07.2003\t1:05:09 PM\t15.07.2003 1:05:09 PM\r\n"},
      {"DecimalSeparator=.\nShortDate=yyyy-mm-dd\nLongTime=hh:nn:ss\n",
       "12.5\t2.5\t2003-07-15\t13:05:09\t2003-07-15 13:05:09\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    WriteFile(program_.File("qelt.ini"), "[SELECT]\n" + c.keys);
    ProcessOptions options;
    options.environment = {{"LC_ALL", "de_DE.UTF-8"}};
    ProcessResult r = Select("select * from t", options);
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(DefaultResult(), c.result);
  }
}

TEST_F(ResultFileTest, ADialect1DatabaseTakesDecimalsThroughDoubles) {
  CreateDatabase(database_,
                 "CREATE TABLE T (N NUMERIC(9,2), W NUMERIC(15,2), DT DATE);\n"
                 "INSERT INTO T VALUES (12.50, 1234567.89, '15-JUL-2003 13:05:09');\n",
                 1);
  ProcessResult r = Select("select * from t");
  ASSERT_EQ(r.exit_status, 0) << r.output;
  // A dialect 1 DATE is a date-time.
  EXPECT_EQ(DefaultResult(), "12.5\t1234567.89\t7/15/03 1:05:09 pm\r\n");
}

// Enough rows for the lines to be formed in several stretches at once (on
// a machine with more than one core), ending inside a row block; the text
// of the VARCHAR values spreads over several blocks of the record cache.
TEST_F(ResultFileTest, ALongResultComesOutWholeAndInOrder) {
  const int rows = 23456;
  CreateDatabase(database_,
                 "CREATE TABLE L (K INTEGER, V VARCHAR(200), N NUMERIC(9,2));\n"
                 "SET TERM ^;\n"
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
                 "  WHILE (I <= " +
                     std::to_string(rows) +
                     ") DO BEGIN\n"
                     "    INSERT INTO L VALUES (:I, IIF(MOD(:I, 7) = 0, NULL,\n"
                     "      'v' || :I || LPAD('', 150, '.')), :I / 100.00);\n"
                     "    I = I + 1;\n"
                     "  END\n"
                     "END^\n"
                     "SET TERM ;^\n");
  ProcessResult r = Select("select * from l order by k");
  ASSERT_EQ(r.exit_status, 0) << r.output;
  std::string expected;
  for (int k = 1; k <= rows; ++k) {
    std::string decimals = std::to_string(100 + k % 100).substr(1);
    while (!decimals.empty() && decimals.back() == '0') decimals.pop_back();
    expected += std::to_string(k) + "\t" +
                (k % 7 == 0 ? "" : "v" + std::to_string(k) + std::string(150, '.')) + "\t" +
                std::to_string(k / 100) + (decimals.empty() ? "" : "." + decimals) + "\r\n";
  }
  std::string result = DefaultResult();
  ASSERT_EQ(result.size(), expected.size());
  EXPECT_TRUE(result == expected);
}

class ResultPathTest : public ResultFileTest {
 protected:
  void SetUp() override {
    CreateDatabase(database_, "CREATE TABLE T (X VARCHAR(5));\nINSERT INTO T VALUES ('x');\n");
  }
};

TEST_F(ResultPathTest, TheSettingsFileNamesThePath) {
  const std::string absolute = data_.File("absolute.txt");
  WriteFile(program_.File("qelt.ini"), "[SELECT]\r\nOutFile=" + absolute + "\r\n");
  ProcessResult r = Select("select * from t");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.output.find("> Writing Result to: \"" + absolute + "\"\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(absolute), "x\r\n");
  EXPECT_FALSE(FileExists(program_.File("qeltresult.txt")));
}

// As an editor saves it with a UTF-8 byte-order mark: the first line is
// still the section line.
TEST_F(ResultPathTest, ASettingsFileWithAByteOrderMarkNamesThePath) {
  const std::string absolute = data_.File("marked.txt");
  WriteFile(program_.File("qelt.ini"), "\xEF\xBB\xBF[SELECT]\r\nOutFile=" + absolute + "\r\n");
  ProcessResult r = Select("select * from t");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.output.find("> Writing Result to: \"" + absolute + "\"\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(absolute), "x\r\n");
  EXPECT_FALSE(FileExists(program_.File("qeltresult.txt")));
}

TEST_F(ResultPathTest, ARelativePathCountsFromTheCurrentDirectory) {
  WriteFile(program_.File("qelt.ini"), "[select]\noutfile = relative.txt\n");
  ProcessOptions options;
  options.working_directory = data_.path();
  ProcessResult r = Select("select * from t", options);
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_NE(r.output.find("> Writing Result to: \"relative.txt\"\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(data_.File("relative.txt")), "x\r\n");
}

TEST_F(ResultPathTest, NoRowsLeaveAnEarlierResultAlone) {
  WriteFile(program_.File("qeltresult.txt"), "earlier");
  ProcessResult r = Select("select * from t where x = 'none'");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output.find("> Found"), std::string::npos);
  EXPECT_EQ(DefaultResult(), "earlier");
}

TEST_F(ResultPathTest, NoRowsReplaceAnEarlierResultWhenAskedTo) {
  WriteFile(program_.File("qelt.ini"), "[SELECT]\nEmptyResult=Write\nHeader=Yes\n");
  WriteFile(program_.File("qeltresult.txt"), "earlier");
  ProcessResult r = Select("select x as \"First\", x as other from t where x = 'none'");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(r.output.find("> Found"), std::string::npos);
  const std::string tail =
      Lines({"> Writing Result to: \"" + program_.File("qeltresult.txt") + "\"", "> Ready.", ""});
  EXPECT_EQ(r.output.substr(r.output.size() - tail.size()), tail);
  EXPECT_EQ(DefaultResult(), "First\tOTHER\r\n");
}

TEST_F(ResultPathTest, AnEarlierResultIsReplacedWhole) {
  WriteFile(program_.File("qeltresult.txt"), "a much longer earlier result\r\nwith two lines\r\n");
  ProcessResult r = Select("select * from t");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(DefaultResult(), "x\r\n");
}

// The replacement keeps the earlier file's owner and access rights.
TEST_F(ResultPathTest, TheReplacementKeepsOwnerAndRights) {
  const std::string target = program_.File("qeltresult.txt");
  WriteFile(target, "earlier");
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);
  ASSERT_EQ(chown(target.c_str(), 4321, 4322), 0) << "the tests run as root";
  ProcessResult r = Select("select * from t");
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_EQ(DefaultResult(), "x\r\n");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 4322u);
}

// A result that can't be written is an error, and whatever stood at the
// target before stays as it was; nothing of the run is committed.
TEST_F(ResultPathTest, AnUnwritableTargetKeepsTheEarlierFile) {
  const std::string locked_dir = data_.File("locked");
  mkdir(locked_dir.c_str(), 0755);
  WriteFile(locked_dir + "/out.txt", "earlier");
  chmod((locked_dir + "/out.txt").c_str(), 0444);
  struct Case {
    std::string target;
    std::string earlier_file;
    std::string cause;  // the system's reason, where it gave one
  };
  const Case cases[] = {
      {data_.File("missing-dir/out.txt"), "", ". Datei nicht gefunden"},
      {locked_dir, "", ""},
      {locked_dir + "/out.txt", locked_dir + "/out.txt", ". Dateizugriff verweigert"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    WriteFile(program_.File("qelt.ini"), "[SELECT]\nOutFile=" + c.target + "\n");
    ProcessResult r = Select("select * from t");
    EXPECT_EQ(r.exit_status, 1);
    std::string tail =
        Lines({"> Writing Result to: \"" + c.target + "\""}) +
        Report("EFCreateError", "Datei " + c.target + " kann nicht erstellt werden" + c.cause);
    std::string out = Masked(r.output);
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    if (!c.earlier_file.empty()) {
      EXPECT_EQ(ReadFile(c.earlier_file), "earlier");
    }
  }
}

// A job started with standard error closed: the engine's files opened later
// don't take its number, so "/dev/stderr" names no stream the job was given
// and is refused before anything is connected, while a run to a file goes
// on as ever.
TEST_F(ResultPathTest, AJobStartedWithStandardErrorClosed) {
  struct Case {
    std::string target;
    int exit_status;
  };
  for (const Case& c : {Case{"/dev/stderr", 1}, Case{data_.File("out.txt"), 0}}) {
    SCOPED_TRACE(c.target);
    WriteFile(program_.File("qelt.ini"), "[SELECT]\nOutFile=" + c.target + "\n");
    ProcessOptions options;
    options.arguments = {
        "-c",        "exec \"$0\" \"$@\" 2>&-", program_.program(), database_, "SYSDBA",
        "masterkey", "select * from t"};
    ProcessResult r = RunProcess("/bin/sh", options);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.output;
    if (c.exit_status == 1) {
      const std::string tail =
          Lines({"* SQL-Command: \"select * from t\""}) +
          Report("EFCreateError", "Datei /dev/stderr kann nicht erstellt werden");
      const std::string out = Masked(r.output);
      EXPECT_EQ(out.substr(out.size() - std::min(out.size(), tail.size())), tail);
    } else {
      EXPECT_EQ(ReadFile(c.target), "x\r\n");
    }
  }
}

// A device is written only after the commit: its failure says that the work
// stands and the device's content is what is uncertain.
TEST_F(ResultPathTest, AFullDeviceAfterTheCommitIsReportedAsSuch) {
  WriteFile(program_.File("qelt.ini"), "[SELECT]\nOutFile=/dev/full\n");
  ProcessResult r = Select("select * from t");
  EXPECT_EQ(r.exit_status, 1);
  std::string out = Masked(r.output);
  std::string tail = Lines({"> Ready."}) +
                     Report("EWriteError",
                            "Die Arbeit ist übernommen; /dev/full: unvollständig geschrieben "
                            "(Zu wenig Speicherplatz)");
  ASSERT_GE(out.size(), tail.size());
  EXPECT_EQ(out.substr(out.size() - tail.size()), tail) << out;
}

// The run's own database file is never a target, by whatever name: writing
// the rows there would destroy it.
TEST_F(ResultPathTest, TheDatabaseFileIsNoTarget) {
  ASSERT_EQ(symlink(database_.c_str(), data_.File("link.fdb").c_str()), 0);
  for (const std::string& target : {database_, std::string("result.fdb"), data_.File("link.fdb")}) {
    SCOPED_TRACE(target);
    WriteFile(program_.File("qelt.ini"), "[SELECT]\nOutFile=" + target + "\n");
    ProcessOptions options;
    options.working_directory = data_.path();
    ProcessResult r = Select("select * from t", options);
    EXPECT_EQ(r.exit_status, 1);
    std::string tail = Lines({"> Writing Result to: \"" + target + "\""}) +
                       Report("EFCreateError", "Datei " + target + " kann nicht erstellt werden");
    std::string out = Masked(r.output);
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_EQ(QueryValue(database_, "select x from t"), "x");
  }
}

// A path that names standard output writes to the stream itself, after the
// commit: a log that standard output goes to keeps every console line, and
// the rows follow "> Ready.".
TEST_F(ResultPathTest, StandardOutputAsTheTarget) {
  const std::string log = data_.File("run.log");
  for (const std::string target : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
    SCOPED_TRACE(target);
    WriteFile(program_.File("qelt.ini"), "[SELECT]\nOutFile=" + target + "\n");
    ProcessOptions options;
    options.output_file = log;
    ProcessResult r = Select("select * from t", options);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(ReadFile(log),
              Head(database_, "SYSDBA", "masterkey", "select * from t") + InitLines() +
                  SqlEcho("select * from t\r\n") +
                  Lines({"> Found SQL Result: 1 rows", "> Writing Result to: \"" + target + "\"",
                         "> Ready.", "x", ""}));
  }
}

// Enough rows for a run to take a moment, in a table of their own.
class LargeResultTest : public ResultFileTest {
 protected:
  static constexpr int kRows = 200000;

  void SetUp() override {
    CreateDatabase(database_,
                   "CREATE TABLE L (K INTEGER, V VARCHAR(100));\n"
                   "SET TERM ^;\n"
                   "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
                   "  WHILE (I <= " +
                       std::to_string(kRows) +
                       ") DO BEGIN\n"
                       "    INSERT INTO L VALUES (:I, 'row ' || :I || LPAD('', 90, '.'));\n"
                       "    I = I + 1;\n"
                       "  END\n"
                       "END^\n"
                       "SET TERM ;^\n");
    mkdir(target_dir_.c_str(), 0755);
    WriteFile(target_, "earlier");
    Point(target_);
  }

  void Point(const std::string& target) const {
    WriteFile(program_.File("qelt.ini"), "[SELECT]\nOutFile=" + target + "\n");
  }

  static std::string Expected() {
    std::string lines;
    for (int k = 1; k <= kRows; ++k) {
      lines += std::to_string(k) + "\trow " + std::to_string(k) + std::string(90, '.') + "\r\n";
    }
    return lines;
  }

  // The size of the new file the run at `pid` grows in `dir`, or -1 while
  // it has none.
  static long GrowingSize(int pid, const std::string& dir) {
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    long size = -1;
    if (DIR* d = opendir(fds.c_str())) {
      while (dirent* entry = readdir(d)) {
        std::string fd = fds + "/" + entry->d_name;
        char link[4096];
        ssize_t n = readlink(fd.c_str(), link, sizeof link - 1);
        std::string target(link, n > 0 ? static_cast<size_t>(n) : 0);
        struct stat st;
        if (target.rfind(dir + "/#", 0) == 0 && stat(fd.c_str(), &st) == 0) size = st.st_size;
      }
      closedir(d);
    }
    return size;
  }

  // True while the process runs and is no zombie.
  static bool Running(int pid) {
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
  }

  const std::string target_dir_ = data_.File("exports");
  const std::string target_ = target_dir_ + "/out.txt";
};

// A run killed at any moment leaves the earlier result as it was and no
// other file beside it: the new file has no name until it takes the place.
TEST_F(LargeResultTest, AKilledRunLeavesTheEarlierResultAndNothingElse) {
  ProcessResult clean = Select("select * from l order by k");
  ASSERT_EQ(clean.exit_status, 0) << clean.output;
  const std::string expected = Expected();
  ASSERT_TRUE(ReadFile(target_) == expected);
  const long full = static_cast<long>(expected.size());

  // Killed once the new file is there, once it holds 1 MiB, half, and all.
  for (long moment : {0L, 1L << 20, full / 2, full}) {
    SCOPED_TRACE(moment);
    WriteFile(target_, "earlier");
    bool killed = false;
    ProcessOptions options;
    options.while_running = [&](int pid) {
      while (Running(pid)) {
        if (GrowingSize(pid, target_dir_) >= moment) {
          killed = kill(pid, SIGKILL) == 0;
          return;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
    };
    ProcessResult r = Select("select * from l order by k", options);
    std::string result = ReadFile(target_);
    if (moment < full) {
      EXPECT_TRUE(killed);
      EXPECT_EQ(r.signal, SIGKILL);
      EXPECT_EQ(result, "earlier");
    } else {
      // Killed at the end: before the new file took the place, or after.
      EXPECT_TRUE(result == "earlier" || result == expected);
    }
    EXPECT_EQ(DirectoryNames(target_dir_), std::vector<std::string>{"out.txt"});
  }
}

// The settings file changes while the rows are fetched: the run keeps the
// settings it started with, and the rows go to the path it shows.
TEST_F(LargeResultTest, ASettingsFileChangedDuringTheRunChangesNothing) {
  TempDir elsewhere;
  const std::string moved_to = elsewhere.File("moved.txt");
  ProcessOptions options;
  options.while_running = [&](int pid) {
    while (Running(pid) && GrowingSize(pid, target_dir_) < 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    WriteFile(program_.File("qelt.ini"), "[SELECT]\nOutFile=" + moved_to + "\nHeader=Yes\n");
  };
  ProcessResult r = Select("select * from l order by k", options);
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_NE(r.output.find("> Writing Result to: \"" + target_ + "\"\r\n"), std::string::npos)
      << r.output;
  EXPECT_TRUE(ReadFile(target_) == Expected());
  EXPECT_EQ(DirectoryNames(target_dir_), std::vector<std::string>{"out.txt"});
  EXPECT_EQ(DirectoryNames(elsewhere.path()), std::vector<std::string>{});
}

}  // namespace
