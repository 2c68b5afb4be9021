/*
 * Tests that the run's Timeout in [JOB] and the connection's ConnectTimeout in [DATABASE] accept
 * the same whole seconds from 1 to 86400 and refuse any other value with an error naming the key.
 * Each helper wraps one value in settings-file text and reads back the parsed field.
 */
#include "app/run_limits.h"

#include <gtest/gtest.h>

#include "base/errors.h"
#include "base/settings_file.h"
#include "db/database_settings.h"

namespace {

// The run's limit and the connection's, from one settings file's text.
std::optional<int> Timeout(const std::string& text) {
  return ParseRunLimits(SettingsFile("/opt/qelt/qelt.ini", "[JOB]\nTimeout=" + text + "\n"))
      .timeout_seconds;
}

std::optional<int> ConnectTimeout(const std::string& text) {
  return ParseDatabaseSettings(
             SettingsFile("/opt/qelt/qelt.ini", "[DATABASE]\nConnectTimeout=" + text + "\n"))
      .connection.connect_timeout_seconds;
}

TEST(RunLimitsTest, WholeSecondsFromOneTo86400) {
  struct Case {
    std::string text;
    std::optional<int> seconds;
  };
  // An empty value counts as unset rather than wrong, and leading zeros are accepted, so "0020"
  // gives 20.
  const Case cases[] = {
      {"", std::nullopt}, {"1", 1}, {"1800", 1800}, {"86400", 86400}, {"0020", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(Timeout(c.text), c.seconds);
    EXPECT_EQ(ConnectTimeout(c.text), c.seconds);
  }
  // With no [JOB] section at all, the limit is also unset.
  EXPECT_EQ(ParseRunLimits(SettingsFile("/opt/qelt/qelt.ini", "")).timeout_seconds, std::nullopt);
}

TEST(RunLimitsTest, AnythingElseIsRefusedNamingTheKey) {
  // Quoted, so that the blanks stay part of the value.
  for (const std::string text : {"0", "86401", "-5", "+5", "1.5", "5s", "1e3", "\"30 \"", "\" 30\"",
                                 "abc", "4294967297", "99999999999999999999"}) {
    SCOPED_TRACE(text);
    // The quotes belong to the file's syntax, so the message shows the inner text with its blank,
    // e.g. "30 ".
    const std::string value = text.front() == '"' ? text.substr(1, text.size() - 2) : text;
    for (const std::string key : {"Timeout", "ConnectTimeout"}) {
      try {
        if (key == "Timeout") {
          Timeout(text);
        } else {
          ConnectTimeout(text);
        }
        // Reached only when parsing returned instead of throwing.
        ADD_FAILURE() << "no error for " << key;
      } catch (const EArgumentError& e) {
        EXPECT_EQ(e.message(), "Ungültiger Wert \"" + value + "\" für " + key +
                                   " in qelt.ini (erlaubt: ganze Sekunden von 1 bis 86400)");
      }
    }
  }
}

}  // namespace
