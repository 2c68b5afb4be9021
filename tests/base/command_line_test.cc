/*
 * Tests that SplitCommandLine drops the program name and cuts a raw command line into arguments at
 * runs of codes 1 to 32, joins quoted and plain stretches, and stops at NUL, and that
 * ArgumentsFromArgv takes each argv element after the first as it stands. Every table row runs
 * under SCOPED_TRACE with its name, so a failing row shows which case broke.
 */
#include "base/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;
using Args = std::vector<std::string>;

// One row of a split table: a name shown on failure, the raw line, and the arguments expected
// after the program name.
struct SplitCase {
  const char* name;
  std::string command_line;
  Args expected;
};

// Compares whole vectors, so an extra, missing or reordered argument fails the row just as a
// changed one does.
void ExpectSplits(const std::vector<SplitCase>& cases) {
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SplitCommandLine(c.command_line), c.expected);
  }
}

TEST(SplitCommandLineTest, ProgramNameIsNotAnArgument) {
  ExpectSplits({
      {"empty line", "", {}},
      {"name alone", "qelt.exe", {}},
      {"name and blanks", "  qelt.exe  ", {}},
      {"arguments after the name", "qelt a b", {"a", "b"}},
      {"quoted name with a blank", "\"C:\\Program Files\\qelt.exe\" a", {"a"}},
      {"quoted name glued to an argument", "\"qelt\"a b", {"b"}},
  });
}

// The separator also trails the last argument, so each code is checked for leaving no empty
// argument at the end; code 0 is left out because NUL ends the line instead.
TEST(SplitCommandLineTest, EveryCodeFrom1To32Separates) {
  for (int code = 1; code <= 32; ++code) {
    SCOPED_TRACE(code);
    const std::string separator(1, static_cast<char>(code));
    EXPECT_EQ(SplitCommandLine("qelt" + separator + "a" + separator + "b" + separator),
              (Args{"a", "b"}));
  }
}

// The "s" suffix keeps the embedded NUL inside the std::string; a plain literal would be cut at
// the NUL before the split ever saw it.
TEST(SplitCommandLineTest, Separators) {
  ExpectSplits({
      {"a run is one separation", "qelt \t\r\n\x01\x1f a \x0b\x0c  b", {"a", "b"}},
      {"DEL is ordinary",
       "qelt a\x7f"
       "b",
       {"a\x7f"
        "b"}},
      {"bytes from 128 up are ordinary", "qelt \x80\xa0\xff \xe4x", {"\x80\xa0\xff", "\xe4x"}},
      {"NBSP does not separate",
       "qelt a\xa0"
       "b",
       {"a\xa0"
        "b"}},
      {"NUL ends the line", "qelt a\0b c"s, {"a"}},
      {"NUL right after a separator", "qelt a \0b"s, {"a"}},
  });
}

// Each quote toggles quoted mode and is itself dropped, so "SELECT ""X"" FROM T" closes after the
// blank, reopens and closes around nothing, then reads X and the rest, giving SELECT X FROM T.
TEST(SplitCommandLineTest, QuotedStretches) {
  ExpectSplits({
      {"quoted and plain stretches join", "qelt ab\"c d\"e", {"abc de"}},
      {"separators inside quotes belong", "qelt \"a b\" c", {"a b", "c"}},
      {"control codes inside quotes belong", "qelt \"a\tb\r\nc\"", {"a\tb\r\nc"}},
      {"quoted SQL loses its inner quotes",
       "qelt \"SELECT \"\"X\"\" FROM T\"",
       {"SELECT X FROM T"}},
      {"several stretches", "qelt a\"b\"c\"d\"e", {"abcde"}},
      {"empty stretch inside an argument", "qelt a\"\"b", {"ab"}},
      {"quote after an argument's start", "qelt a\" b\" c", {"a b", "c"}},
      {"unterminated quote runs to the end", "qelt \"a b", {"a b"}},
      {"unterminated quote after an argument", "qelt x \"a b ", {"x", "a b "}},
      {"lone quote at the end is no argument", "qelt a \"", {"a"}},
      {"pair and a lone quote at the end", "qelt a \"\"\"", {"a"}},
      {"lone quote alone after the name", "qelt \"", {}},
      {"backslash is ordinary", "qelt C:\\dir\\ x", {"C:\\dir\\", "x"}},
      {"backslash does not escape a quote", "qelt \"a\\\" b", {"a\\", "b"}},
  });
}

// An empty quote pair standing alone gives no argument, unlike an empty argv element, so the
// arguments after it move up one place.
TEST(SplitCommandLineTest, EmptyQuotePairsGiveNoArgument) {
  ExpectSplits({
      {"empty pair moves the rest up", "qelt db user \"\" sql", {"db", "user", "sql"}},
      {"pair right after the name", "qelt \"\" a", {"a"}},
      {"pair at the end", "qelt a \"\"", {"a"}},
      {"pairs in a row", "qelt \"\"\"\" \"\" a", {"a"}},
      {"pair glued to an argument's start", "qelt \"\"a", {"a"}},
      {"pair then a quoted stretch", "qelt \"\"\" a\"", {" a"}},
      {"pair before the name", "\"\" qelt a", {"a"}},
  });
}

// Splitting never cuts: the run refuses an argument that is too long, rather
// than running what is left of it.
TEST(SplitCommandLineTest, LongArgumentsAreTakenWhole) {
  const std::string x5000(5000, 'x');
  ExpectSplits({
      {"plain", "qelt " + x5000 + " b", {x5000, "b"}},
      {"quoted with a blank", "qelt \"" + x5000 + " y\" b", {x5000 + " y", "b"}},
  });
}

struct ArgvCase {
  const char* name;
  std::vector<std::string> argv;
  Args expected;
};

TEST(ArgumentsFromArgvTest, Table) {
  const std::string x4096(4096, 'x');
  const std::vector<ArgvCase> cases = {
      {"program only", {"qelt"}, {}},
      {"arguments", {"qelt", "a b", "c"}, {"a b", "c"}},
      {"empty elements are arguments", {"qelt", "db", "", "pw", ""}, {"db", "", "pw", ""}},
      {"empty program name is still not counted", {"", "a"}, {"a"}},
      {"quotes and controls are the user's", {"qelt", "a\"b", "\t"}, {"a\"b", "\t"}},
      {"long arguments taken whole", {"qelt", x4096 + "y", "b"}, {x4096 + "y", "b"}},
  };
  for (const ArgvCase& c : cases) {
    SCOPED_TRACE(c.name);
    // argv needs mutable char pointers, so the strings are copied into storage, which must outlive
    // argv and is not resized once the pointers are taken.
    std::vector<std::string> storage = c.argv;
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(&s[0]);
    // The trailing null follows the C argv convention; the count passed in covers only the
    // strings.
    argv.push_back(nullptr);
    EXPECT_EQ(ArgumentsFromArgv(static_cast<int>(storage.size()), argv.data()), c.expected);
  }
}

// A count of zero with a null argv gives no arguments, without reading any element.
TEST(ArgumentsFromArgvTest, NoArgvAtAll) { EXPECT_TRUE(ArgumentsFromArgv(0, nullptr).empty()); }

}  // namespace
