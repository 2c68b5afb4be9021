// The lossless form read back by another program: a Firebird table of the
// awkward values exported with Escape=Yes, Null=\N and fixed number and date
// forms, loaded with PostgreSQL's COPY in its text format, and compared with
// what went into Firebird, value by value.
//
// The test starts a PostgreSQL cluster of its own: made in a temporary
// directory, run as an unprivileged user when the test runs as root,
// reached only through a socket in that directory, and stopped by its
// process id when the test ends (or killed with the test process).
#include <fcntl.h>
#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "firebird.h"
#include "qelt.h"

namespace {

// The directory of the newest PostgreSQL server programs Debian installed,
// or empty.
std::string PostgresBinDir() {
  glob_t found;
  std::string dir;
  if (glob("/usr/lib/postgresql/*/bin/postgres", 0, nullptr, &found) == 0) {
    std::string newest = found.gl_pathv[found.gl_pathc - 1];
    dir = newest.substr(0, newest.rfind('/'));
  }
  globfree(&found);
  return dir;
}

class PostgresCluster {
 public:
  explicit PostgresCluster(const std::string& bin_dir) : bin_(bin_dir) {}

  ~PostgresCluster() { Stop(); }

  // Makes the cluster and starts its server; false, with the logs in
  // *failure, when either step fails.
  bool Start(std::string* failure) {
    const std::string data = dir_.File("data");
    pid_t initdb = Spawn({bin_ + "/initdb", "-D", data, "-U", "postgres", "--auth=trust", "-E",
                          "SQL_ASCII", "--locale=C", "--no-sync"},
                         dir_.File("initdb.log"));
    int status = 0;
    waitpid(initdb, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      *failure = "initdb failed:\n" + ReadFile(dir_.File("initdb.log"));
      return false;
    }
    server_ = Spawn({bin_ + "/postgres", "-D", data, "-p", kPort, "-k", dir_.path(), "-c",
                     "listen_addresses=", "-c", "fsync=off"},
                    dir_.File("server.log"));
    for (int attempt = 0; attempt < 300; ++attempt) {
      if (Psql("SELECT 1").exit_status == 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    *failure = "the server did not start:\n" + ReadFile(dir_.File("server.log"));
    return false;
  }

  ProcessResult Psql(const std::string& command, std::optional<std::string> input = {}) const {
    ProcessOptions options;
    options.arguments = {"-X", "-q",  "-A", "-t",       "-v", "ON_ERROR_STOP=1", "-h", dir_.path(),
                         "-p", kPort, "-U", "postgres", "-d", "postgres",        "-c", command};
    options.environment = {{"PGCLIENTENCODING", "SQL_ASCII"}};
    options.input = std::move(input);
    return RunProcess(bin_ + "/psql", options);
  }

 private:
  // The socket lives in the cluster's own directory, so no other server's
  // port is in the way.
  static constexpr const char* kPort = "54329";

  // Starts `argv` with its output in `log`, as the unprivileged user when
  // this process is root (PostgreSQL refuses to run as root). It ends with
  // this process, should that end before Stop().
  pid_t Spawn(const std::vector<std::string>& argv, const std::string& log) const {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    char locale[] = "LC_ALL=C";
    char* environment[] = {locale, nullptr};
    const passwd* user = geteuid() == 0 ? getpwnam("nobody") : nullptr;
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid;
    int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, 1);
    dup2(fd, 2);
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, 0);
    if (user != nullptr &&
        (setgroups(0, nullptr) != 0 || setgid(user->pw_gid) != 0 || setuid(user->pw_uid) != 0)) {
      _exit(126);
    }
    // After the change of user, which clears it.
    prctl(PR_SET_PDEATHSIG, SIGQUIT);
    if (getppid() != parent) _exit(125);
    execve(args[0], args.data(), environment);
    _exit(127);
  }

  void Stop() {
    if (server_ <= 0) return;
    kill(server_, SIGINT);  // fast shutdown
    int status;
    for (int attempt = 0; attempt < 200; ++attempt) {
      if (waitpid(server_, &status, WNOHANG) == server_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(server_, SIGKILL);
    waitpid(server_, &status, 0);
  }

  std::string bin_;
  TempDir dir_;
  pid_t server_ = 0;
};

// A value of a row: its bytes, or NULL.
using Value = std::optional<std::string>;

// Text columns hold bytes; the others SQL literals that both engines read alike.
struct Row {
  int k;
  Value v, c, bl, bb;
  const char *s, *i, *b, *n, *n4, *f, *d, *dt, *tm, *ts;
};

std::string PostgresText(const Value& value) {
  if (!value) return "NULL";
  return "convert_from('\\x" + Hex(*value) + "'::bytea, 'SQL_ASCII')";
}

std::string Values(const Row& row, std::string (*text)(const Value&)) {
  std::string values = std::to_string(row.k);
  for (const Value* v : {&row.v, &row.c, &row.bl, &row.bb}) values += ", " + text(*v);
  for (const char* literal :
       {row.s, row.i, row.b, row.n, row.n4, row.f, row.d, row.dt, row.tm, row.ts}) {
    values += std::string(", ") + literal;
  }
  return "(" + values + ")";
}

const char* const kValueColumns[] = {"v", "c",  "bl", "bb", "s",  "i",  "b",
                                     "n", "n4", "f",  "d",  "dt", "tm", "ts"};

std::vector<Row> RoundTripRows() {
  std::string every_byte;
  for (int byte = 1; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  std::string long_text;
  for (int i = 0; long_text.size() < 20000; ++i) {
    long_text += "segment " + std::to_string(i) + (i % 50 == 0 ? "\t\\\r\n" : " ");
  }
  return {
      {1, "tab\there", std::string("a\tb   "), "line 1\r\nline 2\n", every_byte, "-32768",
       "-2147483648", "-9223372036854775808", "-9999999.99", "-99999999999999.9999", "0.1", "2.5",
       "DATE '0001-01-01'", "TIME '00:00:00'", "TIMESTAMP '2003-07-15 00:00:00'"},
      {2, "back\\slash \\N \\. \\", "\\N    ", "\\.\r\n\\N", "\\", "32767", "2147483647",
       "9223372036854775807", "9999999.99", "99999999999999.9999", "-3.4E38", "1E300",
       "DATE '9999-12-31'", "TIME '23:59:59'", "TIMESTAMP '9999-12-31 23:59:59'"},
      {3, "", "      ", "", "", "0", "0", "0", "0", "-0.0001", "0", "-1E-5", "DATE '2003-07-15'",
       "TIME '13:05:09'", "TIMESTAMP '1858-11-17 00:00:01'"},
      {4, std::nullopt, std::nullopt, std::nullopt, std::nullopt, "NULL", "NULL", "NULL", "NULL",
       "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"},
      {5, "cr\ronly lf\nonly \xe4\xf6\xfc", std::nullopt, long_text, std::nullopt, "-1", "42",
       "1234567890123", "12.50", "0.0001", "2.5", "123456789.123456", "DATE '1999-12-31'",
       "TIME '12:00:00'", "TIMESTAMP '2003-07-15 13:05:09'"},
      {6, "\\N", std::nullopt, "\\N", std::nullopt, "NULL", "NULL", "NULL", "NULL", "NULL", "NULL",
       "NULL", "NULL", "NULL", "NULL"},
  };
}

const char kFirebirdTable[] =
    "CREATE TABLE RT (K INTEGER NOT NULL, V VARCHAR(50), C CHAR(6), BL BLOB SUB_TYPE TEXT,"
    " BB BLOB SUB_TYPE BINARY, S SMALLINT, I INTEGER, B BIGINT, N NUMERIC(9,2),"
    " N4 NUMERIC(18,4), F FLOAT, D DOUBLE PRECISION, DT DATE, TM TIME, TS TIMESTAMP);\n";

const char kPostgresColumns[] =
    "(k integer, v text, c text, bl text, bb text, s smallint, i integer, b bigint,"
    " n numeric(9,2), n4 numeric(18,4), f real, d double precision, dt date, tm time,"
    " ts timestamp)";

const char kLosslessSettings[] =
    "Header=No\r\nNull=\\N\r\nEscape=Yes\r\nDecimalSeparator=.\r\nShortDate=yyyy-mm-dd\r\n"
    "LongTime=hh:nn:ss\r\n";

class PostgresRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (PostgresBinDir().empty()) {
      GTEST_SKIP() << "PostgreSQL's server programs are not installed "
                      "(scripts/install-deps.sh installs them)";
    }
  }

  ProcessResult Export(const std::string& sql,
                       const std::string& settings = kLosslessSettings) const {
    WriteFile(program_.File("qelt.ini"), "[SELECT]\r\nOutFile=" + result_ + "\r\n" + settings);
    ProcessOptions options;
    options.arguments = {database_, "SYSDBA", "masterkey", sql};
    // A locale whose forms differ from the fixed ones.
    options.environment = {{"LC_ALL", "de_DE.UTF-8"}};
    return program_.Run(options);
  }

  TempDir data_;
  ProgramDir program_;
  std::string database_ = data_.File("round_trip.fdb");
  std::string result_ = data_.File("rt.txt");
};

TEST_F(PostgresRoundTripTest, CopyLoadsEveryValueUnchanged) {
  const std::vector<Row> rows = RoundTripRows();
  std::string firebird_script = kFirebirdTable;
  std::string expected_rows;
  for (const Row& row : rows) {
    firebird_script += "INSERT INTO RT VALUES " + Values(row, FirebirdText) + ";\n";
    expected_rows += std::string(expected_rows.empty() ? "" : ", ") + Values(row, PostgresText);
  }
  CreateDatabase(database_, firebird_script);

  ProcessResult exported =
      Export("select k, v, c, bl, bb, s, i, b, n, n4, f, d, dt, tm, ts from rt order by k");
  ASSERT_EQ(exported.exit_status, 0) << exported.output;

  PostgresCluster cluster(PostgresBinDir());
  std::string failure;
  ASSERT_TRUE(cluster.Start(&failure)) << failure;
  ProcessResult made = cluster.Psql(std::string("CREATE TABLE loaded ") + kPostgresColumns +
                                    "; CREATE TABLE expected " + kPostgresColumns +
                                    "; INSERT INTO expected VALUES " + expected_rows + ";");
  ASSERT_EQ(made.exit_status, 0) << made.error_output;
  ProcessResult copied = cluster.Psql("COPY loaded FROM STDIN", ReadFile(result_));
  ASSERT_EQ(copied.exit_status, 0) << copied.error_output;

  std::string differences =
      "SELECT 'missing or extra row ' || coalesce(e.k, l.k) FROM expected e"
      " FULL JOIN loaded l ON e.k = l.k WHERE e.k IS NULL OR l.k IS NULL";
  for (const char* column : kValueColumns) {
    differences += std::string(" UNION ALL SELECT e.k || ' ") + column + ": ' || coalesce(e." +
                   column + "::text, 'NULL') || ' loaded as ' || coalesce(l." + column +
                   "::text, 'NULL') FROM expected e JOIN loaded l ON e.k = l.k WHERE e." + column +
                   " IS DISTINCT FROM l." + column;
  }
  ProcessResult compared = cluster.Psql(differences);
  ASSERT_EQ(compared.exit_status, 0) << compared.error_output;
  EXPECT_EQ(compared.output, "");
  EXPECT_EQ(cluster.Psql("SELECT count(*) FROM loaded").output, std::to_string(rows.size()) + "\n");
}

// What the lossless form leaves out, carried by further keys: every FLOAT
// and DOUBLE PRECISION value as the shortest text that reads back the same,
// exact numerics with more than 4 decimals from their stored integer, and
// binary blobs as bytea hex; in the text form and in CSV. A value of each
// row (and its negative zero) must load bit for bit.
struct ExactRow {
  int k;
  // Firebird's expression, PostgreSQL's literal.
  const char *firebird_d, *postgres_d, *firebird_f, *postgres_f;
  const char *n18, *n6;
  Value bb, v;
};

std::vector<ExactRow> ExactRows() {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  // The extremes through POWER: Firebird's parser refuses them as literals.
  return {
      {1, "POWER(2e0, 1023) * (2 - POWER(2e0, -52))", "'1.7976931348623157e308'",
       "POWER(2e0, 128) * (1 - POWER(2e0, -24))", "'3.4028235e38'", "0.999999999999999999",
       "123456789012.123456", every_byte, std::string("a,b")},
      {2, "POWER(2e0, -1022)", "'2.2250738585072014e-308'", "POWER(2e0, -126)", "'1.17549435e-38'",
       "-0.999999999999999999", "-999999999999.999999", std::string("\\N"),
       std::string("say \"hi\"")},
      {3, "POWER(2e0, -1074)", "'4.9406564584124654e-324'", "POWER(2e0, -149)", "'1.4e-45'",
       "0.000000000000000001", "0.000001", std::string(), std::string()},
      {4, "CAST('-0' AS DOUBLE PRECISION)", "'-0'", "CAST('-0' AS FLOAT)", "'-0'", "0", "0",
       std::nullopt, std::nullopt},
      {5, "0.1e0", "'0.1'", "0.1e0", "'0.1'", "0.1", "0.1", std::string("\\"),
       std::string("line\r\nbreak\\N")},
      {6, "-POWER(2e0, 1023) * (2 - POWER(2e0, -52))", "'-1.7976931348623157e308'", "3.14159e0",
       "'3.14159'", "-0.5", "-0.000001", std::string("\\x41"), std::string("\\N")},
      {7, "1e0 / 3", "'0.3333333333333333'", "1e0 / 3", "'0.33333334'", "NULL", "NULL",
       std::nullopt, std::string("\"")},
      {8, "-POWER(2e0, -1074)", "'-4.9406564584124654e-324'", "123456792e0", "'123456792'",
       "0.123456789012345678", "999999999999.999999", std::string("\\.\r\n"), std::string(" ")},
  };
}

const char kExactFirebirdTable[] =
    "CREATE TABLE EX (K INTEGER NOT NULL, D DOUBLE PRECISION, F FLOAT, N18 NUMERIC(18,18),"
    " N6 NUMERIC(18,6), BB BLOB SUB_TYPE BINARY, V VARCHAR(30));\n";

const char kExactPostgresColumns[] =
    "(k integer, d float8, f float4, n18 numeric(18,18), n6 numeric(18,6), bb bytea, v text)";

TEST_F(PostgresRoundTripTest, ExactNumbersAndHexBlobsLoadBitForBit) {
  std::string firebird_script = kExactFirebirdTable;
  std::string expected_rows;
  for (const ExactRow& row : ExactRows()) {
    firebird_script += "INSERT INTO EX VALUES (" + std::to_string(row.k) + ", " + row.firebird_d +
                       ", " + row.firebird_f + ", " + row.n18 + ", " + row.n6 + ", " +
                       FirebirdText(row.bb) + ", " + FirebirdText(row.v) + ");\n";
    expected_rows += std::string(expected_rows.empty() ? "" : ", ") + "(" + std::to_string(row.k) +
                     ", " + row.postgres_d + "::float8, " + row.postgres_f + "::float4, " +
                     row.n18 + ", " + row.n6 + ", " +
                     (row.bb ? "'\\x" + Hex(*row.bb) + "'::bytea" : "NULL") + ", " +
                     PostgresText(row.v) + ")";
  }
  CreateDatabase(database_, firebird_script);

  PostgresCluster cluster(PostgresBinDir());
  std::string failure;
  ASSERT_TRUE(cluster.Start(&failure)) << failure;
  ProcessResult made = cluster.Psql(std::string("CREATE TABLE expected ") + kExactPostgresColumns +
                                    "; INSERT INTO expected VALUES " + expected_rows + ";");
  ASSERT_EQ(made.exit_status, 0) << made.error_output;

  struct Form {
    const char* name;
    std::string settings;
    std::string copy;
  };
  const Form forms[] = {
      {"text", std::string(kLosslessSettings) + "Numbers=Exact\r\nBinaryBlobs=Hex\r\n",
       "COPY loaded FROM STDIN"},
      {"CSV",
       "Format=CSV\r\nHeader=Yes\r\nNumbers=Exact\r\nBinaryBlobs=Hex\r\n"
       "DecimalSeparator=.\r\n",
       "COPY loaded FROM STDIN (FORMAT csv, HEADER true)"},
      {"CSV, every value quoted",
       "Format=CSV\r\nQuote=All\r\nNumbers=Exact\r\nBinaryBlobs=Hex\r\nDecimalSeparator=.\r\n"
       "LineEnding=LF\r\n",
       "COPY loaded FROM STDIN (FORMAT csv)"},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    ProcessResult exported =
        Export("select k, d, f, n18, n6, bb, v from ex order by k", form.settings);
    ASSERT_EQ(exported.exit_status, 0) << exported.output;
    ProcessResult emptied = cluster.Psql(
        std::string("DROP TABLE IF EXISTS loaded; CREATE TABLE loaded ") + kExactPostgresColumns);
    ASSERT_EQ(emptied.exit_status, 0) << emptied.error_output;
    ProcessResult copied = cluster.Psql(form.copy, ReadFile(result_));
    ASSERT_EQ(copied.exit_status, 0) << copied.error_output << ReadFile(result_);

    // The floats compared by their bytes, so that -0 is not taken for 0.
    std::string differences =
        "SELECT 'missing or extra row ' || coalesce(e.k, l.k) FROM expected e"
        " FULL JOIN loaded l ON e.k = l.k WHERE e.k IS NULL OR l.k IS NULL";
    for (const std::string column :
         {"float8send(%.d)", "float4send(%.f)", "%.n18", "%.n6", "%.bb", "%.v"}) {
      auto of = [&](const char* table) {
        std::string text = column;
        text.replace(text.find('%'), 1, table);
        return text;
      };
      differences += " UNION ALL SELECT e.k || ' " + column + ": ' || coalesce(" + of("e") +
                     "::text, 'NULL') || ' loaded as ' || coalesce(" + of("l") +
                     "::text, 'NULL') FROM expected e JOIN loaded l ON e.k = l.k WHERE " + of("e") +
                     " IS DISTINCT FROM " + of("l");
    }
    ProcessResult compared = cluster.Psql(differences);
    ASSERT_EQ(compared.exit_status, 0) << compared.error_output;
    EXPECT_EQ(compared.output, "");
    EXPECT_EQ(cluster.Psql("SELECT count(*) FROM loaded").output,
              std::to_string(ExactRows().size()) + "\n");
  }
}

// A byte 0 can't go into a PostgreSQL text value: a blob's is written as \0,
// which COPY refuses there, and a CHAR or VARCHAR value ends at its first
// byte 0 in every form of the result file.
TEST_F(PostgresRoundTripTest, AByteZeroIsWrittenButCantBeLoadedAsText) {
  CreateDatabase(database_, std::string(kFirebirdTable) +
                                "INSERT INTO RT (K, V, BL) VALUES (100, 'a' || ASCII_CHAR(0) ||"
                                " 'b', 'x' || ASCII_CHAR(0) || 'y');\n");
  ProcessResult exported = Export("select k, v, bl from rt");
  ASSERT_EQ(exported.exit_status, 0) << exported.output;
  EXPECT_EQ(ReadFile(result_), "100\ta\tx\\0y\r\n");

  PostgresCluster cluster(PostgresBinDir());
  std::string failure;
  ASSERT_TRUE(cluster.Start(&failure)) << failure;
  ASSERT_EQ(cluster.Psql("CREATE TABLE loaded (k integer, v text, bl text)").exit_status, 0);
  ProcessResult copied = cluster.Psql("COPY loaded FROM STDIN", ReadFile(result_));
  EXPECT_NE(copied.exit_status, 0);
  EXPECT_NE(copied.error_output.find("0x00"), std::string::npos) << copied.error_output;
}

}  // namespace
