/*
 * Checks TemporaryName, which builds .qelt-<process id>-<number>, and ParseTemporaryName, which
 * recovers the process id only from a name of exactly that form, up to 4294967295.
 */
#include "base/temporary_name.h"

#include <gtest/gtest.h>

namespace {

TEST(TemporaryNameTest, ReadsBackWhatItMakes) {
  EXPECT_EQ(TemporaryName(4321, 7), ".qelt-4321-7");
  unsigned long process_id = 0;
  EXPECT_TRUE(ParseTemporaryName(TemporaryName(4294967295ul, 12), &process_id));
  EXPECT_EQ(process_id, 4294967295ul);
}

TEST(TemporaryNameTest, OtherNamesAreNotOurs) {
  unsigned long process_id = 0;
  for (const char* name :
       {".qelt-", ".qelt-12", ".qelt-12-", ".qelt--1", ".qelt-12-3x", ".qelt-a-1", "qelt-12-3",
        ".qelt-12-3.txt", ".qelt-12345678901-1", "out.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(ParseTemporaryName(name, &process_id));
  }
}

}  // namespace
