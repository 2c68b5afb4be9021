// Row text as the client library sees it: blob reads, values that can't be
// held, exact numerics and field names.
#include <gtest/gtest.h>

#include "fake_run.h"

namespace {

const std::string kBlobId = "0100000002000000";

std::vector<std::string> Select() { return {"db.fdb", "SYSDBA", "masterkey", "select * from t"}; }

std::string Tail(const ProcessResult& r, size_t size) {
  std::string out = Masked(r.output);
  return out.size() >= size ? out.substr(out.size() - size) : out;
}

std::string Trimmed(const std::string& line) { return line.substr(0, line.find(" ->")); }

TEST(BlobFakeTest, ABlobIsReadInSegmentsOfAtMost16384Bytes) {
  struct Case {
    size_t size;
    int segment;                     // as the blob is stored
    std::vector<std::string> reads;  // the get_segment calls: asked -> status
  };
  const Case cases[] = {
      {40000,
       65535,
       {"16384 -> status=335544366", "16384 -> status=335544366", "7232 -> status=0"}},
      {30000, 10000, {"16384 -> status=0", "16384 -> status=0", "10000 -> status=0"}},
      {5, 65535, {"5 -> status=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string content;
    for (size_t i = 0; i < c.size; ++i) content += static_cast<char>('a' + i % 26);
    FakeRun fake(
        "statement\n  column ID SQL_LONG\n  column NOTE SQL_BLOB sub=1 nullable\n"
        "  row 1 " +
        kBlobId +
        "\n  row 2 0\n  row 3 NULL\n"
        "blob " +
        kBlobId + " \"" + content + "\"\n  segment " + std::to_string(c.segment) + "\n");
    ProcessResult r = fake.Run(Select());
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")),
              "1\t" + content + "\r\n2\t\r\n3\t\r\n");
    // One blob opened: the all-zero and the NULL identifier make no call.
    ASSERT_EQ(fake.LinesOf("isc_open_blob2").size(), 1u);
    EXPECT_EQ(Trimmed(fake.LinesOf("isc_open_blob2")[0]),
              "isc_open_blob2 db=1001 tr=2001 blob=0 id=[01 00 00 00 02 00 00 00] bpb_length=0 "
              "bpb=[]");
    EXPECT_EQ(Trimmed(fake.LinesOf("isc_blob_info")[0]),
              "isc_blob_info blob=4001 items=[04 05 06 07] buffer_length=100");
    std::vector<std::string> reads;
    for (const std::string& line : fake.LinesOf("isc_get_segment")) {
      size_t at = line.find("buffer_length=") + 14;
      reads.push_back(line.substr(at, line.find(" actual") - at));
    }
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(fake.LinesOf("isc_close_blob").size(), 1u);
  }
}

// Firebird keeps a segment put with no bytes and delivers it as an empty
// read; the bytes after it belong to the blob all the same.
TEST(BlobFakeTest, EmptySegmentsDoNotEndTheBlob) {
  FakeRun fake("statement\n  column NOTE SQL_BLOB sub=1\n  row " + kBlobId + "\nblob " + kBlobId +
               " \"abcdefgh\"\n  segment 3\n  empty_segment_at 0\n"
               "  empty_segment_at 3\n  empty_segment_at 3\n");
  ProcessResult r = fake.Run(Select());
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")), "abcdefgh\r\n");
  EXPECT_EQ(fake.LinesOf("isc_get_segment").size(), 6u);
}

// A blob that keeps delivering nothing, more often than it has segments,
// will not deliver the rest of its stated length: the read is an error,
// never a value cut short.
TEST(BlobFakeTest, EmptyReadsBeyondTheSegmentCountAreAnError) {
  FakeRun fake("statement\n  column NOTE SQL_BLOB sub=1\n  row " + kBlobId + "\nblob " + kBlobId +
               " \"abcdefgh\"\n  segment 3\n  empty_segment_at 3\n  empty_segment_at 3\n"
               "  info_segments 1\n");
  WriteFile(fake.program().File("qeltresult.txt"), "earlier");
  ProcessResult r = fake.Run(Select());
  EXPECT_EQ(r.exit_status, 1);
  std::string tail = Report("EIBClientError", "Blob ended after 3 of 8 bytes");
  EXPECT_EQ(Tail(r, tail.size()), tail);
  EXPECT_EQ(fake.LinesOf("isc_close_blob").size(), 1u);
  EXPECT_FALSE(fake.EndsAnythingAfter(0));
  EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")), "earlier");
}

// Blobs are read only after every row is fetched, when their line is formed.
TEST(BlobFakeTest, BlobsAreReadAfterTheLastFetch) {
  FakeRun fake("statement\n  column NOTE SQL_BLOB sub=1\n  row " + kBlobId + "\n  row " + kBlobId +
               "\nblob " + kBlobId + " \"x\\r\\ny\\0z\"\n");
  ProcessResult r = fake.Run(Select());
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")),
            std::string("x\r\ny\0z\r\nx\r\ny\0z\r\n", 16));
  std::vector<std::string> names = fake.CallNames();
  size_t last_fetch = 0, first_open = names.size();
  for (size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "isc_dsql_fetch") last_fetch = i;
    if (names[i] == "isc_open_blob2" && first_open == names.size()) first_open = i;
  }
  EXPECT_LT(last_fetch, first_open);
}

// A blob that can't be read ends the run: the blob is closed, nothing is
// written to the result file, nothing committed.
TEST(BlobFakeTest, AFailedBlobReadEndsTheRun) {
  struct Case {
    std::string failing;
    size_t closes;
  };
  const Case cases[] = {
      {"isc_open_blob2 1", 0},
      {"isc_blob_info 1", 1},
      {"isc_get_segment 2", 1},
      {"isc_close_blob 1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    FakeRun fake("statement\n  column NOTE SQL_BLOB sub=1\n  row " + kBlobId + "\nblob " + kBlobId +
                 " \"" + std::string(20000, 'b') + "\"\nfail " + c.failing +
                 " 335544344 \"blob read failed\"\n");
    WriteFile(fake.program().File("qeltresult.txt"), "earlier");
    ProcessResult r = fake.Run(Select());
    EXPECT_EQ(r.exit_status, 1);
    std::string tail = Report("EIBInterBaseError", "blob read failed");
    EXPECT_EQ(Tail(r, tail.size()), tail);
    EXPECT_EQ(fake.LinesOf("isc_close_blob").size(), c.closes);
    EXPECT_FALSE(fake.EndsAnythingAfter(0));
    EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")), "earlier");
  }
}

TEST(FieldsFakeTest, ColumnsThatAreLeftOut) {
  FakeRun fake(
      "statement\n  column A SQL_LONG\n  column ARR SQL_ARRAY\n  column Q SQL_QUAD\n"
      "  column DF SQL_D_FLOAT\n  column IBX_INTERNAL_DBKEY SQL_TEXT len=8\n"
      "  column B SQL_LONG\n"
      "  row 1 0 0 0 \"12345678\" 2\n");
  ProcessResult r = fake.Run(Select());
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")), "1\t2\r\n");
}

// Types that have no exact text here end the run before anything is
// executed, naming the column and its type, rather than leave a line a
// value short.
TEST(FieldsFakeTest, ColumnsOfTypesWithoutATextAreRefused) {
  struct Case {
    std::string type;
    std::string name;  // as the message gives it
  };
  const Case cases[] = {
      {"SQL_DEC16", "DECFLOAT(16)"},
      {"SQL_DEC34", "DECFLOAT(34)"},
      {"32763", "DECFLOAT(34)"},  // nullable
      {"SQL_TIME_TZ", "TIME WITH TIME ZONE"},
      {"SQL_TIMESTAMP_TZ", "TIMESTAMP WITH TIME ZONE"},
      {"SQL_TIME_TZ_EX", "EXTENDED TIME WITH TIME ZONE"},
      {"SQL_TIMESTAMP_TZ_EX", "EXTENDED TIMESTAMP WITH TIME ZONE"},
      {"12346 len=4", "type 12346"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    FakeRun fake("statement\n  column ID SQL_LONG\n  column PRICE " + c.type +
                 "\n  column NAME SQL_VARYING len=5\n");
    WriteFile(fake.program().File("qeltresult.txt"), "earlier");
    ProcessResult r = fake.Run(Select());
    EXPECT_EQ(r.exit_status, 1);
    std::string tail = Report("EIBClientError", "Column PRICE has the type " + c.name +
                                                    ", which qelt can't write; cast it to a type "
                                                    "it can, such as VARCHAR, in the select");
    EXPECT_EQ(Tail(r, tail.size()), tail) << r.output;
    for (const std::string& name : fake.CallNames()) {
      EXPECT_EQ(name.find("isc_dsql_execute"), std::string::npos);
      EXPECT_NE(name, "isc_dsql_fetch");
    }
    EXPECT_FALSE(fake.EndsAnythingAfter(0));
    EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")), "earlier");
  }
}

// A command's output values are dropped, so a procedure may return them.
TEST(FieldsFakeTest, ACommandMayReturnTypesWithoutAText) {
  FakeRun fake("statement\n  kind 8\n  column TOTAL SQL_DEC34\n");
  ProcessResult r = fake.Run({"db.fdb", "SYSDBA", "masterkey", "execute procedure p"});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(fake.LinesOf("isc_dsql_execute2").size(), 1u);
  EXPECT_EQ(fake.LinesOf("isc_commit_transaction").size(), 1u);
}

// A bare NULL in the select list, where the client library gives it the type
// NULL: a value in its place, always empty.
TEST(FieldsFakeTest, ANullColumnKeepsItsPlace) {
  FakeRun fake(
      "statement\n  column A SQL_LONG\n  column N SQL_NULL nullable\n"
      "  column Z SQL_NULL notnull\n  column B SQL_LONG\n"
      "  row 1 NULL x: 2\n  row 3 NULL x: 4\n");
  ProcessResult r = fake.Run(Select());
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")), "1\t\t\t2\r\n3\t\t\t4\r\n");
}

// NUMERIC and DECIMAL of more than 18 digits and INT128 arrive as 128-bit
// integers: written exactly, to every digit.
TEST(FieldsFakeTest, Int128ValuesAreExact) {
  struct Case {
    const char* value;  // as the script holds it
    const char* text;
  };
  struct Column {
    int scale;
    std::vector<Case> cases;
  };
  const Column columns[] = {
      {0,
       {{"0", "0"},
        {"1", "1"},
        {"-1", "-1"},
        {"170141183460469231731687303715884105727", "170141183460469231731687303715884105727"},
        {"-170141183460469231731687303715884105728", "-170141183460469231731687303715884105728"},
        {"12345678901234567890123456789012345678", "12345678901234567890123456789012345678"},
        {"-100000000000000000000", "-100000000000000000000"}}},
      {-2,
       {{"0", "0"},
        {"0.01", "0.01"},
        {"-0.01", "-0.01"},
        {"1", "1"},
        {"-1", "-1"},
        {"100.00", "100"},
        {"-12.50", "-12.5"},
        {"1701411834604692317316873037158841057.27", "1701411834604692317316873037158841057.27"},
        {"-1701411834604692317316873037158841057.28", "-1701411834604692317316873037158841057.28"},
        {"999999999999999999999999999999999999.99", "999999999999999999999999999999999999.99"}}},
      {-10,
       {{"0", "0"},
        {"0.0000000001", "0.0000000001"},
        {"-0.0000000001", "-0.0000000001"},
        {"1", "1"},
        {"-1", "-1"},
        {"1.5000000000", "1.5"},
        {"17014118346046923173168730371.5884105727", "17014118346046923173168730371.5884105727"},
        {"-17014118346046923173168730371.5884105728", "-17014118346046923173168730371.5884105728"},
        {"1234567890123456789012345678.9012345678", "1234567890123456789012345678.9012345678"}}},
  };
  for (const Column& column : columns) {
    SCOPED_TRACE(column.scale);
    std::string script =
        "statement\n  column N SQL_INT128 nullable scale=" + std::to_string(column.scale) + "\n";
    std::string expected;
    for (const Case& c : column.cases) {
      script += std::string("  row ") + c.value + "\n";
      expected += std::string(c.text) + "\r\n";
    }
    script += "  row NULL\n";
    expected += "\r\n";
    FakeRun fake(script);
    ProcessResult r = fake.Run(Select());
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")), expected);
  }
}

TEST(FieldsFakeTest, Int128DecimalsTakeTheLocalesSeparator) {
  FakeRun fake(
      "statement\n  column I SQL_INT128\n  column N SQL_INT128 scale=-2\n"
      "  row 1000 -12.5\n  row -7 1701411834604692317316873037158841057.27\n");
  ProcessOptions options;
  options.arguments = Select();
  options.environment = {{"LC_ALL", "de_DE.UTF-8"}};
  ProcessResult r = fake.Run(options);
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")),
            "1000\t-12,5\r\n-7\t1701411834604692317316873037158841057,27\r\n");
}

// Exact numerics with more than four decimals are floats: the double nearest
// to the value, shown with 15 significant digits. Converting the integer to a
// double before dividing it rounded twice and moved the last digit.
TEST(FieldsFakeTest, ManyDecimalsAreRoundedOnce) {
  struct Case {
    int scale;
    const char* value;
    const char* text;
  };
  const Case cases[] = {
      {-6, "893190873593.827400", "893190873593.827"},
      {-6, "-516876077521.298480", "-516876077521.298"},
      {-6, "707491659274.356539", "707491659274.357"},
      {-8, "-9529642881.80094425", "-9529642881.80094"},
      {-8, "7358372581.96502554", "7358372581.96503"},
      // The nearest double, 6598299529.677994..., lies below the half.
      {-8, "6598299529.67799502", "6598299529.67799"},
      {-5, "-8461343144020.29520", "-8461343144020.29"},
      {-5, "6715778152528.64470", "6715778152528.64"},
      {-6, "1.5", "1.5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    FakeRun fake("statement\n  column N SQL_INT64 scale=" + std::to_string(c.scale) + "\n  row " +
                 c.value + "\n");
    ProcessResult r = fake.Run(Select());
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")), std::string(c.text) + "\r\n");
  }
}

// Rows are written by position: names may repeat, differ in letter case
// only, or be empty. A header gives each name as the server does.
TEST(FieldsFakeTest, FieldNamesMayRepeatOrBeEmpty) {
  struct Case {
    std::string columns;
    std::string result;  // with Header=Yes
  };
  const Case cases[] = {
      {"  column ID SQL_LONG\n  column id SQL_LONG\n  row 1 2\n", "ID\tid\r\n1\t2\r\n"},
      {"  column ID SQL_LONG\n  column X SQL_ARRAY\n  column ID SQL_LONG\n  row 1 0 2\n",
       "ID\tID\r\n1\t2\r\n"},
      {"  column \"\" SQL_LONG\n  column \"\" SQL_LONG\n  row 1 2\n", "\t\r\n1\t2\r\n"},
      // Nothing but a column that is left out: an empty line for each row.
      {"  column X SQL_ARRAY\n  row 0\n  row 0\n", "\r\n\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    for (bool header : {false, true}) {
      FakeRun fake("statement\n" + c.columns);
      WriteFile(fake.program().File("qelt.ini"), header ? "[SELECT]\nHeader=Yes\n" : "");
      ProcessResult r = fake.Run(Select());
      EXPECT_EQ(r.exit_status, 0) << r.output;
      const std::string rows = c.result.substr(c.result.find("\r\n") + 2);
      EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")), header ? c.result : rows);
    }
  }
}

// An exact numeric of up to four decimals is written exactly from the
// integer the column holds, whatever its size: the largest and smallest
// integers of 64 bits at each scale.
TEST(FieldsFakeTest, ScaledDecimalsAreExactAtEverySize) {
  struct Case {
    const char* column;
    const char* value;  // as the script holds it
    const char* text;
  };
  const Case cases[] = {
      {"SQL_INT64 scale=-1", "922337203685477580.7", "922337203685477580.7"},
      {"SQL_INT64 scale=-1", "-922337203685477580.8", "-922337203685477580.8"},
      {"SQL_INT64 scale=-2", "92233720368547758.07", "92233720368547758.07"},
      {"SQL_INT64 scale=-2", "922337203685477.59", "922337203685477.59"},
      {"SQL_INT64 scale=-2", "1000000000000000.00", "1000000000000000"},
      {"SQL_INT64 scale=-3", "-9223372036854775.808", "-9223372036854775.808"},
      {"SQL_INT64 scale=-4", "922337203685477.5807", "922337203685477.5807"},
      {"SQL_LONG scale=-2", "-21474836.48", "-21474836.48"},
      {"SQL_SHORT scale=-4", "3.2767", "3.2767"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.column) + " " + c.value);
    FakeRun fake(std::string("statement\n  column N ") + c.column + "\n  row " + c.value + "\n");
    ProcessResult r = fake.Run(Select());
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")), std::string(c.text) + "\r\n");
  }
}

// A value that can't be held fails its fetch: on row 1 the open, on a later
// row the fetching of the rest; both end the run.
TEST(FieldsFakeTest, ValuesThatCantBeHeld) {
  struct Case {
    std::string column;
    std::string bad_value;
    std::string kind;
    std::string message;
  };
  const Case cases[] = {
      // The day after 31 December 9999.
      {"SQL_TYPE_DATE", "x:2c5f2d00", "EIBClientError", "Invalid data conversion"},
      // 25 hours after midnight.
      {"SQL_TYPE_TIME", "x:00e9a435", "EIBClientError", "Invalid data conversion"},
  };
  for (const Case& c : cases) {
    for (int bad_row : {1, 3}) {
      SCOPED_TRACE(c.column + " row " + std::to_string(bad_row));
      std::string script = "statement\n  column V " + c.column + " nullable\n";
      for (int row = 1; row <= 3; ++row) {
        script += "  row " + (row == bad_row ? c.bad_value : std::string("NULL")) + "\n";
      }
      FakeRun fake(script);
      ProcessResult r = fake.Run(Select());
      EXPECT_EQ(r.exit_status, 1);
      std::string tail = Report(c.kind, c.message);
      EXPECT_EQ(Tail(r, tail.size()), tail) << r.output;
      EXPECT_FALSE(fake.EndsAnythingAfter(0));
    }
  }
}

TEST(FieldsFakeTest, DatesNeedAVersion6Library) {
  for (const auto& [column, call] : {std::make_pair("SQL_TYPE_DATE", "isc_decode_sql_date"),
                                     std::make_pair("SQL_TYPE_TIME", "isc_decode_sql_time")}) {
    FakeRun fake(std::string("statement\n  column V ") + column + "\n  row " +
                     (std::string(column) == "SQL_TYPE_DATE" ? "2003-07-15" : "13:05:09") + "\n",
                 FakeClientPre6Dir());
    ProcessResult r = fake.Run(Select());
    EXPECT_EQ(r.exit_status, 1);
    std::string tail = Report("EIBClientError",
                              std::string(call) +
                                  " is an InterBase 6 function. Please upgrade to InterBase 6 to "
                                  "use this functonality");
    EXPECT_EQ(Tail(r, tail.size()), tail);
  }
}

}  // namespace
