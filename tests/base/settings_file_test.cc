/*
 * Checks how SettingsFile answers lookups by section and key in INI text that is handed to it as a
 * string, so no file on disk is read. Most cases go through ExpectLookups, which asks ValueOr for
 * OutFile in SELECT with the marker "<default>" as the fallback, so each expected text shows
 * whether a value was found. Value, which reports an empty value as no value, and Choice, which
 * turns a value into the index of one of a list of words or throws EArgumentError, are checked on
 * their own. Repeated lookups on one object are checked too.
 */
#include "base/settings_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/errors.h"

namespace {

// One lookup: a name for the trace, the whole file content, and the text ValueOr should give back.
struct LookupCase {
  const char* name;
  std::string content;
  std::string expected;  // "<default>" when the default comes back
};

// The value of `key` in `section` of a file holding `content`, or `fallback`.
std::string Lookup(const std::string& content, const std::string& section, const std::string& key,
                   const std::string& fallback) {
  // Builds a fresh SettingsFile for every call, named qelt.ini, so no case sees another case's
  // content.
  return SettingsFile("qelt.ini", content).ValueOr(section, key, fallback);
}

// Every lookup asks for OutFile in SELECT, as the program does.
void ExpectLookups(const std::vector<LookupCase>& cases) {
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Lookup(c.content, "SELECT", "OutFile", "<default>"), c.expected);
  }
}

// A found value loses the blanks around it but keeps everything after the first equals sign,
// further equals signs and semicolons included. An empty or blank value still counts as found
// here, unlike with Value.
TEST(SettingsFileTest, PlainEntry) {
  ExpectLookups({
      {"section and key", "[SELECT]\r\nOutFile=C:\\out\\rows.txt\r\n", "C:\\out\\rows.txt"},
      {"no line break at the end", "[SELECT]\r\nOutFile=rows.txt", "rows.txt"},
      {"among other sections and keys",
       "[FORMAT]\nOutFile=no\n[SELECT]\nOther=no\nOutFile=yes\nMore=no\n[X]\n", "yes"},
      {"empty value is a value", "[SELECT]\nOutFile=\n", ""},
      {"blank value is empty", "[SELECT]\nOutFile= \t \n", ""},
      {"later equals signs belong to the value", "[SELECT]\nOutFile=a=b\n", "a=b"},
      {"semicolon inside a value is kept", "[SELECT]\nOutFile=a;b\n", "a;b"},
  });
}

// A key is found only inside its own section. A key before any section, in another section, after
// the next section line, or one whose name only starts like the wanted one gives the fallback.
TEST(SettingsFileTest, MissingEntriesGiveTheDefault) {
  ExpectLookups({
      {"empty content", "", "<default>"},
      {"no section", "OutFile=x\n", "<default>"},
      {"other section", "[INSERT]\nOutFile=x\n", "<default>"},
      {"section without the key", "[SELECT]\nOther=x\n", "<default>"},
      {"key in the next section", "[SELECT]\n[FORMAT]\nOutFile=x\n", "<default>"},
      {"longer key name", "[SELECT]\nOutFile2=x\n", "<default>"},
      {"longer section name", "[SELECTS]\nOutFile=x\n", "<default>"},
      {"line without equals is no key", "[SELECT]\nOutFile\n", "<default>"},
      {"section line without ] is ignored", "[SELECT\nOutFile=x\n", "<default>"},
  });
}

// Section and key names compare without regard to ASCII case or to blanks around them, and
// whatever follows the closing ] on a section line is dropped.
TEST(SettingsFileTest, NamesIgnoreAsciiCaseAndBlanks) {
  ExpectLookups({
      {"lower case", "[select]\noutfile=x\n", "x"},
      {"mixed case", "[SeLeCt]\nOUTFILE=x\n", "x"},
      {"blanks around everything", " \t[ \tSELECT\t ] \n\t OutFile \t=\t a b \t\n", "a b"},
      {"text after ] is ignored", "[SELECT] ; the export\nOutFile=x\n", "x"},
      {"blank inside a name matters", "[SELECT]\nOut File=x\n", "<default>"},
  });
  // Only A to Z fold: an umlaut's two cases are different names.
  EXPECT_EQ(Lookup("[\xc4]\nK=v\n", "\xe4", "K", "d"), "d");
  // The section byte must match as it stands, while the key k still folds to K, so v is found.
  EXPECT_EQ(Lookup("[\xc4]\nK=v\n", "\xc4", "k", "d"), "v");
}

// Only the first [SELECT] section is searched, even when a later one, in any case, holds the key.
// Within it the first matching key wins. Lines that are neither keys nor valid section lines are
// skipped without ending the section.
TEST(SettingsFileTest, FirstSectionAndFirstKeyWin) {
  ExpectLookups({
      {"first key", "[SELECT]\nOutFile=1\noutfile=2\n", "1"},
      {"key only in a repeated section", "[SELECT]\nA=1\n[SELECT]\nOutFile=2\n", "<default>"},
      {"key in the first of two sections", "[SELECT]\nOutFile=1\n[select]\nOutFile=2\n", "1"},
      {"a line without equals does not end the section", "[SELECT]\njunk\nOutFile=x\n", "x"},
      {"an ignored [ line does not end the section", "[SELECT]\n[junk\nOutFile=x\n", "x"},
  });
}

// One matching outer pair of double quotes or apostrophes is removed after the blanks around the
// value are trimmed, so blanks inside the quotes remain. A lone quote, mixed quotes or a quote on
// one side only stay as text.
TEST(SettingsFileTest, QuotesAroundTheValue) {
  ExpectLookups({
      {"double quotes", "[SELECT]\nOutFile=\"C:\\a b\\c.txt\"\n", "C:\\a b\\c.txt"},
      {"apostrophes", "[SELECT]\nOutFile='x'\n", "x"},
      {"blanks inside the quotes stay", "[SELECT]\nOutFile = \" x \" \n", " x "},
      {"empty quotes", "[SELECT]\nOutFile=\"\"\n", ""},
      {"mixed quotes stay", "[SELECT]\nOutFile=\"x'\n", "\"x'"},
      {"a lone quote stays", "[SELECT]\nOutFile=\"\n", "\""},
      {"only the outer pair goes", "[SELECT]\nOutFile=\"\"x\"\"\n", "\"x\""},
      {"quote on one side stays", "[SELECT]\nOutFile=\"x\n", "\"x"},
  });
}

// A line whose first non-blank character is a semicolon is a comment, also in front of a section.
// CR, LF and CR LF each end a line. LF CR counts as two breaks with an empty line between them,
// and the lookup passes over that line.
TEST(SettingsFileTest, CommentsAndLineEnds) {
  ExpectLookups({
      {"comment line", "[SELECT]\n;OutFile=x\n", "<default>"},
      {"indented comment line", "[SELECT]\n \t; OutFile=x\nOutFile=y\n", "y"},
      {"commented section", ";[SELECT]\nOutFile=x\n", "<default>"},
      {"LF", "[SELECT]\nOutFile=x\n", "x"},
      {"lone CR", "[SELECT]\rOutFile=x\rNext=y", "x"},
      {"CR LF", "[SELECT]\r\nOutFile=x\r\n", "x"},
      {"LF CR", "[SELECT]\n\rOutFile=x\n\r", "x"},
      {"CR does not stay in the value", "[SELECT]\r\nOutFile=\"x\"\r\n", "x"},
  });
}

// Only these three bytes, and only at the very start, are skipped. A second copy, a partial copy
// or one later in the text becomes part of the name that follows, so the section or key is not
// found. The same bytes inside a value pass through.
TEST(SettingsFileTest, AUtf8ByteOrderMarkAtTheStartIsSkipped) {
  const std::string mark = "\xEF\xBB\xBF";
  ExpectLookups({
      {"before the first section", mark + "[SELECT]\r\nOutFile=x\r\n", "x"},
      {"before a comment", mark + "; rows\n[SELECT]\nOutFile=x\n", "x"},
      {"before blanks", mark + "  [SELECT]\nOutFile=x\n", "x"},
      {"alone", mark, "<default>"},
      {"a second mark is text", mark + mark + "[SELECT]\nOutFile=x\n", "<default>"},
      {"part of a mark is text", "\xEF\xBB[SELECT]\nOutFile=x\n", "<default>"},
      {"a mark later in the text is text", "[SELECT]\n" + mark + "OutFile=x\n", "<default>"},
      {"the value's bytes stay", mark + "[SELECT]\nOutFile=/r\xC3\xA4/x\n", "/r\xC3\xA4/x"},
  });
}

// A found value and the fallback are both cut to 2047 bytes: 3000 bytes come back as 2047, and a
// value of exactly 2047 stays whole.
TEST(SettingsFileTest, ResultIsCutTo2047Bytes) {
  const std::string long_value(3000, 'v');
  EXPECT_EQ(Lookup("[SELECT]\nOutFile=" + long_value, "SELECT", "OutFile", ""),
            std::string(2047, 'v'));
  EXPECT_EQ(Lookup("[SELECT]\nOutFile=" + std::string(2047, 'v'), "SELECT", "OutFile", ""),
            std::string(2047, 'v'));
  EXPECT_EQ(Lookup("", "SELECT", "OutFile", long_value), std::string(2047, 'v'));
  // Value cuts too, and after the quotes are removed, since the result is 2047 v's rather than a
  // quote followed by 2046.
  EXPECT_EQ(
      SettingsFile("qelt.ini", "[SELECT]\nNull=\"" + long_value + "\"\n").Value("SELECT", "Null"),
      std::string(2047, 'v'));
}

// Value() is what every key but OutFile asks: an empty value is no key.
TEST(SettingsFileTest, AnEmptyValueCountsAsNoKey) {
  struct Case {
    const char* name;
    std::string content;
    std::optional<std::string> value;
  };
  // Quotes around a blank keep the blank. A value that is empty after trimming, or after removing
  // empty quotes, counts as missing.
  const Case cases[] = {
      {"a value", "[SELECT]\nNull=\\N\n", "\\N"},
      {"a blank in quotes", "[SELECT]\nNull=\" \"\n", " "},
      {"empty", "[SELECT]\nNull=\n", std::nullopt},
      {"blanks", "[SELECT]\nNull= \t\n", std::nullopt},
      {"empty quotes", "[SELECT]\nNull=\"\"\n", std::nullopt},
      {"no key", "[SELECT]\nOther=x\n", std::nullopt},
      {"no section", "[JOB]\nNull=x\n", std::nullopt},
      {"no file", "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SettingsFile("qelt.ini", c.content).Value("SELECT", "Null"), c.value);
  }
}

// One parse answers for every section and key, in any order of asking and
// as often as asked.
TEST(SettingsFileTest, OneReadingAnswersForEverySection) {
  // The later [select] section repeats SELECT, so Header stays Yes. The OutFile under DATABASE
  // must not answer for SELECT.
  const SettingsFile file("/opt/qelt/qelt.ini",
                          "[SELECT]\r\nOutFile=/data/rows.txt\r\nHeader=Yes\r\n"
                          "[JOB]\r\nTimeout=1800\r\n"
                          "[DATABASE]\r\nRole=reader\r\nOutFile=not this\r\n"
                          "[select]\r\nHeader=No\r\n");
  EXPECT_EQ(file.path(), "/opt/qelt/qelt.ini");
  // Asking everything twice shows that a lookup leaves nothing behind that would change the next
  // one.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(file.Value("DATABASE", "Role"), "reader");
    EXPECT_EQ(file.Value("Job", "timeout"), "1800");
    EXPECT_EQ(file.ValueOr("SELECT", "OutFile", "d"), "/data/rows.txt");
    EXPECT_EQ(file.Value("SELECT", "Header"), "Yes");
    EXPECT_EQ(file.Value("DATABASE", "Timeout"), std::nullopt);
    EXPECT_EQ(file.ValueOr("JOB", "OutFile", "d"), "d");
  }
}

// A word is found in any letter case, a missing or empty key is the first
// word, and anything else is refused with the words and the file's name in
// messages: qelt.ini, or the path a job named.
TEST(SettingsFileTest, ChoiceTakesOnlyItsWords) {
  const std::string text =
      "[DATABASE]\nIsolation=snapshot\nReadOnly=\nMode=Serializable\nOther=ReadCommitted\n";
  const SettingsFile file("/opt/qelt/qelt.ini", text);
  const auto words = {"ReadCommitted", "Snapshot"};
  // Section, key and word all ignore case. snapshot matches the second word, so the index is 1.
  EXPECT_EQ(file.Choice("database", "ISOLATION", words), 1u);
  // An empty value gives index 0, the first word, just as the missing key below does.
  EXPECT_EQ(file.Choice("DATABASE", "ReadOnly", {"No", "Yes"}), 0u);
  EXPECT_EQ(file.Choice("DATABASE", "Missing", {"No", "Yes"}), 0u);
  EXPECT_EQ(file.Choice("DATABASE", "Other", words), 0u);
  struct Case {
    SettingsFile file;
    std::string message;
  };
  // The first file is made with two arguments and calls itself qelt.ini in the message, although
  // its path is longer. The second passes jobs/a.ini as a third argument, and that name appears
  // instead.
  const Case cases[] = {
      {file,
       "Ungültiger Wert \"Serializable\" für Mode in qelt.ini (erlaubt: ReadCommitted, Snapshot)"},
      {SettingsFile("jobs/a.ini", text, "jobs/a.ini"),
       "Ungültiger Wert \"Serializable\" für Mode in jobs/a.ini (erlaubt: ReadCommitted, "
       "Snapshot)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.name());
    try {
      // Serializable is not among the words, so Choice must throw. Returning at all counts as a
      // failure.
      c.file.Choice("DATABASE", "Mode", words);
      ADD_FAILURE() << "taken";
    } catch (const EArgumentError& error) {
      // The message quotes the value, names the key and the file, and lists the allowed words in
      // the order they were given.
      EXPECT_EQ(error.message(), c.message);
    }
  }
}

}  // namespace
