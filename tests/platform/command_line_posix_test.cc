/*
 * Checks that platform::HideArgument overwrites, in place, the argv element one past the given
 * position with as many spaces as it had characters, leaving other elements alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// The password is argument 3 (position 2) whatever the elements before it
// hold, empty ones included.
TEST(HideArgumentTest, BlanksTheElementAtItsPosition) {
  struct Case {
    const char* name;
    std::vector<std::string> argv;
    size_t position;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"password", {"qelt", "db", "user", "pw", "sql"}, 2, {"qelt", "db", "user", "  ", "sql"}},
      {"after an empty user name",
       {"qelt", "db", "", "pw", "sql"},
       2,
       {"qelt", "db", "", "  ", "sql"}},
      {"an empty password", {"qelt", "db", "user", "", "pw"}, 2, {"qelt", "db", "user", "", "pw"}},
      {"beyond the last", {"qelt", "db"}, 2, {"qelt", "db"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> storage = c.argv;
    std::vector<char*> argv;
    // These pointers point into storage's own buffers, so what HideArgument writes lands there and
    // is read back through argv.
    for (std::string& s : storage) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    platform::HideArgument(static_cast<int>(storage.size()), argv.data(), c.position);
    // Drops the closing null pointer; each char* is copied as a string up to its NUL.
    std::vector<std::string> shown(argv.begin(), argv.end() - 1);
    EXPECT_EQ(shown, c.expected);
  }
}

}  // namespace
