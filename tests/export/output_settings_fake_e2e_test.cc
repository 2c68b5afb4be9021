// The output settings of qelt.ini as a run shows them: the result file's
// bytes for each key on its own and for the lossless combination, empty
// results, wrong values refused before any client call, and statements
// recognised by the kind the server reports.
#include <algorithm>

#include <gtest/gtest.h>

#include "fake_run.h"

namespace {

const std::string kBlobId = "0100000002000000";

std::vector<std::string> With(const std::string& sql) {
  return {"db.fdb", "SYSDBA", "masterkey", sql};
}

void WriteSettings(const FakeRun& fake, const std::string& keys) {
  WriteFile(fake.program().File("qelt.ini"), "[SELECT]\r\n" + keys);
}

std::string Result(const FakeRun& fake) { return ReadFile(fake.program().File("qeltresult.txt")); }

// Values that break a raw line apart or look like NULL: TAB, CR, LF,
// backslash and byte 0 in a VARCHAR and a blob, the text \N, NULL, an empty
// text and an empty blob, and a column name holding a TAB.
const std::string kValueScript =
    "statement\n"
    "  match \"select\"\n"
    "  column ID SQL_LONG\n"
    "  column \"NA\\tME\" SQL_VARYING len=20 nullable\n"
    "  column NOTE SQL_BLOB sub=1 nullable\n"
    "  column AMOUNT SQL_INT64 scale=-2 nullable\n"
    "  row 1 \"t\\tab\\\\x\" " +
    kBlobId +
    " 12.50\n"
    "  row 2 NULL NULL NULL\n"
    "  row 3 \"\" 0 -0.05\n"
    "  row 4 \"\\\\N\" " +
    kBlobId +
    " 0\n"
    "blob " +
    kBlobId + " \"a\\r\\nb\\0c\\\\\"\n";

// A literal's bytes, the 0 bytes inside it included.
template <size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

TEST(OutputSettingsFakeTest, EachKeyAndTheLosslessCombination) {
  const std::string raw_rows = Bytes(
      "1\tt\tab\\x\ta\r\nb\0c\\\t12.5\r\n"
      "2\t\t\t\r\n"
      "3\t\t\t-0.05\r\n"
      "4\t\\N\ta\r\nb\0c\\\t0\r\n");
  struct Case {
    std::string keys;
    std::string result;
  };
  const Case cases[] = {
      {"", raw_rows},
      {"Header=No\r\nEscape=No\r\nEmptyResult=Keep\r\nQueryBy=Text\r\n", raw_rows},
      {"Unknown=whatever\r\n", raw_rows},
      {"Header=Yes\r\n", "ID\tNA\tME\tNOTE\tAMOUNT\r\n" + raw_rows},
      {"header = yes\r\n", "ID\tNA\tME\tNOTE\tAMOUNT\r\n" + raw_rows},
      {"Null=\\N\r\n", Bytes("1\tt\tab\\x\ta\r\nb\0c\\\t12.5\r\n"
                             "2\t\\N\t\\N\t\\N\r\n"
                             "3\t\t\t-0.05\r\n"
                             "4\t\\N\ta\r\nb\0c\\\t0\r\n")},
      {"Escape=Yes\r\n",
       "1\tt\\tab\\\\x\ta\\r\\nb\\0c\\\\\t12.5\r\n"
       "2\t\t\t\r\n"
       "3\t\t\t-0.05\r\n"
       "4\t\\\\N\ta\\r\\nb\\0c\\\\\t0\r\n"},
      // An escaped TAB keeps the value whole.
      {"DecimalSeparator=\"\t\"\r\nEscape=Yes\r\n",
       "1\tt\\tab\\\\x\ta\\r\\nb\\0c\\\\\t12\\t5\r\n"
       "2\t\t\t\r\n"
       "3\t\t\t-0\\t05\r\n"
       "4\t\\\\N\ta\\r\\nb\\0c\\\\\t0\r\n"},
      {"DecimalSeparator=,\r\n", Bytes("1\tt\tab\\x\ta\r\nb\0c\\\t12,5\r\n"
                                       "2\t\t\t\r\n"
                                       "3\t\t\t-0,05\r\n"
                                       "4\t\\N\ta\r\nb\0c\\\t0\r\n")},
      // Every row one line, NULL told apart from every value, names escaped
      // like values.
      {"Header=Yes\r\nEscape=Yes\r\nNull=\\N\r\n",
       "ID\tNA\\tME\tNOTE\tAMOUNT\r\n"
       "1\tt\\tab\\\\x\ta\\r\\nb\\0c\\\\\t12.5\r\n"
       "2\t\\N\t\\N\t\\N\r\n"
       "3\t\t\t-0.05\r\n"
       "4\t\\\\N\ta\\r\\nb\\0c\\\\\t0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeRun fake(kValueScript);
    WriteSettings(fake, c.keys);
    ProcessResult r = fake.Run(With("select * from t"));
    ASSERT_EQ(r.exit_status, 0) << r.output;
    // The console counts rows, never the header line.
    EXPECT_NE(r.output.find("> Found SQL Result: 4 rows\r\n"), std::string::npos);
    EXPECT_EQ(Result(fake), c.result);
  }
}

// LF in place of CR LF after each line (a value's own CR LF stays), and the
// byte-order mark before everything else: for lines formed by the workers,
// for lines with blobs formed by the fetching thread, and for a result
// without rows.
TEST(OutputSettingsFakeTest, LineEndAndByteOrderMark) {
  const std::string columns =
      "statement\n  match \"select\"\n  column ID SQL_LONG\n  column V SQL_VARYING len=20\n";
  const std::string plain = columns + "  row 1 \"a\\r\\nb\"\n  row 2 \"c\"\n";
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    std::string script;
    std::string keys;
    std::string result;
  };
  const Case cases[] = {
      {plain, "LineEnding=LF\r\n", "1\ta\r\nb\n2\tc\n"},
      {plain, "Bom=Yes\r\n", mark + "1\ta\r\nb\r\n2\tc\r\n"},
      {plain, "LineEnding=LF\r\nHeader=Yes\r\nBom=Yes\r\n", mark + "ID\tV\n1\ta\r\nb\n2\tc\n"},
      {kValueScript, "LineEnding=LF\r\nBom=Yes\r\n",
       mark + Bytes("1\tt\tab\\x\ta\r\nb\0c\\\t12.5\n"
                    "2\t\t\t\n"
                    "3\t\t\t-0.05\n"
                    "4\t\\N\ta\r\nb\0c\\\t0\n")},
      {columns, "EmptyResult=Write\r\nHeader=Yes\r\nLineEnding=LF\r\nBom=Yes\r\n",
       mark + "ID\tV\n"},
      {columns, "EmptyResult=Write\r\nBom=Yes\r\n", mark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeRun fake(c.script);
    WriteSettings(fake, c.keys);
    ProcessResult r = fake.Run(With("select * from t"));
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(Result(fake), c.result);
  }
}

// CSV: the delimiter between values, quotes where a value needs them (a
// blob's always), NULL bare and an equal value quoted, names quoted alike.
TEST(OutputSettingsFakeTest, Csv) {
  const std::string blob = Bytes("\"a\r\nb\0c\\\"");
  struct Case {
    std::string keys;
    std::string result;
  };
  const Case cases[] = {
      {"Format=CSV\r\n", "1,t\tab\\x," + blob + ",12.5\r\n" +
                             "2,,,\r\n"
                             "3,\"\",\"\",-0.05\r\n"
                             "4,\\N," +
                             blob + ",0\r\n"},
      {"Format=csv\r\nHeader=Yes\r\nNull=\\N\r\nLineEnding=LF\r\n",
       "ID,NA\tME,NOTE,AMOUNT\n"
       "1,t\tab\\x," +
           blob +
           ",12.5\n"
           "2,\\N,\\N,\\N\n"
           "3,,\"\",-0.05\n"
           "4,\"\\N\"," +
           blob + ",0\n"},
      {"Format=CSV\r\nQuote=All\r\nHeader=Yes\r\n",
       "\"ID\",\"NA\tME\",\"NOTE\",\"AMOUNT\"\r\n"
       "\"1\",\"t\tab\\x\"," +
           blob +
           ",\"12.5\"\r\n"
           "\"2\",,,\r\n"
           "\"3\",\"\",\"\",\"-0.05\"\r\n"
           "\"4\",\"\\N\"," +
           blob + ",\"0\"\r\n"},
      // A decimal separator that is the delimiter is quoted.
      {"Format=CSV\r\nDecimalSeparator=,\r\n", "1,t\tab\\x," + blob + ",\"12,5\"\r\n" +
                                                   "2,,,\r\n"
                                                   "3,\"\",\"\",\"-0,05\"\r\n"
                                                   "4,\\N," +
                                                   blob + ",0\r\n"},
      {"Format=CSV\r\nDelimiter=;\r\nDecimalSeparator=,\r\n", "1;t\tab\\x;" + blob + ";12,5\r\n" +
                                                                  "2;;;\r\n"
                                                                  "3;\"\";\"\";-0,05\r\n"
                                                                  "4;\\N;" +
                                                                  blob + ";0\r\n"},
      {"Format=CSV\r\nDelimiter=\"\t\"\r\nHeader=Yes\r\n",
       "ID\t\"NA\tME\"\tNOTE\tAMOUNT\r\n"
       "1\t\"t\tab\\x\"\t" +
           blob +
           "\t12.5\r\n"
           "2\t\t\t\r\n"
           "3\t\"\"\t\"\"\t-0.05\r\n"
           "4\t\\N\t" +
           blob + "\t0\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeRun fake(kValueScript);
    WriteSettings(fake, c.keys);
    ProcessResult r = fake.Run(With("select * from t"));
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(Result(fake), c.result);
  }
}

// Numbers=Exact: doubles and floats (a FLOAT as a float) in their shortest
// text that reads back the same, exact numerics of any scale from their
// stored integer; without it, 15 significant digits, and more than 4
// decimals through a double.
TEST(OutputSettingsFakeTest, ExactNumbers) {
  const std::string script =
      "statement\n  match \"select\"\n  column D SQL_DOUBLE nullable\n"
      "  column F SQL_FLOAT nullable\n  column N18 SQL_INT64 scale=-18 nullable\n"
      "  column N6 SQL_INT64 scale=-6 nullable\n  column N2 SQL_INT64 scale=-2 nullable\n"
      "  column N9 SQL_LONG scale=-9 nullable\n"
      "  row 1.7976931348623157e308 3.4028234663852886e38 0.999999999999999999"
      " 123456789012.123456 12.50 2.147483647\n"
      "  row 2.2250738585072014e-308 1.17549435e-38 -0.000000000000000001 -0.000001 -0.05"
      " -0.000000001\n"
      "  row 4.9406564584124654e-324 1.4e-45 -9.223372036854775808 0 0 0\n"
      "  row -0 -0 0.5 999999999999.999999 92233720368547758.07 -2.147483648\n"
      "  row 0.1 0.1 0.100000000000000000 1 1 1\n"
      "  row 1e300 3.14159 NULL NULL NULL NULL\n";
  struct Case {
    std::string keys;
    std::string result;
  };
  const Case cases[] = {
      {"Numbers=Exact\r\n",
       "1.7976931348623157e+308\t3.4028235e+38\t0.999999999999999999\t123456789012.123456\t12.5"
       "\t2.147483647\r\n"
       "2.2250738585072014e-308\t1.1754944e-38\t-0.000000000000000001\t-0.000001\t-0.05\t"
       "-0.000000001\r\n"
       "5e-324\t1e-45\t-9.223372036854775808\t0\t0\t0\r\n"
       "-0\t-0\t0.5\t999999999999.999999\t92233720368547758.07\t-2.147483648\r\n"
       "0.1\t0.1\t0.1\t1\t1\t1\r\n"
       "1e+300\t3.14159\t\t\t\t\r\n"},
      {"numbers=exact\r\nDecimalSeparator=,\r\nFormat=CSV\r\nNull=\\N\r\n",
       "\"1,7976931348623157e+308\",\"3,4028235e+38\",\"0,999999999999999999\","
       "\"123456789012,123456\",\"12,5\",\"2,147483647\"\r\n"
       "\"2,2250738585072014e-308\",\"1,1754944e-38\",\"-0,000000000000000001\",\"-0,000001\","
       "\"-0,05\",\"-0,000000001\"\r\n"
       "5e-324,1e-45,\"-9,223372036854775808\",0,0,0\r\n"
       "-0,-0,\"0,5\",\"999999999999,999999\",\"92233720368547758,07\",\"-2,147483648\"\r\n"
       "\"0,1\",\"0,1\",\"0,1\",1,1,1\r\n"
       "1e+300,\"3,14159\",\\N,\\N,\\N,\\N\r\n"},
      {"Numbers=Rounded\r\n",
       "1.79769313486232E308\t3.40282346638529E38\t1\t123456789012.123\t12.5\t2.147483647\r\n"
       "2.2250738585072E-308\t1.17549435082229E-38\t-1E-18\t-1E-6\t-0.05\t-1E-9\r\n"
       "4.94065645841247E-324\t1.40129846432482E-45\t-9.22337203685478\t0\t0\t0\r\n"
       "0\t0\t0.5\t1000000000000\t92233720368547758.07\t-2.147483648\r\n"
       "0.1\t0.100000001490116\t0.1\t1\t1\t1\r\n"
       "1E300\t3.1415901184082\t\t\t\t\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeRun fake(script);
    WriteSettings(fake, c.keys);
    ProcessResult r = fake.Run(With("select * from t"));
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(Result(fake), c.result);
  }
}

// BinaryBlobs=Hex: a binary blob as bytea hex, escaped or quoted like any
// blob; a text blob stays text.
TEST(OutputSettingsFakeTest, HexBlobs) {
  const std::string binary_id = "0300000004000000";
  const std::string script =
      "statement\n  match \"select\"\n  column ID SQL_LONG\n"
      "  column BB SQL_BLOB sub=0 nullable\n  column TB SQL_BLOB sub=1 nullable\n"
      "  row 1 " +
      binary_id + " " + kBlobId + "\n  row 2 NULL NULL\n  row 3 0 0\nblob " + binary_id +
      "\n  segment 2\n  content \"\\x00\\xff\\\\N\\t\\\"\"\nblob " + kBlobId + " \"\\\\N\\xff\"\n";
  struct Case {
    std::string keys;
    std::string result;
  };
  const Case cases[] = {
      {"BinaryBlobs=Hex\r\n", "1\t\\x00ff5c4e0922\t\\N\xff\r\n2\t\t\r\n3\t\\x\t\r\n"},
      {"BinaryBlobs=hex\r\nEscape=Yes\r\nNull=\\N\r\n",
       "1\t\\\\x00ff5c4e0922\t\\\\N\xff\r\n2\t\\N\t\\N\r\n3\t\\\\x\t\r\n"},
      {"BinaryBlobs=Hex\r\nFormat=CSV\r\n",
       "1,\"\\x00ff5c4e0922\",\"\\N\xff\"\r\n2,,\r\n3,\"\\x\",\"\"\r\n"},
      {"BinaryBlobs=Raw\r\n", Bytes("1\t\0\xff\\N\t\"\t\\N\xff\r\n2\t\t\r\n3\t\t\r\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeRun fake(script);
    WriteSettings(fake, c.keys);
    ProcessResult r = fake.Run(With("select * from t"));
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(Result(fake), c.result);
  }
}

TEST(OutputSettingsFakeTest, AQueryWithoutRowsReplacesTheFileOnlyWhenAskedTo) {
  const std::string written = Lines({"> Writing Result to: \"out.txt\"", "> Ready.", ""});
  const std::string not_written = Lines({"> Ready.", ""});
  struct Case {
    std::string keys;
    std::string sql;
    std::string tail;  // the console after the echo
    std::string result;
  };
  const Case cases[] = {
      {"", "select * from t", not_written, "earlier"},
      {"EmptyResult=Write\r\n", "select * from t", written, ""},
      {"EmptyResult=Write\r\nHeader=Yes\r\n", "select * from t", written, "ID\tNAME\r\n"},
      // A command is no query: there is no result to write.
      {"EmptyResult=Write\r\n", "insert into t values (1)", not_written, "earlier"},
      {"EmptyResult=Write\r\nQueryBy=Server\r\n", "insert into t values (1)", not_written,
       "earlier"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys + c.sql);
    FakeRun fake(
        "statement\n  match \"select\"\n  column ID SQL_LONG\n  column NAME SQL_LONG\n"
        "statement\n  kind 2\n");
    WriteSettings(fake, "OutFile=out.txt\r\n" + c.keys);
    WriteFile(fake.program().File("out.txt"), "earlier");
    ProcessResult r = fake.Run(With(c.sql));
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(r.output, Head("db.fdb", "SYSDBA", "masterkey", c.sql) + InitLines() +
                            SqlEcho(c.sql + "\r\n") + c.tail);
    EXPECT_EQ(ReadFile(fake.program().File("out.txt")), c.result);
  }
}

TEST(OutputSettingsFakeTest, WrongValuesEndTheRunBeforeAnyClientCall) {
  struct Case {
    std::string keys;
    std::string message;
  };
  const Case cases[] = {
      {"Header=maybe\r\n", "Ungültiger Wert \"maybe\" für Header in qelt.ini (erlaubt: No, Yes)"},
      {"Escape=ja\r\n", "Ungültiger Wert \"ja\" für Escape in qelt.ini (erlaubt: No, Yes)"},
      {"EmptyResult=Always\r\n",
       "Ungültiger Wert \"Always\" für EmptyResult in qelt.ini (erlaubt: Keep, Write)"},
      {"QueryBy=Parser\r\n",
       "Ungültiger Wert \"Parser\" für QueryBy in qelt.ini (erlaubt: Text, Server)"},
      {"LineEnding=CR\r\n",
       "Ungültiger Wert \"CR\" für LineEnding in qelt.ini (erlaubt: CRLF, LF)"},
      {"Bom=ja\r\n", "Ungültiger Wert \"ja\" für Bom in qelt.ini (erlaubt: No, Yes)"},
      {"BinaryBlobs=Base64\r\n",
       "Ungültiger Wert \"Base64\" für BinaryBlobs in qelt.ini (erlaubt: Raw, Hex)"},
      {"Numbers=Precise\r\n",
       "Ungültiger Wert \"Precise\" für Numbers in qelt.ini (erlaubt: Rounded, Exact)"},
      {"Format=CSV\r\nEscape=Yes\r\n",
       "Ungültiger Wert \"Yes\" für Escape in qelt.ini (erlaubt: No; Yes nur mit Format=Text)"},
      {"Format=CSV\r\nDelimiter=\"\"\"\r\n",
       "Ungültiger Wert \"\"\" für Delimiter in qelt.ini (erlaubt: ein einzelnes Byte außer \", CR "
       "und LF)"},
      {"Delimiter=;\r\n",
       "Ungültiger Wert \";\" für Delimiter in qelt.ini (erlaubt: ein Trennzeichen nur mit "
       "Format=CSV)"},
      {"Header=Yes\r\nDecimalSeparator=,,\r\n",
       "Ungültiger Wert \",,\" für DecimalSeparator in qelt.ini (erlaubt: ein einzelnes Byte)"},
      // What would break the file's values and lines apart.
      {"DecimalSeparator=5\r\n",
       "Ungültiger Wert \"5\" für DecimalSeparator in qelt.ini (erlaubt: ein einzelnes Byte "
       "außer 0 bis 9, + und -; TAB, CR und LF nur mit Escape=Yes)"},
      {"DecimalSeparator=-\r\nEscape=Yes\r\n",
       "Ungültiger Wert \"-\" für DecimalSeparator in qelt.ini (erlaubt: ein einzelnes Byte "
       "außer 0 bis 9, + und -; TAB, CR und LF nur mit Escape=Yes)"},
      {"DecimalSeparator=\"\t\"\r\n",
       "Ungültiger Wert \"\t\" für DecimalSeparator in qelt.ini (erlaubt: ein einzelnes Byte "
       "außer 0 bis 9, + und -; TAB, CR und LF nur mit Escape=Yes)"},
      {"Null=\"<\tnull>\"\r\nEscape=Yes\r\n",
       "Ungültiger Wert \"<\tnull>\" für Null in qelt.ini (erlaubt: ein Text ohne TAB, CR und "
       "LF)"},
      {"ShortDate=yyyy-mm-dd\r\nLongTime=hh:nn:ss.zzz\r\n",
       "Ungültiges Element \"zzz\" in \"hh:nn:ss.zzz\" für LongTime in qelt.ini (erlaubt: h, "
       "hh, n, nn, m und mm nach h, s, ss, AM/PM, A/P, AMPM, Text in Anführungszeichen)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    FakeRun fake(kValueScript);
    WriteSettings(fake, c.keys);
    WriteFile(fake.program().File("qeltresult.txt"), "earlier");
    ProcessResult r = fake.Run(With("select * from t"));
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(Masked(r.output), Head("db.fdb", "SYSDBA", "masterkey", "select * from t") +
                                    Report("EArgumentError", c.message));
    EXPECT_TRUE(fake.TraceLines().empty());
    EXPECT_EQ(Result(fake), "earlier");
  }
}

// The client calls of a run, the statement's text left out of its prepare.
std::vector<std::string> CallsWithoutText(const FakeRun& fake) {
  std::vector<std::string> calls;
  for (const std::string& line : fake.TraceLines()) {
    std::string call = line.substr(0, line.find(" -> "));
    if (call.rfind("isc_dsql_prepare ", 0) == 0) call = call.substr(0, call.find(" sql="));
    calls.push_back(call + line.substr(line.find(" -> ")));
  }
  return calls;
}

// Where the text test and the server agree, asking the server changes no
// client call: each kind is opened or executed exactly as before.
TEST(OutputSettingsFakeTest, QueryByServerMakesTodaysCallsForEveryKind) {
  struct Case {
    int kind;
    std::string sql;
  };
  const Case cases[] = {
      {1, "select id from t"},         {12, "select id from t for update"},
      {2, "insert into t values (1)"}, {5, "create table x (a int)"},
      {8, "execute procedure p"},      {0, "whatever"},
      {9, "set transaction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sql);
    const std::string script =
        "statement\n  kind " + std::to_string(c.kind) +
        (c.kind == 1 || c.kind == 12 || c.kind == 8 ? "\n  column ID SQL_LONG\n  row 7\n  row 8\n"
                                                    : "\n");
    FakeRun by_text(script);
    WriteSettings(by_text, "OutFile=out.txt\r\n");
    ProcessResult text_run = by_text.Run(With(c.sql));
    FakeRun by_server(script);
    WriteSettings(by_server, "OutFile=out.txt\r\nQueryBy=Server\r\n");
    ProcessResult server_run = by_server.Run(With(c.sql));
    EXPECT_EQ(server_run.exit_status, text_run.exit_status);
    EXPECT_EQ(Masked(server_run.output), Masked(text_run.output));
    EXPECT_EQ(by_server.TraceLines(), by_text.TraceLines());
    EXPECT_EQ(ReadFile(by_server.program().File("out.txt")),
              ReadFile(by_text.program().File("out.txt")));
  }
}

// Where the text test fails, the server's kind decides: a select after a
// comment, a common table expression and a selectable block are opened with
// the calls of a select, and their rows are written.
TEST(OutputSettingsFakeTest, QueryByServerOpensWhatTheTextTestCantTell) {
  const std::string script = "statement\n  kind 1\n  column ID SQL_LONG\n  row 7\n  row 8\n";
  FakeRun plain_select(script);
  ASSERT_EQ(plain_select.Run(With("select id from t")).exit_status, 0);
  for (const std::string sql :
       {"/* ids */ select id from t", "with s as (select id from t) select id from s",
        "execute block returns (id int) as begin id = 7; suspend; id = 8; suspend; end"}) {
    SCOPED_TRACE(sql);
    FakeRun by_text(script);
    EXPECT_EQ(by_text.Run(With(sql)).exit_status, 1);  // "use Open for a Select Statement"
    FakeRun by_server(script);
    WriteSettings(by_server, "QueryBy=Server\r\n");
    ProcessResult r = by_server.Run(With(sql));
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_NE(r.output.find("> Found SQL Result: 2 rows\r\n"), std::string::npos);
    EXPECT_EQ(Result(by_server), "7\r\n8\r\n");
    EXPECT_EQ(CallsWithoutText(by_server), CallsWithoutText(plain_select));
  }
}

}  // namespace
