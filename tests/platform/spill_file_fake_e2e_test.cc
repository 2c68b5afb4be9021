// The spill file of a blob result where the temporary directory's file
// system refuses unnamed files (made to refuse here by strace): it has a
// name for a moment, and none is left.
#include <gtest/gtest.h>

#include "fake_run.h"

namespace {

TEST(SpillFileFakeTest, WhereUnnamedFilesAreRefused) {
  // 6 MB of rows: more than the cache keeps in memory.
  std::string script =
      "statement\n  column ID SQL_LONG\n  column V SQL_VARYING len=30000\n"
      "  column B SQL_BLOB nullable\n";
  std::string expected;
  for (int i = 1; i <= 200; ++i) {
    const std::string value(30000, static_cast<char>('a' + i % 26));
    script += "  row " + std::to_string(i) + " \"" + value + "\" NULL\n";
    expected += std::to_string(i) + "\t" + value + "\t\r\n";
  }
  FakeRun fake(script);
  TempDir temporary;
  const std::string log = fake.program().File("strace.log");
  ProcessOptions options;
  options.arguments = {"-f",
                       "-o",
                       log,
                       "-P",
                       temporary.path(),
                       "-e",
                       "trace=openat",
                       "-e",
                       "inject=openat:error=EOPNOTSUPP:when=1",
                       fake.program().program(),
                       "db.fdb",
                       "SYSDBA",
                       "masterkey",
                       "select * from t"};
  options.environment = fake.Environment();
  options.environment.emplace_back("TMPDIR", temporary.path());
  options.working_directory = fake.program().path();
  ProcessResult r = RunProcess("/usr/bin/strace", options);
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_NE(ReadFile(log).find("O_TMPFILE, 0600) = -1 EOPNOTSUPP (Operation not supported) "
                               "(INJECTED)"),
            std::string::npos)
      << ReadFile(log);
  EXPECT_TRUE(ReadFile(fake.program().File("qeltresult.txt")) == expected);
  EXPECT_TRUE(DirectoryNames(temporary.path()).empty());
}

}  // namespace
