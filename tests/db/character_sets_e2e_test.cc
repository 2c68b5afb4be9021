// CHAR values of a multi-byte character set against the real embedded
// engine: the server gives each the room of its widest characters, filled
// with blanks; the file gets the value's own characters.
#include <gtest/gtest.h>

#include "firebird.h"
#include "qelt.h"

namespace {

TEST(CharacterSetsEngineTest, AMultiByteCharHoldsItsDeclaredCharacters) {
  TempDir data;
  ProgramDir program;
  const std::string database = data.File("utf8.fdb");
  CreateDatabase(database,
                 "CREATE TABLE T (A CHAR(3), B CHAR(10), C VARCHAR(10), "
                 "D CHAR(4) CHARACTER SET WIN1252, E CHAR(2) CHARACTER SET OCTETS);\n"
                 "INSERT INTO T VALUES ('\xc3\xa4\xc3\xb6\xc3\xbc', 'abc', 'abc', 'x', 'y');\n",
                 3, "UTF8");
  ProcessResult r = program.Run({database, "SYSDBA", "masterkey", "select * from t"});
  ASSERT_EQ(r.exit_status, 0) << r.output;
  // 6 and 10 bytes, not 12 and 40; the one-byte sets as they were.
  EXPECT_EQ(ReadFile(program.File("qeltresult.txt")),
            "\xc3\xa4\xc3\xb6\xc3\xbc\tabc       \tabc\tx   \ty\r\n");
}

}  // namespace
