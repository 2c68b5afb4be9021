#include "base/ascii.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <string>

#include "base/settings_file.h"
#include "export/date_pattern.h"
#include "export/format_settings.h"

namespace {

// Under a Turkish character set "i" folds to the dotted capital I (0xDD in
// ISO-8859-9) and "I" to the dotless small i (0xFD), so the C library's case
// functions no longer match the ASCII letters. The locale is made with
// localedef in a directory of the test's own; LC_CTYPE alone is switched, as
// the program's own start-up does.
class TurkishCharacterSet : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char dir_template[] = "/tmp/qelt-locale-XXXXXX";
    if (mkdtemp(dir_template) == nullptr) return;
    dir_ = dir_template;
    std::string command =
        "localedef -i tr_TR -f ISO-8859-9 " + dir_ + "/tr_TR.ISO-8859-9 >/dev/null 2>&1";
    // localedef warns, and may exit non-zero, on the locale's own oddities;
    // whether the locale can be used is what counts.
    (void)std::system(command.c_str());
  }

  static void TearDownTestSuite() {
    if (!dir_.empty()) (void)std::system(("rm -rf " + dir_).c_str());
  }

  void SetUp() override {
    setenv("LOCPATH", dir_.c_str(), 1);
    if (dir_.empty() || std::setlocale(LC_CTYPE, "tr_TR.ISO-8859-9") == nullptr) {
      unsetenv("LOCPATH");
      GTEST_SKIP() << "localedef could not make tr_TR.ISO-8859-9";
    }
    // The fault the helpers guard against, seen in this very process.
    ASSERT_NE(std::toupper('i'), 'I');
  }

  void TearDown() override {
    std::setlocale(LC_CTYPE, "C");
    unsetenv("LOCPATH");
  }

  static std::string dir_;
};

std::string TurkishCharacterSet::dir_;

TEST_F(TurkishCharacterSet, ColumnNamesDifferingInCaseAreTheSame) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"ID", "id", true},
      {"Price_Id", "PRICE_ID", true},
      {"LIMIT", "limit", true},
      {"ID", "ID2", false},
      {"\xDD"
       "D",
       "ID", false},  // a dotted capital I is not an ASCII letter
      {"\xFD", "I", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.same);
  }
  EXPECT_EQ(AsciiUpperCase("select id, \xFD from t"), "SELECT ID, \xFD FROM T");
}

TEST_F(TurkishCharacterSet, SettingsKeysIgnoreLetterCase) {
  EXPECT_EQ(SettingsFile("qelt.ini", "[select]\noutfile=/tmp/x.txt\n").Value("SELECT", "OutFile"),
            "/tmp/x.txt");
  EXPECT_EQ(SettingsFile("qelt.ini", "[SELECT]\nOUTFILE=/tmp/y.txt\n").Value("select", "outfile"),
            "/tmp/y.txt");
}

TEST_F(TurkishCharacterSet, PatternLettersIgnoreLetterCase) {
  const FormatSettings settings = DefaultFormatSettings();
  const DateTimeValue value = {2003, 7, 15, 13, 5, 9};
  std::string lower;
  std::string upper;
  DatePattern("dd.mm.yyyy hh:nn:ss am/pm dddd mmmm", settings).Append(value, &lower);
  DatePattern("DD.MM.YYYY HH:NN:SS AM/PM DDDD MMMM", settings).Append(value, &upper);
  EXPECT_EQ(lower, "15.07.2003 01:05:09 pm Dienstag Juli");
  EXPECT_EQ(upper, "15.07.2003 01:05:09 PM Dienstag Juli");
}

}  // namespace
