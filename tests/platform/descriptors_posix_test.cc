#include "platform/descriptors_posix.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/platform.h"

namespace {

// Noted once: what is open then counts as inherited, what opens later and
// what was closed before does not, and the listing's own descriptor is not
// taken for one.
TEST(InheritedDescriptorsTest, OnlyThoseOpenWhenNotedCount) {
  int open_before[2];
  int closed_before[2];
  ASSERT_EQ(pipe(open_before), 0);
  ASSERT_EQ(pipe(closed_before), 0);
  close(closed_before[0]);
  close(closed_before[1]);
  platform::NoteInheritedDescriptors();
  int opened_after[2];
  ASSERT_EQ(pipe(opened_after), 0);

  EXPECT_TRUE(platform::InheritedDescriptor(STDERR_FILENO));
  EXPECT_TRUE(platform::InheritedDescriptor(open_before[0]));
  EXPECT_TRUE(platform::InheritedDescriptor(open_before[1]));
  // The first pipe after noting takes the lowest free numbers: those the
  // closed pipe had, or the one the listing used for itself.
  EXPECT_FALSE(platform::InheritedDescriptor(opened_after[0]));
  EXPECT_FALSE(platform::InheritedDescriptor(opened_after[1]));
  EXPECT_FALSE(platform::InheritedDescriptor(-1));
  for (int fd : {open_before[0], open_before[1], opened_after[0], opened_after[1]}) close(fd);
}

}  // namespace
