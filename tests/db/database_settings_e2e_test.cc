// The keys of section DATABASE against the real embedded engine: the
// character set the server converts text to, the snapshot and the
// read-only transaction.
#include <gtest/gtest.h>

#include "firebird.h"
#include "qelt.h"

namespace {

class DatabaseSettingsTest : public ::testing::Test {
 protected:
  // Runs `sql` with `settings` as the settings file; the result file's
  // content, or the output after a failure.
  ProcessResult Run(const std::string& database, const std::string& settings,
                    const std::string& sql) {
    WriteFile(program_.File("qelt.ini"), settings);
    return program_.Run({database, "SYSDBA", "masterkey", sql});
  }

  std::string Result() const { return ReadFile(program_.File("qeltresult.txt")); }

  TempDir data_;
  ProgramDir program_;
};

// Text reaches the file in the bytes it is stored in, or converted by the
// server to the character set the job asks for; a CHAR then holds its
// characters in the new set.
TEST_F(DatabaseSettingsTest, CharsetConvertsTheText) {
  const std::string database = data_.File("win1252.fdb");
  CreateDatabase(database,
                 "CREATE TABLE T (NAME VARCHAR(20), CODE CHAR(8));\n"
                 // The byte 0xFC, which the tool would not take from its input.
                 "INSERT INTO T SELECT N, N FROM (SELECT 'M' || ASCII_CHAR(252) || 'ller' AS N "
                 "FROM RDB$DATABASE);\n",
                 3, "WIN1252");
  const std::string sql = "select name, code from t";
  struct Case {
    std::string settings;
    std::string line;
  };
  const Case cases[] = {
      {"", "M\xfcller\tM\xfcller  \r\n"},
      {"[DATABASE]\nCharset=UTF8\n", "M\xc3\xbcller\tM\xc3\xbcller  \r\n"},
      {"[Database]\ncharset=win1252\n", "M\xfcller\tM\xfcller  \r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    ProcessResult r = Run(database, c.settings, sql);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(Result(), c.line);
  }
}

TEST_F(DatabaseSettingsTest, AnUnknownCharsetFailsTheAttach) {
  const std::string database = data_.File("db.fdb");
  CreateDatabase(database, "CREATE TABLE T (ID INTEGER);\n");
  const std::string sql = "select id from t";
  ProcessResult r = Run(database, "[DATABASE]\nCharset=UTF-9\n", sql);
  EXPECT_EQ(r.exit_status, 1);
  EXPECT_EQ(Masked(r.output), Head(database, "SYSDBA", "masterkey", sql) +
                                  Lines({"> Init IBDatabase"}) +
                                  Report("EIBInterBaseError",
                                         "bad parameters on attach or create database\r\n"
                                         "CHARACTER SET UTF-9 is not defined"));
}

// A selectable procedure that, at its first row, changes the second row in
// a transaction of its own, committed at once: read committed shows the
// change in the second row, a snapshot the database as it was when the run
// began, for every row.
TEST_F(DatabaseSettingsTest, ASnapshotReadsEveryRowFromOneMoment) {
  const std::string script =
      "CREATE TABLE T (ID INTEGER, V VARCHAR(10));\n"
      "INSERT INTO T VALUES (1, 'old');\n"
      "INSERT INTO T VALUES (2, 'old');\n"
      "SET TERM ^ ;\n"
      "CREATE PROCEDURE P RETURNS (ID INTEGER, V VARCHAR(10)) AS\n"
      "BEGIN\n"
      "  FOR SELECT ID FROM T ORDER BY ID INTO :ID DO BEGIN\n"
      "    IF (ID = 1) THEN\n"
      "      IN AUTONOMOUS TRANSACTION DO UPDATE T SET V = 'new' WHERE ID = 2;\n"
      "    SELECT V FROM T WHERE ID = :ID INTO :V;\n"
      "    SUSPEND;\n"
      "  END\n"
      "END^\n"
      "SET TERM ; ^\n";
  struct Case {
    std::string settings;
    std::string rows;
  };
  const Case cases[] = {
      {"", "1\told\r\n2\tnew\r\n"},
      {"[DATABASE]\nIsolation=ReadCommitted\n", "1\told\r\n2\tnew\r\n"},
      {"[DATABASE]\nIsolation=Snapshot\n", "1\told\r\n2\told\r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    const std::string database = data_.File("snapshot" + std::to_string(++n) + ".fdb");
    CreateDatabase(database, script);
    ProcessResult r = Run(database, c.settings, "select id, v from p");
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(Result(), c.rows);
    // The change was committed on its own, whatever the run saw.
    EXPECT_EQ(QueryValue(database, "select v from t where id = 2"), "new");
  }
}

TEST_F(DatabaseSettingsTest, AReadOnlyTransactionReadsButCantWrite) {
  const std::string database = data_.File("db.fdb");
  CreateDatabase(database, "CREATE TABLE T (ID INTEGER);\nINSERT INTO T VALUES (1);\n");
  for (const char* settings :
       {"[DATABASE]\nReadOnly=Yes\n", "[DATABASE]\nReadOnly=yes\nIsolation=Snapshot\n"}) {
    SCOPED_TRACE(settings);
    ProcessResult r = Run(database, settings, "select id from t");
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(Result(), "1\r\n");
    const std::string sql = "insert into t values (2)";
    r = Run(database, settings, sql);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(Masked(r.output),
              Head(database, "SYSDBA", "masterkey", sql) + InitLines() + SqlEcho(sql + "\r\n") +
                  Report("EIBInterBaseError", "attempted update during read-only transaction"));
  }
  EXPECT_EQ(QueryValue(database, "select count(*) from t"), "1");
}

}  // namespace
