#include "app/run.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "base/console.h"

namespace {

std::string written;
int writes = 0;

OutputKind Terminal() { return OutputKind::kCharDevice; }

// The first write fails with an exception of the run-time that is none of
// the program's own error types; later ones are recorded.
int FailFirstWrite(const char* data, size_t size) {
  if (writes++ == 0) throw std::runtime_error("the stream broke");
  written.append(data, size);
  return 0;
}

int NoInput(char*, size_t, size_t* got) {
  *got = 0;
  return 0;
}

TEST(RunTest, AForeignExceptionIsReportedAndEndsWithOne) {
  BindConsole({Terminal, FailFirstWrite, NoInput});
  EXPECT_EQ(::Run({}), 1);
  const size_t report = written.find("Exception Exception in Modul ");
  ASSERT_NE(report, std::string::npos) << written;
  EXPECT_NE(written.find(" bei ", report), std::string::npos) << written;
  EXPECT_EQ(written.substr(written.find('\n', report)), "\nthe stream broke.\r\n");
}

}  // namespace
