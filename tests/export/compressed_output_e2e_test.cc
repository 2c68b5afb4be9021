// Compressed result files read back by the standard tools: zcat and zstd -dc
// give exactly the bytes the same run writes without compression, for lines
// formed by the workers, for lines with blobs, and for a result without
// rows; levels and the file's other keys change nothing in that.
#include <gtest/gtest.h>

#include "fake_run.h"

namespace {

const std::string kBlobId = "0100000002000000";

// Rows of varying text, enough for many blocks of lines on several workers.
std::string ManyRowsScript() {
  std::string script =
      "statement\n  match \"select\"\n  column ID SQL_LONG\n  column V SQL_VARYING len=80 "
      "nullable\n  column D SQL_DOUBLE\n";
  // A fixed seed and wrapping unsigned arithmetic make the pseudo-random rows the same on every
  // run, so the plain and compressed runs see one script; every 97th row's V is NULL, and V's run
  // of letters varies from 0 to 49.
  uint32_t state = 12345;
  for (int row = 1; row <= 30000; ++row) {
    state = state * 1103515245 + 12345;
    const std::string text = row % 97 == 0 ? "NULL"
                                           : "\"value " + std::to_string(state % 100000) + " " +
                                                 std::string(state % 50, 'a' + row % 26) + "\"";
    script += "  row " + std::to_string(row) + " " + text + " " + std::to_string(state % 1000) +
              "." + std::to_string(row % 7) + "\n";
  }
  return script;
}

// Text and a blob holding line breaks, TAB and byte 0, read in segments.
const std::string kBlobScript =
    "statement\n  match \"select\"\n  column ID SQL_LONG\n  column NOTE SQL_BLOB sub=1 nullable\n"
    "  row 1 " +
    kBlobId + "\n  row 2 NULL\n  row 3 " + kBlobId + "\nblob " + kBlobId +
    "\n  segment 3\n  content \"a\\r\\nb\\0c\\td\\\\ and more\"\n";

const std::string kNoRowsScript =
    "statement\n  match \"select\"\n  column ID SQL_LONG\n  column NAME SQL_LONG\n";

// What a tool writes to standard output for `file`.
std::string Decompressed(const std::string& tool, const std::string& file) {
  // zstd needs -dc to write to standard output rather than to a file; zcat writes there by
  // default. A nonzero exit still returns the output, so the comparison after it fails too.
  ProcessOptions options;
  options.arguments =
      tool == "zcat" ? std::vector<std::string>{file} : std::vector<std::string>{"-dc", "-q", file};
  ProcessResult r = RunProcess(tool == "zcat" ? "/bin/zcat" : "/usr/bin/zstd", options);
  EXPECT_EQ(r.exit_status, 0) << r.error_output;
  return r.output;
}

TEST(CompressedOutputTest, TheToolsGiveTheBytesOfTheRunWithoutCompression) {
  struct Script {
    const char* name;
    std::string script;
  };
  const Script scripts[] = {
      {"many rows", ManyRowsScript()}, {"blobs", kBlobScript}, {"no rows", kNoRowsScript}};
  // The second form changes header, BOM and line ending at once, so compression is checked against
  // a differently formed plain file as well as the default one.
  const std::string forms[] = {"", "Header=Yes\r\nBom=Yes\r\nLineEnding=LF\r\n"};
  struct Compression {
    std::string keys;
    const char* tool;
    std::string magic;
  };
  const Compression compressions[] = {
      {"Compress=gzip\r\n", "zcat", "\x1f\x8b"},
      {"Compress=GZIP\r\nCompressLevel=9\r\n", "zcat", "\x1f\x8b"},
      {"Compress=zstd\r\n", "zstd", "\x28\xb5\x2f\xfd"},
      {"Compress=zstd\r\nCompressLevel=12\r\n", "zstd", "\x28\xb5\x2f\xfd"},
  };
  for (const Script& s : scripts) {
    for (const std::string& form : forms) {
      // EmptyResult=Write makes the no-rows script produce a file too, so there is always a plain
      // file to compare against.
      const std::string keys = "OutFile=out.txt\r\nEmptyResult=Write\r\n" + form;
      // This uncompressed run's file and console output are the reference for every compression
      // below.
      FakeRun plain(s.script);
      WriteFile(plain.program().File("qelt.ini"), "[SELECT]\r\n" + keys);
      ProcessResult r = plain.Run({"db.fdb", "SYSDBA", "masterkey", "select * from t"});
      ASSERT_EQ(r.exit_status, 0) << r.output;
      const std::string expected = ReadFile(plain.program().File("out.txt"));
      for (const Compression& c : compressions) {
        SCOPED_TRACE(std::string(s.name) + ": " + keys + c.keys);
        FakeRun compressed(s.script);
        WriteFile(compressed.program().File("qelt.ini"), "[SELECT]\r\n" + keys + c.keys);
        ProcessResult run = compressed.Run({"db.fdb", "SYSDBA", "masterkey", "select * from t"});
        ASSERT_EQ(run.exit_status, 0) << run.output;
        // The console says nothing new.
        EXPECT_EQ(run.output, r.output);
        const std::string file = compressed.program().File("out.txt");
        // A compressed file must start with its format's leading bytes; a file written plain under
        // the compressed name would fail here even if the tool passed it through.
        EXPECT_EQ(ReadFile(file).substr(0, c.magic.size()), c.magic);
        // EXPECT_TRUE keeps a mismatch from printing both outputs, which reach megabytes for the
        // many-rows script.
        EXPECT_TRUE(Decompressed(c.tool, file) == expected);
        // Only a large result, in practice the many-rows script, is held to a size bound; for a
        // few short lines the format's own header can outweigh the savings.
        if (expected.size() > 100000) {
          EXPECT_LT(ReadFile(file).size(), expected.size() / 3);
        }
      }
    }
  }
}

TEST(CompressedOutputTest, WrongValuesEndTheRunBeforeAnyClientCall) {
  struct Case {
    std::string keys;
    std::string message;
  };
  // The cases cover an unknown format, a level above gzip's range, a negative zstd level, and a
  // level with no Compress key.
  const Case cases[] = {
      {"Compress=lz4\r\n",
       "Ungültiger Wert \"lz4\" für Compress in qelt.ini (erlaubt: No, gzip, zstd)"},
      {"Compress=gzip\r\nCompressLevel=10\r\n",
       "Ungültiger Wert \"10\" für CompressLevel in qelt.ini (erlaubt: ganze Zahl von 1 bis 9 "
       "für gzip)"},
      {"Compress=zstd\r\nCompressLevel=-1\r\n",
       "Ungültiger Wert \"-1\" für CompressLevel in qelt.ini (erlaubt: ganze Zahl von 1 bis 19 "
       "für zstd)"},
      {"CompressLevel=3\r\n",
       "Ungültiger Wert \"3\" für CompressLevel in qelt.ini (erlaubt: eine Stufe nur mit "
       "Compress=gzip oder Compress=zstd)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeRun fake(kNoRowsScript);
    WriteFile(fake.program().File("qelt.ini"), "[SELECT]\r\n" + c.keys);
    // A result file from an earlier run must survive, so a rejected key may not truncate or
    // replace it.
    WriteFile(fake.program().File("qeltresult.txt"), "earlier");
    ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", "select * from t"});
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(Masked(r.output), Head("db.fdb", "SYSDBA", "masterkey", "select * from t") +
                                    Report("EArgumentError", c.message));
    // An empty trace shows that the key check runs before the fake client is called at all.
    EXPECT_TRUE(fake.TraceLines().empty());
    EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")), "earlier");
  }
}

}  // namespace
