/*
 * Checks the marker scan that runs on SQL text before it is sent. ScanMarkers returns the text as
 * sent, with each marker replaced by one '?' and every line end made CR LF, along with the names
 * of all markers and, separately, the names of the ':' markers alone as parameters. Scan folds
 * success and an EIBClientError failure into one ScanResult, so that tables of cases can compare
 * them. ExpectScans runs tables that must scan without error. The failure tests compare the whole
 * message: a fixed parse-error heading followed by a reason.
 */
#include "db/param_markers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/ib_errors.h"

namespace {

using namespace std::string_literals;
using Names = std::vector<std::string>;

// The scan's outcome in one string: the error message when it fails.
struct ScanResult {
  std::string sent_text;
  // One name per marker of either kind, in the order found and with repeats kept; a quoted name is
  // stored without its quotes.
  Names marker_names;
  Names parameters;
  // Empty on success. On failure the other fields are left empty, so a test that checks only them
  // still sees the failure.
  std::string error;
};

// Only EIBClientError is turned into a result; any other exception reaches the test framework as
// an error.
ScanResult Scan(const std::string& sql_text) {
  try {
    MarkerScan scan = ScanMarkers(sql_text);
    return {scan.sent_text, scan.marker_names, scan.parameters, ""};
  } catch (const EIBClientError& e) {
    return {"", {}, {}, e.message()};
  }
}

struct ScanCase {
  const char* name;
  std::string sql_text;
  std::string sent_text;
  Names marker_names;
};

// Checks the error, sent_text and marker_names only; the parameters are checked by
// ParametersAreTheColonMarkers.
void ExpectScans(const std::vector<ScanCase>& cases) {
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ScanResult result = Scan(c.sql_text);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.sent_text, c.sent_text);
    EXPECT_EQ(result.marker_names, c.marker_names);
  }
}

TEST(ScanMarkersTest, TextWithoutMarkers) {
  ExpectScans({
      {"empty text", "", "", {}},
      {"plain text", "SELECT * FROM T\r\n", "SELECT * FROM T\r\n", {}},
      {"CR LF added after the last line", "SELECT 1", "SELECT 1\r\n", {}},
      {"lone LF", "SELECT *\nFROM T\n", "SELECT *\r\nFROM T\r\n", {}},
      {"lone CR", "SELECT *\rFROM T\r", "SELECT *\r\nFROM T\r\n", {}},
      {"LF CR is two line ends", "a\n\rb\r\n", "a\r\n\r\nb\r\n", {}},
      {"line break inside a string", "'a\nb'\r\n", "'a\r\nb'\r\n", {}},
      {"NUL stays", "a\0b\r\n"s, "a\0b\r\n"s, {}},
      {"time in apostrophes", "WHERE T = '12:30'\r\n", "WHERE T = '12:30'\r\n", {}},
      {"marker characters in double quotes",
       "SELECT \"A:B?\" FROM T\r\n",
       "SELECT \"A:B?\" FROM T\r\n",
       {}},
      {"doubled apostrophe keeps the string open", "'it''s :x'\r\n", "'it''s :x'\r\n", {}},
      {"other quote inside a string", "'a\":x'\r\n", "'a\":x'\r\n", {}},
      {"marker in a block comment", "/* :ID ? */ SELECT 1\r\n", "/* :ID ? */ SELECT 1\r\n", {}},
      {"quote in a block comment", "/* don't */ SELECT 1\r\n", "/* don't */ SELECT 1\r\n", {}},
      {"slash star slash does not close", "/*/ :a */\r\n", "/*/ :a */\r\n", {}},
      {"comment closing at the last byte", "SELECT 1 /**/", "SELECT 1 /**/\r\n", {}},
      {"star slash outside a comment is plain", "SELECT 2*/3\r\n", "SELECT 2*/3\r\n", {}},
  });
}

// A marker is ':' or '?' followed either by a name of letters, digits, '_' and '$', where a digit
// may lead, or by a double-quoted name that may hold any byte. The first other byte ends the name:
// in ':Ab_9$x+1' the '+' does, which gives '?+1'. A line break also ends a name, and it is still
// made CR LF.
TEST(ScanMarkersTest, Markers) {
  ExpectScans({
      {"colon marker",
       "SELECT * FROM T WHERE ID = :ID\r\n",
       "SELECT * FROM T WHERE ID = ?\r\n",
       {"ID"}},
      {"marker at the very end", "WHERE A = :A", "WHERE A = ?\r\n", {"A"}},
      {"question mark with a name", "WHERE A = ?A\r\n", "WHERE A = ?\r\n", {"A"}},
      {"numbered in order", "VALUES (:z, :a, :z)\r\n", "VALUES (?, ?, ?)\r\n", {"z", "a", "z"}},
      {"name bytes", ":Ab_9$x+1\r\n", "?+1\r\n", {"Ab_9$x"}},
      {"name starting with a digit", ":1\r\n", "?\r\n", {"1"}},
      {"quoted name", "WHERE A = :\"x y\"\r\n", "WHERE A = ?\r\n", {"x y"}},
      {"quoted name may hold anything", ":\"a:b'/*\"\r\n", "?\r\n", {"a:b'/*"}},
      {"empty quoted name", ":\"\" \r\n", "? \r\n", {""}},
      {"marker after a string",
       "WHERE S = 'it''s' AND I = :I\r\n",
       "WHERE S = 'it''s' AND I = ?\r\n",
       {"I"}},
      {"marker after a comment", "/* c */:x\r\n", "/* c */?\r\n", {"x"}},
      {"backquote is plain", "`:x`\r\n", "`?`\r\n", {"x"}},
      {"line break inside a marker line", ":a\rb\r\n", "?\r\nb\r\n", {"a"}},
  });
}

// The byte right after a name is written without being looked at.
TEST(ScanMarkersTest, ByteAfterANameIsNotExamined) {
  // In ':a::b' the name 'a' ends at the first extra colon, which is copied without being looked
  // at. The second colon then starts marker 'b', which gives '?:?'. By the same rule, a '"' right
  // after a closed quoted name opens nothing, and the CR after a name still pairs with its LF.
  ExpectScans({
      {"colon after a name", ":a:b\r\n", "?:b\r\n", {"a"}},
      {"two colons after a name", ":a::b\r\n", "?:?\r\n", {"a", "b"}},
      {"question mark after a name", ":a?b\r\n", "??b\r\n", {"a"}},
      {"apostrophe after a name opens no string", ":a'b\r\n", "?'b\r\n", {"a"}},
      {"double quote after a quoted name", ":\"x\"\"y\r\n", "?\"y\r\n", {"x"}},
      {"slash after a name opens no comment", ":a/* :b */\r\n", "?/* ? */\r\n", {"a", "b"}},
      {"CR after a name, LF read after it", ":a\r\n", "?\r\n", {"a"}},
      {"only one byte skipped", ":a :b\r\n", "? ?\r\n", {"a", "b"}},
  });
}

struct FailCase {
  const char* name;
  std::string sql_text;
  const char* reason;
};

TEST(ScanMarkersTest, Failures) {
  // A '?' or ':' must be followed by a name byte or a quote, so a blank, ')', an operator, a line
  // end, the end of the text or a byte from 128 up fails. The scan knows no '--' comment, so an
  // apostrophe in one opens a string. A string whose closing apostrophe is the last byte still
  // fails, while a block comment that closes there scans (see TextWithoutMarkers).
  const std::vector<FailCase> cases = {
      {"two colons", "SELECT a::b FROM T\r\n", "Parameter name expected"},
      {"question mark and blank", "WHERE A = ? \r\n", "Parameter name expected"},
      {"question mark in parentheses", "VALUES (?)\r\n", "Parameter name expected"},
      {"marker before a line break", "WHERE A = :\r\n", "Parameter name expected"},
      {"marker as the last byte", "WHERE A = :", "Parameter name expected"},
      {"marker before an operator", ":+1\r\n", "Parameter name expected"},
      {"marker before a byte from 128 up", ":\xe4\r\n", "Parameter name expected"},
      {"unclosed string", "WHERE A = 'x\r\n", "EOF in string detected"},
      {"apostrophe in a line comment", "SELECT A -- don't\r\nFROM T\r\n", "EOF in string detected"},
      {"closing quote as the last byte", "SELECT 'x'", "EOF in string detected"},
      {"doubled quote before the end", "'x''\r\n", "EOF in string detected"},
      {"opening quote as the last byte", "SELECT '", "EOF in string detected"},
      {"unclosed quoted marker name", "WHERE A = :\"x\r\n", "EOF in string detected"},
      {"unclosed comment", "/* x\r\n", "EOF in comment detected"},
      {"star as the last byte", "/* x *", "EOF in comment detected"},
      {"comment opened at the end", "SELECT 1 /*", "EOF in comment detected"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Scan(c.sql_text).error, std::string("SQL Parse Error:\r\n\r\n") + c.reason);
  }
}

// The parameters are the ":" markers, names and order as the scan found
// them: whatever is no marker is no parameter either, so binding never looks
// for a marker that isn't there.
TEST(ScanMarkersTest, ParametersAreTheColonMarkers) {
  struct Case {
    const char* name;
    std::string sql_text;
    Names parameters;
  };
  // In '(?a, :b, ?c, :d)' all four are markers but only b and d are parameters. In ':a:b' the
  // colon right after 'a' is copied unexamined, so 'b' is neither a marker nor a parameter.
  const std::vector<Case> cases = {
      {"no colon", "SELECT * FROM T\r\n", {}},
      {"one parameter", "SELECT * FROM T WHERE ID = :ID\r\n", {"ID"}},
      {"in order found", "INSERT INTO T VALUES (:Z, :A)\r\n", {"Z", "A"}},
      {"repeats are kept", "WHERE :x = :x\r\n", {"x", "x"}},
      {"a question mark is a marker, no parameter", "VALUES (?a, :b, ?c, :d)\r\n", {"b", "d"}},
      {"quoted name without its quotes", "WHERE A = :\"x y\"\r\n", {"x y"}},
      {"markers glued by an operator are two", "WHERE A = :a+:b\r\n", {"a", "b"}},
      {"the byte after a name is no marker", "WHERE A = :a:b\r\n", {"a"}},
      {"a colon in a block comment", "SELECT ID FROM T /* note: x */\r\n", {}},
      {"a marker in a block comment", "SELECT * FROM T /* :ID */\r\n", {}},
      {"a colon in a quoted text", "WHERE T = '12:30' AND ID = :ID\r\n", {"ID"}},
      {"an apostrophe in a quoted name, a colon in a quoted text",
       "select 1 as \"it's\", 'p: q' from rdb$database\r\n",
       {}},
      {"a colon in a quoted name", "SELECT \"A:B\" FROM T WHERE ID = :ID\r\n", {"ID"}},
      {"a backquote quotes nothing", "`:x`\r\n", {"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScanResult result = Scan(c.sql_text);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.parameters, c.parameters);
  }
}

// The body of an EXECUTE BLOCK, after the AS that opens it, holds the block's
// own variables: sent as they stand. Its parameter list holds markers.
TEST(ScanMarkersTest, TheBodyOfAnExecuteBlockHoldsNoMarkers) {
  struct Case {
    const char* name;
    std::string sql_text;
    std::string sent_text;
    Names marker_names;
  };
  // The ':i' in the body names the block's own variable, so the whole text goes out unchanged
  // apart from the CR LF appended after it.
  const std::string body =
      "execute block returns (a integer) as declare i integer = 2; begin "
      "for select id from t where id > :i into a do suspend; end";
  // The body rule applies only when EXECUTE and BLOCK are the first two words of the text, after
  // any blanks and block comments and in any letter case. The body starts at the first AS that
  // stands as a whole word outside quotes and comments. Without an AS, or with EXECUTE BLOCK
  // later, after another word or after a marker, every marker is replaced.
  const std::vector<Case> cases = {
      {"a variable in the body", body, body + "\r\n", {}},
      {"after blanks and block comments, in any letter case",
       "\r\n /* one */ EXECUTE/* two */\tBlock\nAS begin x = :y; z = ?w; end\r\n",
       "\r\n /* one */ EXECUTE/* two */\tBlock\r\nAS begin x = :y; z = ?w; end\r\n",
       {}},
      {"markers in the parameter list stay",
       "EXECUTE BLOCK (X INTEGER = :X, Y INTEGER = ?Y) RETURNS (Z INTEGER) AS "
       "BEGIN Z = :X + :Y; SUSPEND; END\r\n",
       "EXECUTE BLOCK (X INTEGER = ?, Y INTEGER = ?) RETURNS (Z INTEGER) AS "
       "BEGIN Z = :X + :Y; SUSPEND; END\r\n",
       {"X", "Y"}},
      {"AS in a quoted text, a quoted name, a comment or a word opens nothing",
       "execute block (s varchar(5) = 'as', \"AS\" integer = :a /* as */, alias integer = :b) "
       "returns (has integer) as begin has = :a; end\r\n",
       "execute block (s varchar(5) = 'as', \"AS\" integer = ? /* as */, alias integer = ?) "
       "returns (has integer) as begin has = :a; end\r\n",
       {"a", "b"}},
      {"a quoted text in the body still counts",
       "execute block as begin x = ':'; y = :y; end\r\n",
       "execute block as begin x = ':'; y = :y; end\r\n",
       {}},
      {"no AS: markers throughout",
       "execute block (x integer = :x)\r\n",
       "execute block (x integer = ?)\r\n",
       {"x"}},
      {"EXECUTE BLOCK later in the text",
       "select :x from t; execute block as begin :y; end\r\n",
       "select ? from t; execute block as begin ?; end\r\n",
       {"x", "y"}},
      {"a word between",
       "execute procedure block as :x\r\n",
       "execute procedure block as ?\r\n",
       {"x"}},
      {"one word", "executeblock as :x\r\n", "executeblock as ?\r\n", {"x"}},
      {"a marker before", ":a execute block as :b\r\n", "? execute block as ?\r\n", {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ScanResult result = Scan(c.sql_text);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.sent_text, c.sent_text);
    EXPECT_EQ(result.marker_names, c.marker_names);
  }
  // Strings are still tracked inside the body, so an unclosed one fails just as it does elsewhere.
  EXPECT_EQ(Scan("execute block as begin x = 'open; end\r\n").error,
            "SQL Parse Error:\r\n\r\nEOF in string detected");
}

}  // namespace
