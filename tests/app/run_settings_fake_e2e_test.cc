// The settings file as a run reads it: once, before connecting, and a file
// that is there but can't be read ends the run instead of passing for a
// missing one.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "fake_run.h"

namespace {

const std::vector<std::string> kSelect = {"db.fdb", "SYSDBA", "masterkey", "select * from t"};
const char kTwoRows[] = "statement\n  column A SQL_LONG\n  row 1\n  row 2\n";

// One reading serves every key: the form keys, the path shown and the path
// written. Counted in a system-call trace of the whole run, all threads.
TEST(SettingsFileFakeTest, TheFileIsReadOnce) {
  FakeRun fake(kTwoRows);
  WriteFile(fake.program().File("qelt.ini"), "[SELECT]\nOutFile=out.txt\nHeader=Yes\n");
  const std::string log = fake.program().File("strace.log");
  ProcessOptions options;
  options.arguments = {"-f", "-e", "trace=open,openat", "-o", log, fake.program().program()};
  options.arguments.insert(options.arguments.end(), kSelect.begin(), kSelect.end());
  options.working_directory = fake.program().path();
  options.environment = fake.Environment();
  ProcessResult r = RunProcess("/usr/bin/strace", options);
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_NE(r.output.find("> Writing Result to: \"out.txt\"\r\n"), std::string::npos) << r.output;
  EXPECT_EQ(ReadFile(fake.program().File("out.txt")), "A\r\n1\r\n2\r\n");
  const std::string trace = ReadFile(log);
  size_t opens = 0;
  for (size_t at = trace.find("/qelt.ini\""); at != std::string::npos;
       at = trace.find("/qelt.ini\"", at + 1)) {
    ++opens;
  }
  EXPECT_EQ(opens, 1u) << trace;
}

// A directory of the name, and a file the job's user may not read: the run
// ends before any client call, and the earlier result stays.
TEST(SettingsFileFakeTest, AFileThatCantBeReadEndsTheRunBeforeConnecting) {
  constexpr uid_t kNobody = 65534;
  // The job's user must reach the fake library, wherever the build is.
  TempDir library;
  WriteFile(library.File("libfbclient.so.2"), ReadFile(FakeClientDir() + "/libfbclient.so.2"));
  for (const bool as_nobody : {false, true}) {
    SCOPED_TRACE(as_nobody ? "a file the job may not read" : "a directory");
    FakeRun fake(kTwoRows, library.path());
    const std::string settings = fake.program().File("qelt.ini");
    if (as_nobody) {
      WriteFile(settings, "[SELECT]\nOutFile=out.txt\n");
      chmod(settings.c_str(), 0200);
    } else {
      ASSERT_EQ(mkdir(settings.c_str(), 0755), 0);
    }
    WriteFile(fake.program().File("qeltresult.txt"), "earlier");
    ProcessOptions options;
    options.environment = fake.Environment();
    options.working_directory = fake.program().path();
    std::string program = fake.program().program();
    if (as_nobody) {
      options.arguments = {"--reuid=" + std::to_string(kNobody),
                           "--regid=" + std::to_string(kNobody), "--clear-groups", program};
      program = "/usr/bin/setpriv";
    }
    options.arguments.insert(options.arguments.end(), kSelect.begin(), kSelect.end());
    ProcessResult r = RunProcess(program, options);
    EXPECT_EQ(r.exit_status, 1);
    EXPECT_EQ(
        Masked(r.output),
        Head("db.fdb", "SYSDBA", "masterkey", "select * from t") +
            Report("EFOpenError",
                   "Datei " + settings + " kann nicht geöffnet werden: Dateizugriff verweigert"));
    EXPECT_TRUE(fake.TraceLines().empty());
    EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")), "earlier");
  }
}

}  // namespace
