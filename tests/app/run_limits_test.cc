#include "app/run_limits.h"

#include <gtest/gtest.h>

#include "base/errors.h"

namespace {

TEST(RunLimitsTest, WholeSecondsFromOneTo86400) {
  struct Case {
    std::optional<std::string> text;
    std::optional<int> seconds;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"1", 1},
      {"1800", 1800},
      {"86400", 86400},
      {"0020", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.value_or("(no key)"));
    EXPECT_EQ(ParseRunLimits(c.text, std::nullopt).timeout_seconds, c.seconds);
    EXPECT_EQ(ParseRunLimits(std::nullopt, c.text).connect_timeout_seconds, c.seconds);
  }
  const RunLimits both = ParseRunLimits("30", "5");
  EXPECT_EQ(both.timeout_seconds, 30);
  EXPECT_EQ(both.connect_timeout_seconds, 5);
}

TEST(RunLimitsTest, AnythingElseIsRefusedNamingTheKey) {
  for (const std::string text : {"0", "86401", "-5", "+5", "1.5", "5s", "1e3", "30 ", " 30", "abc",
                                 "4294967297", "99999999999999999999"}) {
    SCOPED_TRACE(text);
    for (const std::string key : {"Timeout", "ConnectTimeout"}) {
      try {
        if (key == "Timeout") {
          ParseRunLimits(text, "5");
        } else {
          ParseRunLimits("5", text);
        }
        ADD_FAILURE() << "no error for " << key;
      } catch (const EArgumentError& e) {
        EXPECT_EQ(e.message(), "Ungültiger Wert \"" + text + "\" für " + key +
                                   " in qelt.ini (erlaubt: ganze Sekunden von 1 bis 86400)");
      }
    }
  }
}

}  // namespace
