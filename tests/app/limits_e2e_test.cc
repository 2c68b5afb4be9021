// Inputs at and beyond the sizes a run meets in practice: handled without a
// crash, with the full result or a clear error.
#include <unistd.h>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "fake_run.h"
#include "firebird.h"

namespace {

// Every byte as a \xNN escape of the fake's script.
std::string Escaped(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); ++i) text += "\\x" + Hex(bytes.substr(i, 1));
  return text;
}

std::string ResultOf(const FakeRun& fake) {
  return ReadFile(fake.program().File("qeltresult.txt"));
}

// An argument over 4096 bytes is refused before any client call: what is left
// of a cut statement or path may still run and mean something else.
TEST(LimitsTest, ArgumentsOver4096BytesAreRefused) {
  const std::string long_sql = "insert into t values (12345) /*" + std::string(5000, 'x') + "*/";
  const std::string sql_4096 = "insert into t values (1)" + std::string(4096 - 24, ' ');
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int position;  // the refused argument, 0 when none is
  } cases[] = {
      {"4096 bytes are taken", {"db.fdb", "SYSDBA", "masterkey", sql_4096}, 0},
      {"SQL text", {"db.fdb", "SYSDBA", "masterkey", long_sql}, 4},
      {"database path", {std::string(4097, 'd'), "SYSDBA", "masterkey", "x"}, 1},
      {"user name", {"db.fdb", std::string(4097, 'u'), "masterkey", "x"}, 2},
      {"password", {"db.fdb", "SYSDBA", std::string(4097, 'p'), "x"}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRun fake("statement\n  kind 2\n");
    ProcessResult r = fake.Run(c.arguments);
    if (c.position == 0) {
      EXPECT_EQ(r.exit_status, 0);
      EXPECT_NE(r.output.find("* SQL-Command: \"" + sql_4096 + "\"\r\n"), std::string::npos);
      EXPECT_EQ(fake.LinesOf("isc_dsql_execute").size(), 1u);
      continue;
    }
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(Masked(r.output),
              Banner() + Report("EArgumentError", "Argument " + std::to_string(c.position) +
                                                      " ist länger als 4096 Bytes"));
    EXPECT_TRUE(fake.CallNames().empty());
  }
}

TEST(LimitsTest, AHundredMegabyteSqlFile) {
  FakeRun fake("statement\n  kind 2\n");
  const std::string file = fake.program().File("big.sql");
  std::string content = "insert into t values (1)\n";
  const std::string line = "-- " + std::string(1021, 'y') + "\n";
  while (content.size() < (100u << 20)) content += line;
  WriteFile(file, content);
  ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", file});
  EXPECT_EQ(r.exit_status, 0);
  EXPECT_GT(r.output.size(), 100u << 20);
  EXPECT_EQ(r.output.substr(r.output.size() - 12), "> Ready.\r\n\r\n");
  std::vector<std::string> prepare = fake.LinesOf("isc_dsql_prepare");
  ASSERT_EQ(prepare.size(), 1u);
  EXPECT_GT(prepare[0].size(), 100u << 20);
}

TEST(LimitsTest, AThousandColumns) {
  std::string script = "statement\n";
  std::string row = "  row";
  std::string expected;
  for (int i = 0; i < 1000; ++i) {
    script += "  column C" + std::to_string(i) + " SQL_LONG\n";
    row += " " + std::to_string(i);
    expected += (i ? "\t" : "") + std::to_string(i);
  }
  FakeRun fake(script + row + "\n" + row + "\n");
  ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", "select * from t"});
  EXPECT_EQ(r.exit_status, 0) << r.output.substr(0, 2000);
  EXPECT_EQ(ResultOf(fake), expected + "\r\n" + expected + "\r\n");
}

TEST(LimitsTest, EveryByteValuePassesThrough) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string id = "0100000002000000";
  FakeRun fake(
      "statement\n  column T SQL_VARYING len=300\n  column C SQL_TEXT len=255\n"
      "  column B SQL_BLOB\n  row x:" +
      Hex(all.substr(1)) + " x:" + Hex(all.substr(1)) + " " + id + "\nblob " + id + " \"" +
      Escaped(all) + "\"\n");
  ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", "select * from t"});
  ASSERT_EQ(r.exit_status, 0) << r.output;
  std::string no_zero = all.substr(1);
  EXPECT_TRUE(ResultOf(fake) == no_zero + "\t" + no_zero + "\t" + all + "\r\n");
}

TEST(LimitsTest, AFiftyMegabyteBlob) {
  const std::string id = "0100000002000000";
  std::string script =
      "statement\n  column B SQL_BLOB sub=1\n  row " + id + "\nblob " + id + "\n  segment 32768\n";
  const std::string piece(32768, 'z');
  for (int i = 0; i < 1600; ++i) script += "  content \"" + piece + "\"\n";
  FakeRun fake(script);
  ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", "select * from t"});
  ASSERT_EQ(r.exit_status, 0) << r.output;
  std::string result = ResultOf(fake);
  EXPECT_EQ(result.size(), 1600u * 32768u + 2u);
  EXPECT_EQ(fake.LinesOf("isc_get_segment").size(), 3200u);
}

// Memory that runs out is an error like any other: the report, exit status
// 1, nothing committed and no result file. An SQL file is read whole; this
// one holds 4 GiB, which take no room on the disk.
TEST(LimitsTest, ExhaustedMemoryIsReported) {
  FakeRun fake("statement\n  kind 2\n");
  const std::string file = fake.program().File("huge.sql");
  WriteFile(file, "insert into t values (1)\n");
  ASSERT_EQ(truncate(file.c_str(), off_t{4} << 30), 0);
  ProcessOptions options;
  options.arguments = {"db.fdb", "SYSDBA", "masterkey", file};
  options.memory_limit = size_t{512} << 20;
  ProcessResult r = fake.Run(options);
  EXPECT_EQ(r.exit_status, 1);
  std::string tail = Lines({"> Loading SQL from File \"" + file + "\""}) +
                     Report("EOutOfMemory", "Zu wenig Arbeitsspeicher");
  std::string out = Masked(r.output);
  EXPECT_EQ(out.substr(out.size() - std::min(out.size(), tail.size())), tail) << out;
  EXPECT_FALSE(fake.EndsAnythingAfter(0));
  EXPECT_EQ(ResultOf(fake), "<missing>");
}

// True when the file at `path` holds exactly the bytes `expected` gives, one
// piece after the other; read piece by piece, as the file is larger than the
// test wants to hold.
bool FileHolds(const std::string& path, const std::function<bool(std::string*)>& expected) {
  std::ifstream in(path, std::ios::binary);
  std::string piece;
  std::string actual;
  while (expected(&piece)) {
    actual.resize(piece.size());
    if (!in.read(&actual[0], static_cast<std::streamsize>(actual.size())) || actual != piece) {
      return false;
    }
  }
  return in.get() == std::char_traits<char>::eof();
}

// The rows stream to the file while they are fetched: a result five times
// larger than the memory the run may write goes out whole.
TEST(LimitsTest, ALargeResultInLittleMemory) {
  const int rows = 20000;
  const size_t width = 32000;
  TempDir data;
  const std::string database = data.File("big.fdb");
  // 20000 rows of 32000 bytes each: small on disk, 640 MB when fetched.
  CreateDatabase(database,
                 "CREATE TABLE T (ID INTEGER PRIMARY KEY, C CHAR(32000));\n"
                 "SET TERM ^ ;\n"
                 "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN\n"
                 "  WHILE (I <= " +
                     std::to_string(rows) +
                     ") DO BEGIN\n"
                     "    INSERT INTO T VALUES (:I, 'x' || :I); I = I + 1;\n"
                     "  END\n"
                     "END^\n"
                     "SET TERM ; ^\n");
  ProgramDir program;
  WriteFile(program.File("qeltresult.txt"), "earlier");
  ProcessOptions options;
  options.arguments = {database, "SYSDBA", "masterkey", "select * from t order by id"};
  options.data_limit = size_t{128} << 20;
  ProcessResult r = program.Run(options);
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_NE(r.output.find("> Found SQL Result: 20000 rows"), std::string::npos);
  int row = 0;
  EXPECT_TRUE(FileHolds(program.File("qeltresult.txt"), [&](std::string* line) {
    if (row++ == rows) return false;
    std::string value = "x" + std::to_string(row);
    *line = std::to_string(row) + "\t" + value + std::string(width - value.size(), ' ') + "\r\n";
    return true;
  }));
}

// Blob content goes to the file as it is read, never held whole: 256 rows
// of a 1 MiB blob are written in a run that may write 32 MiB.
TEST(LimitsTest, ALargeBlobResultInLittleMemory) {
  const std::string id = "0100000002000000";
  std::string script = "statement\n  column ID SQL_LONG\n  column B SQL_BLOB sub=1\n";
  for (int row = 1; row <= 256; ++row) script += "  row " + std::to_string(row) + " " + id + "\n";
  script += "blob " + id + "\n  segment 16384\n";
  std::string content;
  for (int piece = 0; piece < 64; ++piece) {
    std::string segment(16384, static_cast<char>('a' + piece % 26));
    script += "  content \"" + segment + "\"\n";
    content += segment;
  }
  FakeRun fake(script);
  ProcessOptions options;
  options.arguments = {"db.fdb", "SYSDBA", "masterkey", "select * from t"};
  options.data_limit = size_t{32} << 20;
  ProcessResult r = fake.Run(options);
  ASSERT_EQ(r.exit_status, 0) << r.output;
  int row = 0;
  EXPECT_TRUE(FileHolds(fake.program().File("qeltresult.txt"), [&](std::string* line) {
    if (row++ == 256) return false;
    *line = std::to_string(row) + "\t" + content + "\r\n";
    return true;
  }));
}

// A result with a blob column is fetched whole before its lines are formed
// (each blob is read as its line is formed); the rows beyond a few MiB wait
// in a temporary file. 400,000 rows of 400 bytes, 160 MB when fetched, go out
// in the address space that the same rows without the blob need.
TEST(LimitsTest, ABlobResultInTheMemoryOfTheSameRowsWithoutIt) {
  const int rows = 400000;
  TempDir data;
  const std::string database = data.File("rows.fdb");
  CreateDatabase(database,
                 "SET TERM ^ ;\n"
                 "CREATE PROCEDURE ROWS_OF (N INTEGER)\n"
                 "  RETURNS (ID INTEGER, V VARCHAR(400), B BLOB) AS BEGIN\n"
                 "  ID = 1;\n"
                 "  WHILE (ID <= N) DO BEGIN\n"
                 "    V = RPAD('v' || ID, 390, 'x'); SUSPEND; ID = ID + 1;\n"
                 "  END\n"
                 "END^\n"
                 "SET TERM ; ^\n");
  ProgramDir program;
  for (const bool blob : {false, true}) {
    SCOPED_TRACE(blob ? "with the blob" : "without it");
    ProcessOptions options;
    options.arguments = {database, "SYSDBA", "masterkey",
                         std::string("select id, v") + (blob ? ", b" : "") + " from rows_of(" +
                             std::to_string(rows) + ")"};
    // Without the blob the run needs about 120 MiB of address space, and
    // 290 MiB when every row is held in memory.
    options.memory_limit = size_t{200} << 20;
    // One malloc arena: glibc reserves 64 MiB of address space for each
    // further thread's arena while the limit leaves room, which makes what
    // fails a matter of timing.
    options.environment = {{"MALLOC_ARENA_MAX", "1"}};
    ProcessResult r = program.Run(options);
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_NE(r.output.find("> Found SQL Result: 400000 rows"), std::string::npos);
    int row = 0;
    EXPECT_TRUE(FileHolds(program.File("qeltresult.txt"), [&](std::string* line) {
      if (row++ == rows) return false;
      std::string value = "v" + std::to_string(row);
      *line = std::to_string(row) + "\t" + value + std::string(390 - value.size(), 'x') +
              (blob ? "\t" : "") + "\r\n";
      return true;
    }));
  }
}

// A result that does not fit on its file system, plain or compressed: the
// write fails, fetching stops soon after (not at the last row), the new file
// is removed and the earlier result stays whole; nothing is committed. The
// rows are random letters, which no compression makes small.
TEST(LimitsTest, AFullFileSystemKeepsTheEarlierResult) {
  if (!FakeRun::MountNamespaces()) GTEST_SKIP() << "no namespaces";
  constexpr size_t kRows = 20000;
  std::string script = "statement\n  column V SQL_VARYING len=200\n";
  uint32_t state = 1;
  for (size_t i = 0; i < kRows; ++i) {
    std::string value(200, ' ');
    for (char& c : value) {
      state = state * 1103515245 + 12345;
      c = static_cast<char>('A' + (state >> 16) % 58);
      if (c == '\\' || c == '"') c = 'x';
    }
    script += "  row \"" + value + "\"\n";
  }
  for (const std::string compress : {"", "Compress=gzip\n", "Compress=zstd\n"}) {
    SCOPED_TRACE(compress.empty() ? "plain" : compress);
    FakeRun fake(script);
    const std::string dir = fake.program().File("small");
    WriteFile(fake.program().File("qelt.ini"),
              "[SELECT]\nOutFile=" + dir + "/out.txt\n" + compress);
    // A 64 KiB file system, private to this run, holding an earlier result.
    ProcessResult r =
        fake.RunInMountNamespace("mkdir -p '" + dir + "' && mount -t tmpfs -o size=64k tmpfs '" +
                                     dir + "' && printf earlier > '" + dir + "/out.txt'",
                                 "", "cat '" + dir + "/out.txt'; echo; ls '" + dir + "'",
                                 {"db.fdb", "SYSDBA", "masterkey", "select * from t"});
    std::string tail = Report("EWriteError", "Stream-Write-Fehler. Zu wenig Speicherplatz") +
                       "status=1\nearlier\nout.txt\n";
    std::string out = Masked(r.output);
    EXPECT_EQ(out.substr(out.size() - std::min(out.size(), tail.size())), tail) << out;
    EXPECT_LT(fake.LinesOf("isc_dsql_fetch").size(), kRows / 2);
    EXPECT_FALSE(fake.EndsAnythingAfter(0));
  }
}

// The rows of a blob result waiting in a temporary directory that is full:
// the run ends with the cause, nothing is committed, the earlier result
// stays, and no file is left behind.
TEST(LimitsTest, AFullTemporaryDirectoryEndsTheRun) {
  if (!FakeRun::MountNamespaces()) GTEST_SKIP() << "no namespaces";
  // 6 MB of rows: more than the cache keeps in memory.
  std::string script =
      "statement\n  column ID SQL_LONG\n  column V SQL_VARYING len=30000\n"
      "  column B SQL_BLOB nullable\n";
  for (int i = 1; i <= 200; ++i) {
    script += "  row " + std::to_string(i) + " \"" + std::string(30000, 'v') + "\" NULL\n";
  }
  FakeRun fake(script);
  WriteFile(fake.program().File("qeltresult.txt"), "earlier");
  const std::string dir = fake.program().File("tmp");
  // A 64 KiB file system, private to this run, as its temporary directory.
  ProcessResult r = fake.RunInMountNamespace(
      "mkdir -p '" + dir + "' && mount -t tmpfs -o size=64k tmpfs '" + dir + "'",
      "TMPDIR='" + dir + "'", "ls -A '" + dir + "'",
      {"db.fdb", "SYSDBA", "masterkey", "select * from t"});
  std::string tail = Report("EInOutError", "Zu wenig Speicherplatz") + "status=1\n";
  std::string out = Masked(r.output);
  EXPECT_EQ(out.substr(out.size() - std::min(out.size(), tail.size())), tail) << out;
  EXPECT_FALSE(fake.EndsAnythingAfter(0));
  EXPECT_TRUE(ResultOf(fake) == "earlier");
}

}  // namespace
