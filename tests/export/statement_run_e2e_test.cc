// The statement run against a real embedded database: where the SQL comes
// from, how it is echoed, which texts are opened and which executed, and the
// errors that end a run.
#include <sys/stat.h>
#include <utime.h>

#include <gtest/gtest.h>

#include "firebird.h"
#include "qelt.h"

namespace {

// Each test object has its own data and program directories, and SetUp creates run.fdb in the data
// directory, so rows one test inserts are not seen by the next.
class StatementRunTest : public ::testing::Test {
 protected:
  // T starts with ids 1 to 3. The third NAME holds a colon, which the '12:30' cases use to show
  // that a colon inside a quoted literal is not read as a parameter marker.
  void SetUp() override {
    CreateDatabase(database_,
                   "CREATE TABLE T (ID INTEGER, NAME VARCHAR(20));\n"
                   "INSERT INTO T VALUES (1, 'one');\n"
                   "INSERT INTO T VALUES (2, 'two');\n"
                   "INSERT INTO T VALUES (3, '12:30');\n");
  }

  // Runs the program with four arguments: the database path, the SYSDBA user, its password and the
  // SQL source. The working directory is the data directory, so a bare file name such as
  // "crlf.sql" finds the file written through data_.File.
  ProcessResult Run(const std::string& sql_source) const {
    ProcessOptions options;
    options.arguments = {database_, "SYSDBA", "masterkey", sql_source};
    options.working_directory = data_.path();
    return program_.Run(options);
  }

  // Everything after the argument echo and the three init lines.
  std::string AfterInit(const ProcessResult& r, const std::string& sql_source) const {
    // The expected opening is built from the same four arguments and compared against the Masked
    // output, not the raw output.
    std::string head = Head(database_, "SYSDBA", "masterkey", sql_source) + InitLines();
    std::string out = Masked(r.output);
    // A mismatch is reported without stopping the test, so the caller's own comparison of the rest
    // still runs.
    EXPECT_EQ(out.substr(0, head.size()), head);
    // When the output is shorter than the expected opening, the whole masked output comes back,
    // which makes the caller's comparison fail and show it.
    return out.size() >= head.size() ? out.substr(head.size()) : out;
  }

  // data_ is declared before database_, which is initialized from it. Members are built in
  // declaration order, so moving database_ above data_ would call File on a TempDir that is not
  // built yet.
  TempDir data_;
  ProgramDir program_;
  std::string database_ = data_.File("run.fdb");
};

TEST_F(StatementRunTest, RowCountsAreReported) {
  struct Case {
    std::string sql;
    std::string found;  // empty: no found line
  };
  // A select with no rows prints no Found line and writes no result file. :ID is bound as NULL, so
  // id = :ID matches nothing, while adding "or :ID is null" makes every row match, giving 3.
  const Case cases[] = {
      {"select * from t", "> Found SQL Result: 3 rows"},
      {"select * from t where id = 2", "> Found SQL Result: 1 rows"},
      {"select * from t where id = 0", ""},
      {"select * from t where name = '12:30'", "> Found SQL Result: 1 rows"},
      {"select * from t where id = :ID", ""},  // the marker is NULL
      {"select * from t where id = :ID or :ID is null", "> Found SQL Result: 3 rows"},
  };
  for (const Case& c : cases) {
    // SCOPED_TRACE tags every failure inside the loop with the SQL of the case that produced it.
    SCOPED_TRACE(c.sql);
    ProcessResult r = Run(c.sql);
    EXPECT_EQ(r.exit_status, 0);
    // With a found line, the run also names the result file in the program directory before Ready.
    // Without one, only Ready follows the echo.
    std::string tail =
        c.found.empty()
            ? Lines({"> Ready.", ""})
            : Lines({c.found, "> Writing Result to: \"" + program_.File("qeltresult.txt") + "\"",
                     "> Ready.", ""});
    // The echo holds the SQL with a CRLF appended, since the argument carries no line end of its
    // own.
    EXPECT_EQ(AfterInit(r, c.sql), SqlEcho(c.sql + "\r\n") + tail);
  }
}

TEST_F(StatementRunTest, SelectsInAnyCaseAndAfterBlanksAreOpened) {
  // Mixed case in the first word and leading CR, LF, space and tab are all passed over when
  // deciding the text is a select, so both runs open a cursor over the three rows.
  for (const std::string sql : {"SeLeCt * from t", "\r\n\n \t select * from t"}) {
    ProcessResult r = Run(sql);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_NE(r.output.find("> Found SQL Result: 3 rows"), std::string::npos) << r.output;
  }
}

TEST_F(StatementRunTest, RefusedTexts) {
  struct Case {
    std::string sql;
    std::string kind;
    std::string message;  // empty: the server's message, not checked here
  };
  // A leading block comment stops the text from being recognized as a select, so it is executed
  // and refused. '::x', a bare '?', and an unclosed quote or comment are parse errors. In '--
  // it's' the apostrophe inside the line comment counts as opening a string. Only 'selectx' gets
  // past the client's checks and fails at the server.
  const Case cases[] = {
      {"/* all */ select * from t", "EIBClientError", "use Open for a Select Statement"},
      {"select * from t where id = ::x", "EIBClientError",
       "SQL Parse Error:\r\n\r\nParameter name expected"},
      {"select * from t where id = ? ", "EIBClientError",
       "SQL Parse Error:\r\n\r\nParameter name expected"},
      {"select * from t where name = 'open", "EIBClientError",
       "SQL Parse Error:\r\n\r\nEOF in string detected"},
      {"select * from t /* open", "EIBClientError",
       "SQL Parse Error:\r\n\r\nEOF in comment detected"},
      {"select * from t -- it's", "EIBClientError",
       "SQL Parse Error:\r\n\r\nEOF in string detected"},
      {"   ", "EIBClientError", "Empty SQL Statement"},
      {"set transaction", "EIBClientError", "Not permitted"},
      {"selectx * from t", "EIBInterBaseError", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    ProcessResult r = Run(c.sql);
    // Every refused text ends the run with exit status 1.
    EXPECT_EQ(r.exit_status, 1);
    std::string rest = AfterInit(r, c.sql);
    std::string echo = SqlEcho(c.sql + "\r\n");
    EXPECT_EQ(rest.substr(0, echo.size()), echo);
    // The server's text is not fixed, so only the start of the report is checked: the exception
    // kind and the module. rfind with position 0 works as a prefix test.
    if (c.message.empty()) {
      EXPECT_EQ(rest.substr(echo.size()).rfind("Exception " + c.kind + " in Modul qelt", 0), 0u)
          << rest;
    } else {
      // With a known message, everything after the echo must be exactly the report.
      EXPECT_EQ(rest.substr(echo.size()), Report(c.kind, c.message));
    }
  }
}

TEST_F(StatementRunTest, SqlFilesWithEveryKindOfLineEnd) {
  struct Case {
    const char* name;
    std::string content;
    std::string echoed;
  };
  // In the echo, a lone LF and a lone CR each become CRLF, and CRLF stays as it is. LF followed by
  // CR counts as two line ends and so yields an empty line. A final line end is added when the
  // file lacks one.
  const Case cases[] = {
      {"crlf.sql", "insert into t\r\nvalues (4, 'four')\r\n",
       "insert into t\r\nvalues (4, 'four')\r\n"},
      {"lf.sql", "insert into t\nvalues (5, 'five')", "insert into t\r\nvalues (5, 'five')\r\n"},
      {"cr.sql", "insert into t\rvalues (6, 'six')\r", "insert into t\r\nvalues (6, 'six')\r\n"},
      {"lfcr.sql", "insert into t\n\rvalues (7, 'seven')",
       "insert into t\r\n\r\nvalues (7, 'seven')\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The file is written into the data directory and passed by its bare name, so the program
    // finds it through its working directory.
    WriteFile(data_.File(c.name), c.content);
    ProcessResult r = Run(c.name);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(AfterInit(r, c.name),
              Lines({std::string("> Loading SQL from File \"") + c.name + "\""}) +
                  SqlEcho(c.echoed) + Lines({"> Ready.", ""}));
  }
  // Each of the four files inserted one row, with ids 4 to 7, and all four inserts were committed.
  EXPECT_EQ(QueryValue(database_, "select count(*) from t where id between 4 and 7"), "4");
}

TEST_F(StatementRunTest, EmptySqlFilesAreRefused) {
  // The NUL file needs the explicit length 34: one NUL plus the 33 characters of the insert. Built
  // from the literal alone, the string would stop at the NUL and be empty.
  const std::pair<const char*, std::string> files[] = {
      {"empty.sql", ""},
      {"blank.sql", "\r\n  \n\t\r\n"},
      {"nul.sql", std::string("\0insert into t values (8, 'eight')", 34)},
  };
  for (const auto& [name, content] : files) {
    SCOPED_TRACE(name);
    WriteFile(data_.File(name), content);
    ProcessResult r = Run(name);
    EXPECT_EQ(r.exit_status, 1);
    std::string rest = AfterInit(r, name);
    std::string loading = Lines({std::string("> Loading SQL from File \"") + name + "\""});
    EXPECT_EQ(rest.substr(0, loading.size()), loading);
    // The report may follow other output, so it is searched for rather than compared in place.
    EXPECT_NE(rest.find(Report("EIBClientError", "Empty SQL Statement")), std::string::npos)
        << rest;
  }
  // The count stays 3, so the insert after the NUL byte was never run.
  EXPECT_EQ(QueryValue(database_, "select count(*) from t"), "3");
}

TEST_F(StatementRunTest, NamesThatAreNoFilesAreSqlText) {
  // A directory of that name exists but is not a file, and missing.sql does not exist at all. Both
  // names are then run as SQL text, which the server rejects.
  mkdir(data_.File("adir").c_str(), 0755);
  for (const std::string name : {"adir", "missing.sql"}) {
    SCOPED_TRACE(name);
    ProcessResult r = Run(name);
    EXPECT_EQ(r.exit_status, 1);
    std::string rest = AfterInit(r, name);
    EXPECT_EQ(rest.rfind(SqlEcho(name + "\r\n") + "Exception EIBInterBaseError", 0), 0u) << rest;
  }
  // Neither run changed the table.
  EXPECT_EQ(QueryValue(database_, "select count(*) from t"), "3");
}

// A file is a file whatever its time stamp, a byte-order mark before its
// first line is no part of the SQL, and it is read to its end, also when no
// size can be known of it in advance.
TEST_F(StatementRunTest, SqlFilesOfEveryKind) {
  struct Stamped {
    const char* name;
    time_t time;
  };
  const Stamped stamped[] = {
      {"epoch.sql", 1},                 // 1970-01-01 00:00:01 UTC
      {"before1980.sql", 315000000},    // December 1979
      {"after2107.sql", 4356000000LL},  // January 2108
  };
  // Ids are incremented before use, giving 21, 22 and 23, clear of the seeded 1 to 3.
  int id = 20;
  for (const Stamped& file : stamped) {
    SCOPED_TRACE(file.name);
    const std::string sql = "insert into t values (" + std::to_string(++id) + ", 'stamped')";
    WriteFile(data_.File(file.name), sql);
    // Sets both the access time and the modification time to the case's value.
    struct utimbuf times = {file.time, file.time};
    // ASSERT stops the test here, because a file whose time could not be set would prove nothing
    // about time stamps.
    ASSERT_EQ(utime(data_.File(file.name).c_str(), &times), 0);
    ProcessResult r = Run(file.name);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(AfterInit(r, file.name),
              Lines({std::string("> Loading SQL from File \"") + file.name + "\""}) +
                  SqlEcho(sql + "\r\n") + Lines({"> Ready.", ""}));
  }
  // All three stamped files ran their insert.
  EXPECT_EQ(QueryValue(database_, "select count(*) from t where name = 'stamped'"), "3");

  // The three mark bytes come before the SQL. The expected echo below starts directly with
  // "select".
  WriteFile(data_.File("bom.sql"), "\xEF\xBB\xBFselect name\r\nfrom t where id = 2\r\n");
  ProcessResult r = Run("bom.sql");
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(AfterInit(r, "bom.sql"),
            Lines({"> Loading SQL from File \"bom.sql\""}) +
                SqlEcho("select name\r\nfrom t where id = 2\r\n") +
                Lines({"> Found SQL Result: 1 rows",
                       "> Writing Result to: \"" + program_.File("qeltresult.txt") + "\"",
                       "> Ready.", ""}));
  // Only the NAME column was selected, so the result holds "two" and CRLF.
  EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "two\r\n");

  // Standard input as a pipe, and a pipe of the shell's <(...), longer than
  // a pipe holds at once.
  const std::string long_sql =
      "select id from t where id = 1" + std::string(100000, ' ') + "\nor id = 3";
  // program_.Run is called directly rather than through Run, because Run cannot set standard
  // input.
  ProcessOptions options;
  options.arguments = {database_, "SYSDBA", "masterkey", "/dev/stdin"};
  options.input = long_sql;
  r = program_.Run(options);
  EXPECT_EQ(r.exit_status, 0) << r.output.substr(0, 2000);
  // The 100000 spaces and the LF still belong to one statement, so both id 1 and id 3 come back.
  EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "1\r\n3\r\n");

  ProcessOptions shell;
  // bash receives the program as $0, the database as $1 and the SQL as $2. <(printf ...) turns $2
  // into a pipe named under /dev/fd, and that name is passed as the SQL source.
  shell.arguments = {"-c", "\"$0\" \"$1\" SYSDBA masterkey <(printf %s \"$2\")", program_.program(),
                     database_, "select name from t where id = 3"};
  r = RunProcess("/bin/bash", shell);
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_NE(r.output.find("> Loading SQL from File \"/dev/fd/"), std::string::npos) << r.output;
  // Row 3's name is the text 12:30.
  EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "12:30\r\n");
}

// SQL text is never a pattern of file names: only a file of exactly the
// argument's name is loaded.
TEST_F(StatementRunTest, OnlyAFileOfExactlyTheNameIsLoaded) {
  // These files have names that look like SQL texts, but none has exactly the name passed below.
  WriteFile(data_.File("select id from t"), "insert into t values (99, 'from a file')");
  WriteFile(data_.File("query.sql"), "insert into t values (98, 'from a file')");
  ProcessResult r = Run("select * from t");
  EXPECT_EQ(r.exit_status, 0) << r.output;
  // With no Loading line, the argument was used as SQL. It was not matched against "select id from
  // t" or query.sql.
  EXPECT_EQ(r.output.find("> Loading"), std::string::npos) << r.output;
  EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "1\tone\r\n2\ttwo\r\n3\t12:30\r\n");

  // As a file pattern this would match query.sql. As SQL it fails at the server, and neither
  // file's insert of id 98 or 99 runs.
  r = Run("que?y.*");
  EXPECT_EQ(r.exit_status, 1);
  std::string rest = AfterInit(r, "que?y.*");
  EXPECT_EQ(rest.rfind(SqlEcho("que?y.*\r\n") + "Exception EIBInterBaseError", 0), 0u) << rest;
  EXPECT_EQ(QueryValue(database_, "select count(*) from t where id > 90"), "0");

  // A file whose name holds "*" is loaded by that very name.
  WriteFile(data_.File("select * from t order by id"), "select name from t where id = 2");
  // A file of exactly this name now exists, so its select of id 2 runs instead of the text.
  r = Run("select * from t order by id");
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_NE(r.output.find("> Loading SQL from File \"select * from t order by id\""),
            std::string::npos);
  EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "two\r\n");
}

TEST_F(StatementRunTest, ASelectFromAFileIsOpened) {
  // The file starts with an empty line and a "--" comment before the select.
  WriteFile(data_.File("query.sql"), "\n-- every row\nselect * from t order by id\n");
  ProcessResult r = Run(data_.File("query.sql"));
  EXPECT_EQ(r.exit_status, 1);  // a "--" comment first: executed, so refused
  // Only blanks come before the select here, so it is recognized and opened.
  WriteFile(data_.File("query.sql"), "\n  select * from t order by id\n");
  r = Run(data_.File("query.sql"));
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "1\tone\r\n2\ttwo\r\n3\t12:30\r\n");
}

// Everyday statements and values through the real engine: those that were
// refused for nothing (names that repeat or are missing, a colon in a comment
// or a quoted text, a variable of an EXECUTE BLOCK, a NUMERIC beyond the
// ten-thousandths' range) write their rows, and those that ran before write
// the same bytes as before.
TEST_F(StatementRunTest, EverydayStatementsWriteTheirRows) {
  // The NUMERIC(18,s) values in rows 3 to 6 are the largest and smallest 64-bit integers at scales
  // 4, 3, 2 and 1; for example, 922337203685477.5807 for Q. Row 6 leaves Q and E NULL.
  Isql(database_,
       "CREATE TABLE M (K INTEGER, N NUMERIC(18,2), S NUMERIC(18,1), D NUMERIC(18,3),\n"
       "  Q NUMERIC(18,4), E NUMERIC(9,2));\n"
       "INSERT INTO M VALUES (1, 12.50, 1.5, 0.125, 0.0001, 12.50);\n"
       "INSERT INTO M VALUES (2, -0.05, -0.5, -1.000, -1, -0.05);\n"
       "INSERT INTO M VALUES (3, 922337203685477.59, 922337203685477.5, 922337203685477.580,\n"
       "  922337203685477.5807, 9999999.99);\n"
       "INSERT INTO M VALUES (4, 1000000000000000.00, 9223372036854775.8, 9223372036854775.807,\n"
       "  -922337203685477.5808, -9999999.99);\n"
       "INSERT INTO M VALUES (5, -92233720368547758.08, 922337203685477580.7,\n"
       "  -9223372036854775.808, 0, 0);\n"
       "INSERT INTO M VALUES (6, 92233720368547758.07, -922337203685477580.8, 0, NULL, NULL);\n"
       "COMMIT;");
  struct Case {
    std::string sql;
    std::string settings;  // qelt.ini's keys
    std::string result;
  };
  // The expected results drop trailing zeros: 12.50 becomes 12.5, -1.000 becomes -1, and
  // 1000000000000000.00 loses its fraction. NULL is written as an empty field, and in the header
  // an unnamed expression gets an empty name.
  const Case cases[] = {
      // Ran before: the same bytes.
      {"select id, name from t order by id", "", "1\tone\r\n2\ttwo\r\n3\t12:30\r\n"},
      {"select id from t where id = :ID or :ID is null order by id", "", "1\r\n2\r\n3\r\n"},
      {"select k, n, q, e from m where k < 3 order by k", "",
       "1\t12.5\t0.0001\t12.5\r\n2\t-0.05\t-1\t-0.05\r\n"},
      {"select id as \"Id\", name from t order by id", "Header=Yes\n",
       "Id\tNAME\r\n1\tone\r\n2\ttwo\r\n3\t12:30\r\n"},
      {"execute block (x integer = :x) returns (n integer) as begin n = coalesce(x, -1); "
       "suspend; end",
       "QueryBy=Server\n", "-1\r\n"},
      // Names that repeat or are missing.
      {"select count(*), count(distinct id) from t", "", "3\t3\r\n"},
      {"select sum(id), sum(id * 2) from t", "", "6\t12\r\n"},
      {"select cast(id as varchar(5)), cast(name as varchar(5)) from t where id = 1", "",
       "1\tone\r\n"},
      {"select a.id, b.id from t a join t b on b.id = a.id + 1 order by a.id", "",
       "1\t2\r\n2\t3\r\n"},
      {"select 1, 2 from rdb$database", "", "1\t2\r\n"},
      {"select id as \"A\", name as \"a\" from t where id = 1", "", "1\tone\r\n"},
      {"select -id from t where id = 2", "", "-2\r\n"},
      {"select count(*), count(distinct id), -min(id) from t", "Header=Yes\n",
       "COUNT\tCOUNT\t\r\n3\t3\t-1\r\n"},
      // Colons in comments and quoted texts.
      {"select id from t /* note: x */ where id = 1", "", "1\r\n"},
      {"select * from t /* :ID */ where id = 2", "", "2\ttwo\r\n"},
      {"select 1 as \"it's\", 'p: q' from rdb$database", "", "1\tp: q\r\n"},
      // The body of an EXECUTE BLOCK.
      {"execute block returns (a integer) as declare i integer = 2; begin "
       "for select id from t where id > :i into a do suspend; end",
       "QueryBy=Server\n", "3\r\n"},
      {"/* one */ EXECUTE BLOCK (lowest integer = :lowest) RETURNS (a integer) AS "
       "DECLARE i integer = 1; BEGIN FOR SELECT id FROM t WHERE id > :i AND :lowest IS NULL "
       "ORDER BY id INTO :a DO SUSPEND; END",
       "QueryBy=Server\n", "2\r\n3\r\n"},
      // NUMERIC(18,s) beyond the ten-thousandths' range.
      {"select n from m where k in (3, 4) order by k", "",
       "922337203685477.59\r\n1000000000000000\r\n"},
      {"select * from m where k > 2 order by k", "",
       "3\t922337203685477.59\t922337203685477.5\t922337203685477.58\t922337203685477.5807\t"
       "9999999.99\r\n"
       "4\t1000000000000000\t9223372036854775.8\t9223372036854775.807\t"
       "-922337203685477.5808\t-9999999.99\r\n"
       "5\t-92233720368547758.08\t922337203685477580.7\t-9223372036854775.808\t0\t0\r\n"
       "6\t92233720368547758.07\t-922337203685477580.8\t0\t\t\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // The ini file is rewritten for every case, so one case's settings never carry into the next.
    // An empty settings string leaves only the section header.
    WriteFile(program_.File("qelt.ini"), "[SELECT]\n" + c.settings);
    ProcessResult r = Run(c.sql);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), c.result);
  }

  // A variable of an EXECUTE BLOCK run as a command.
  WriteFile(program_.File("qelt.ini"), "[SELECT]\n");
  // Without a RETURNS clause the block is executed as a command, and its local variable :i must
  // not be taken for a parameter.
  ProcessResult r =
      Run("execute block as declare i integer = 12; begin insert into t values (:i, 'twelve'); "
          "end");
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(QueryValue(database_, "select name from t where id = 12"), "twelve");
  // A decimal separator of the locale's.
  ProcessOptions options;
  options.arguments = {database_, "SYSDBA", "masterkey", "select n from m where k = 3"};
  // A German locale makes the program write a comma as the decimal separator.
  options.environment = {{"LC_ALL", "de_DE.UTF-8"}};
  r = program_.Run(options);
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "922337203685477,59\r\n");
}

// A failure while the rows after the first are fetched ends the run as an
// error: no "> Ready.", no result file, nothing committed, exit status 1.
TEST_F(StatementRunTest, AFetchFailureIsNeverASuccess) {
  // ROWS_UNTIL yields 1, 2, and so on, and raises BOOM when N reaches LAST. So rows_until(5) gives
  // four rows before failing, and rows_until(1) fails before any row.
  Isql(database_,
       "SET TERM ^ ;\n"
       "CREATE EXCEPTION BOOM 'boom'^\n"
       "CREATE PROCEDURE ROWS_UNTIL (LAST INTEGER) RETURNS (N INTEGER) AS BEGIN\n"
       "  N = 0;\n"
       "  WHILE (1 = 1) DO BEGIN\n"
       "    N = N + 1;\n"
       "    IF (N = LAST) THEN EXCEPTION BOOM;\n"
       "    SUSPEND;\n"
       "  END\n"
       "END^\n"
       "SET TERM ; ^\n"
       "COMMIT;");
  // A known content lets each case check that the result file was left as it was.
  WriteFile(program_.File("qeltresult.txt"), "earlier");
  for (const std::string sql : {"select * from rows_until(5)", "select * from rows_until(1)"}) {
    SCOPED_TRACE(sql);
    ProcessResult r = Run(sql);
    EXPECT_EQ(r.exit_status, 1);
    std::string rest = AfterInit(r, sql);
    EXPECT_EQ(rest.rfind(SqlEcho(sql + "\r\n") + "Exception EIBInterBaseError", 0), 0u) << rest;
    // The exception's own text must reach the report.
    EXPECT_NE(rest.find("boom"), std::string::npos);
    EXPECT_EQ(rest.find("> Found"), std::string::npos);
    EXPECT_EQ(rest.find("> Ready."), std::string::npos);
    EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), "earlier");
  }
}

// Asked to, the server's statement kind decides instead of the first word:
// what returns rows is opened, however it begins, and everything else
// executed and committed.
TEST_F(StatementRunTest, QueryByServerRunsWhatTheServerReports) {
  // Every case here runs with QueryBy=Server.
  WriteFile(program_.File("qelt.ini"), "[SELECT]\nQueryBy=Server\n");
  struct Case {
    std::string sql;
    std::string result;  // "earlier": no result file written
  };
  // The server reports a WITH clause, leading comments, an EXECUTE BLOCK with SUSPEND and FOR
  // UPDATE as returning rows, so all of them are opened. The zero-row select is opened but writes
  // nothing, and the two commands are executed.
  const Case cases[] = {
      {"select id from t order by id", "1\r\n2\r\n3\r\n"},
      {"with big as (select id from t where id > 1) select id from big order by id", "2\r\n3\r\n"},
      {"/* the first */ select name from t where id = 1", "one\r\n"},
      {"-- the second\nselect name from t where id = 2", "two\r\n"},
      {"execute block returns (n integer) as begin n = 4; suspend; n = 5; suspend; end",
       "4\r\n5\r\n"},
      {"select id from t where id = 3 for update", "3\r\n"},
      {"select id from t where id = 0", "earlier"},
      {"insert into t values (10, 'ten')", "earlier"},
      {"execute block as begin insert into t values (11, 'eleven'); end", "earlier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    // The file is reset before each case, so a result that was not written reads as "earlier".
    WriteFile(program_.File("qeltresult.txt"), "earlier");
    ProcessResult r = Run(c.sql);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(ReadFile(program_.File("qeltresult.txt")), c.result);
  }
  // Both commands were committed.
  EXPECT_EQ(QueryValue(database_, "select count(*) from t where id in (10, 11)"), "2");
}

}  // namespace
