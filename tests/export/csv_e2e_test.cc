// A CSV result read back by another program: Python's csv module gets the
// same fields that went into Firebird, whatever delimiters, quotes, line
// breaks and empty texts the values hold, for each form of the file.
#include <optional>

#include <gtest/gtest.h>

#include "firebird.h"
#include "qelt.h"

namespace {

using Value = std::optional<std::string>;

struct Row {
  int k;
  Value text;
  const char* number;  // a NUMERIC(9,2) literal, or NULL
};

const Row kRows[] = {
    {1, "plain", "12.50"},
    {2, "a,b", "-0.05"},
    {3, "a;b", "1000000.00"},
    {4, "say \"hi\"", "0"},
    {5, "\"", "NULL"},
    {6, "cr\ronly", "1.25"},
    {7, "lf\nonly", "2"},
    {8, "crlf\r\nend", "3"},
    {9, "", "4"},
    {10, std::nullopt, "5"},
    {11, " lead and trail ", "6"},
    {12, "tab\there", "7"},
    {13, "\"\r\n,;\t", "8"},
    {14, "\\N", "9"},
    {15, "NULL", "10"},
    {16, "M\xc3\xbcller", "11"},
    {17, "\"\"", "12"},
};

// Reads the CSV file argv[1] with the delimiter argv[2], a byte-order mark
// at its start dropped, and prints each row's fields in hex, one row a line.
const char kReader[] =
    "import csv, io, sys\n"
    "data = open(sys.argv[1], 'rb').read()\n"
    "if data.startswith(b'\\xef\\xbb\\xbf'): data = data[3:]\n"
    "text = data.decode('latin-1')\n"
    "for row in csv.reader(io.StringIO(text, newline=''), delimiter=sys.argv[2]):\n"
    "    print(' '.join(field.encode('latin-1').hex() for field in row))\n";

TEST(CsvTest, PythonsCsvModuleReadsTheFieldsBack) {
  TempDir data;
  const std::string database = data.File("csv.fdb");
  std::string script =
      "CREATE TABLE T (K INTEGER NOT NULL, V VARCHAR(60), BL BLOB SUB_TYPE TEXT, N "
      "NUMERIC(9,2));\n";
  for (const Row& row : kRows) {
    script += "INSERT INTO T VALUES (" + std::to_string(row.k) + ", " + FirebirdText(row.text) +
              ", " + FirebirdText(row.text) + ", " + row.number + ");\n";
  }
  CreateDatabase(database, script);
  const std::string reader = data.File("read.py");
  WriteFile(reader, kReader);

  struct Form {
    std::string keys;
    std::string delimiter;
    std::string null_text;
    char decimal_separator;
    bool header;
  };
  const Form forms[] = {
      {"Format=CSV\r\n", ",", "", '.', false},
      // What a spreadsheet with a German locale reads.
      {"Format=CSV\r\nDelimiter=;\r\nDecimalSeparator=,\r\nHeader=Yes\r\nBom=Yes\r\n", ";", "", ',',
       true},
      {"Format=CSV\r\nDelimiter=,\r\nDecimalSeparator=,\r\n", ",", "", ',', false},
      {"Format=CSV\r\nQuote=All\r\nLineEnding=LF\r\nDelimiter=\"\t\"\r\nHeader=Yes\r\n", "\t", "",
       '.', true},
      {"Format=CSV\r\nNull=NULL\r\nLineEnding=LF\r\n", ",", "NULL", '.', false},
  };
  for (const Form& form : forms) {
    SCOPED_TRACE(form.keys);
    ProgramDir program;
    const std::string result = data.File("result.csv");
    WriteFile(program.File("qelt.ini"), "[SELECT]\r\nOutFile=" + result + "\r\n" + form.keys);
    ProcessOptions options;
    options.arguments = {database, "SYSDBA", "masterkey", "select k, v, bl, n from t order by k"};
    options.environment = {{"LC_ALL", "C"}};
    ProcessResult exported = program.Run(options);
    ASSERT_EQ(exported.exit_status, 0) << exported.output;

    ProcessOptions python;
    python.arguments = {reader, result, form.delimiter};
    ProcessResult read = RunProcess("/usr/bin/python3", python);
    ASSERT_EQ(read.exit_status, 0) << read.error_output;

    std::string expected =
        form.header ? Hex("K") + " " + Hex("V") + " " + Hex("BL") + " " + Hex("N") + "\n" : "";
    for (const Row& row : kRows) {
      std::string number = row.number;
      if (number == "NULL") {
        number = form.null_text;
      } else {
        // The text qelt gives a NUMERIC(9,2): no trailing zeros.
        if (number.find('.') != std::string::npos) {
          while (number.back() == '0') number.pop_back();
          if (number.back() == '.') number.pop_back();
          if (number == "-0" || number.empty()) number = "0";
        }
        for (char& c : number) {
          if (c == '.') c = form.decimal_separator;
        }
      }
      const std::string text = row.text ? *row.text : form.null_text;
      expected +=
          Hex(std::to_string(row.k)) + " " + Hex(text) + " " + Hex(text) + " " + Hex(number) + "\n";
    }
    EXPECT_EQ(read.output, expected);
  }
}

}  // namespace
