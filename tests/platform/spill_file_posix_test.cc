#include <gtest/gtest.h>

#include <string>

#include "base/errors.h"
#include "platform/platform.h"
#include "process.h"
#include "scoped_variable.h"

namespace {

// The file never has a name in the temporary directory, and gives back what
// was written where it was written.
TEST(SpillFileTest, UnnamedAndReadBackWhereWritten) {
  TempDir dir;
  platform::SpillFile file;
  {
    ScopedVariable temporary("TMPDIR", dir.path());
    ASSERT_EQ(file.Create(), 0);
  }
  EXPECT_TRUE(DirectoryNames(dir.path()).empty());

  const std::string large(3 << 20, 'L');
  ASSERT_EQ(file.WriteAt(0, "abc", 3), 0);
  ASSERT_EQ(file.WriteAt(3, large.data(), large.size()), 0);
  ASSERT_EQ(file.WriteAt(1, "BC", 2), 0);
  std::string back(6, '\0');
  ASSERT_EQ(file.ReadAt(0, &back[0], back.size()), 0);
  EXPECT_EQ(back, "aBCLLL");
  std::string tail(large.size(), '\0');
  ASSERT_EQ(file.ReadAt(3, &tail[0], tail.size()), 0);
  EXPECT_TRUE(tail == large);
  // Past the end of what was written.
  EXPECT_EQ(file.ReadAt(large.size(), &back[0], back.size()), io_error::kReadPastEnd);
  EXPECT_TRUE(DirectoryNames(dir.path()).empty());
}

}  // namespace
