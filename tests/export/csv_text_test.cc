/*
 * Tests of QuoteCsvFrom and DoubleQuotesFrom, which both rewrite a string in place from a given
 * offset. Each case builds a prefix followed by a value, passes the offset where the value starts,
 * and compares the whole string, so any change to the prefix fails too. The quoting cases cover
 * the delimiter, quotes, CR, LF, empty values against the null text, and the quote-all flag.
 */
#include "export/csv_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The value after a prefix that must stay as it is.
std::string Quoted(const std::string& value, const CsvQuoting& quoting) {
  // "before," is 7 bytes long, so offset 7 is the first byte of the value.
  std::string out = "before," + value;
  QuoteCsvFrom(7, quoting, &out);
  return out;
}

TEST(CsvTextTest, QuotesWhatWouldBreakTheFieldOrReadAsNull) {
  CsvQuoting comma;
  // With null_text set to "\N", an empty value no longer reads as NULL and stays bare, while a
  // value equal to "\N" must be quoted.
  CsvQuoting semicolon_with_null;
  semicolon_with_null.delimiter = ';';
  semicolon_with_null.null_text = "\\N";
  CsvQuoting all;
  all.all = true;
  struct Case {
    const char* name;
    std::string value;
    // A reference to one of the three locals above, so the case table must not outlive them.
    const CsvQuoting& quoting;
    std::string written;
  };
  const Case cases[] = {
      {"plain", "abc", comma, "abc"},
      {"blanks stay bare", " a b ", comma, " a b "},
      {"delimiter", "a,b", comma, "\"a,b\""},
      {"another delimiter's byte", "a,b", semicolon_with_null, "a,b"},
      {"its own delimiter", "a;b", semicolon_with_null, "\"a;b\""},
      {"quotes doubled", "say \"hi\"", comma, "\"say \"\"hi\"\"\""},
      {"a lone quote", "\"", comma, "\"\"\"\""},
      {"CR", "a\rb", comma, "\"a\rb\""},
      {"LF", "a\nb", comma, "\"a\nb\""},
      {"TAB is no break", "a\tb", comma, "a\tb"},
      {"empty, NULL being empty", "", comma, "\"\""},
      {"empty, NULL being \\N", "", semicolon_with_null, ""},
      {"the null text", "\\N", semicolon_with_null, "\"\\N\""},
      {"more than the null text", "\\N2", semicolon_with_null, "\\N2"},
      {"all", "abc", all, "\"abc\""},
      {"all, empty", "", all, "\"\""},
      {"all, quotes doubled", "a\"b,", all, "\"a\"\"b,\""},
      {"every special at once", "\"\r\n,\"", comma, "\"\"\"\r\n,\"\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Quoted(c.value, c.quoting), "before," + c.written);
  }
}

TEST(CsvTextTest, DoublesQuotesFromWhereAPieceStarts) {
  struct Case {
    std::string before, piece, written;
  };
  const Case cases[] = {
      {"\"a\"", "bc", "\"a\"bc"},
      {"\"", "\"", "\"\"\""},
      {"x", "a\"\"b\"", "xa\"\"\"\"b\"\""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before + c.piece);
    std::string out = c.before + c.piece;
    // Only quotes at or after the offset are doubled, so "\"a\"" followed by "bc" keeps the
    // prefix's quotes single; no enclosing quotes are added.
    DoubleQuotesFrom(c.before.size(), &out);
    EXPECT_EQ(out, c.written);
  }
}

}  // namespace
