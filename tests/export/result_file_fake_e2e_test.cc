// The result file as the system sees it being written: the order of the
// sync, the commit and the rename in a system-call trace, a file system that
// refuses unnamed files, and a user who can't write the target's directory.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "fake_run.h"

namespace {

const std::vector<std::string> kSelect = {"db.fdb", "SYSDBA", "masterkey", "select * from t"};
const char kTwoRows[] = "statement\n  column A SQL_LONG\n  row 1\n  row 2\n";

// Runs the program under strace with `strace_options`; the trace goes to
// `log`.
ProcessResult RunTraced(const FakeRun& fake, const std::vector<std::string>& strace_options,
                        const std::string& log) {
  ProcessOptions options;
  options.arguments = {"-f", "-y", "-o", log};
  options.arguments.insert(options.arguments.end(), strace_options.begin(), strace_options.end());
  options.arguments.push_back(fake.program().program());
  options.arguments.insert(options.arguments.end(), kSelect.begin(), kSelect.end());
  options.working_directory = fake.program().path();
  options.environment = fake.Environment();
  return RunProcess("/usr/bin/strace", options);
}

// The index of the first line of `lines` from `from` on that holds every
// one of `parts`; lines.size() when none does.
size_t Find(const std::vector<std::string>& lines, std::initializer_list<std::string> parts,
            size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i) {
    bool all = true;
    for (const std::string& part : parts) all = all && lines[i].find(part) != std::string::npos;
    if (all) return i;
  }
  return lines.size();
}

// The new file is synced before the commit; it takes the target's place
// after the commit (whose trace line the fake writes with a system call of
// its own), the directory is synced, and only then is the connection
// detached.
TEST(ResultFileFakeTest, SyncedBeforeTheCommitPutInPlaceBeforeTheDetach) {
  for (bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "replacing" : "new");
    FakeRun fake(kTwoRows);
    const std::string dir = fake.program().path();
    if (earlier) WriteFile(fake.program().File("qeltresult.txt"), "earlier");
    const std::string log = fake.program().File("strace.log");
    ProcessResult r = RunTraced(
        fake, {"-e", "trace=fsync,fdatasync,link,linkat,rename,renameat,renameat2,write"}, log);
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(ReadFile(fake.program().File("qeltresult.txt")), "1\r\n2\r\n");

    std::vector<std::string> lines;
    std::istringstream in(ReadFile(log));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // strace pads the result to a column: "= 0" may stand after blanks.
    size_t file_sync = Find(lines, {"fsync(", dir + "/#", "(deleted))", "= 0"});
    size_t commit = Find(lines, {"write(", "\"isc_commit_transaction "});
    size_t placed = Find(lines, {"linkat(", "\"/proc/self/fd/", "= 0"});
    size_t renamed = earlier ? Find(lines, {"renameat", "\"qeltresult.txt\")", "= 0"}) : placed;
    size_t dir_sync = Find(lines, {"fsync(", "<" + dir + ">)", "= 0"}, renamed);
    size_t detach = Find(lines, {"write(", "\"isc_detach_database "});
    EXPECT_LT(file_sync, commit);
    EXPECT_LT(commit, placed);
    EXPECT_LE(placed, renamed);
    EXPECT_LT(renamed, dir_sync);
    EXPECT_LT(dir_sync, detach);
    EXPECT_LT(detach, lines.size()) << ReadFile(log);
    EXPECT_EQ(DirectoryNames(dir),
              (std::vector<std::string>{"qelt", "qeltresult.txt", "strace.log"}));
  }
}

// Where the file system refuses unnamed files (made to refuse here by
// strace, at the open after the look for leftovers), the new file has a temporary name of its own,
// short enough for a target whose name is near the limit, and it is gone at the end.
TEST(ResultFileFakeTest, WhereUnnamedFilesAreRefused) {
  FakeRun fake(kTwoRows);
  TempDir exports;
  const std::string target = exports.File(std::string(240, 'n') + ".txt");
  WriteFile(target, "earlier");
  WriteFile(fake.program().File("qelt.ini"), "[SELECT]\nOutFile=" + target + "\n");
  ProcessResult r = RunTraced(fake,
                              {"-P", exports.path(), "-e", "trace=openat,renameat", "-e",
                               "inject=openat:error=EOPNOTSUPP:when=2"},
                              fake.program().File("strace.log"));
  ASSERT_EQ(r.exit_status, 0) << r.output;
  std::string log = ReadFile(fake.program().File("strace.log"));
  EXPECT_NE(log.find("O_TMPFILE, 0666) = -1 EOPNOTSUPP (Operation not supported) (INJECTED)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("/.qelt-"), std::string::npos) << log;
  EXPECT_EQ(ReadFile(target), "1\r\n2\r\n");
  EXPECT_EQ(DirectoryNames(exports.path()),
            std::vector<std::string>{std::string(240, 'n') + ".txt"});
}

// A job that may write the file made for it, but not the directory it is in:
// the content goes into the file itself, which stays the same file. Without
// such a file there is nothing to write into.
TEST(ResultFileFakeTest, AFileMadeForTheJobInADirectoryItCantWrite) {
  constexpr uid_t kNobody = 65534;
  TempDir exports;
  chmod(exports.path().c_str(), 0755);
  const std::string made = exports.File("made.txt");
  WriteFile(made, "a much longer earlier result\r\n");
  ASSERT_EQ(chown(made.c_str(), kNobody, kNobody), 0) << "the tests run as root";
  struct stat before;
  ASSERT_EQ(stat(made.c_str(), &before), 0);
  // The job's user must reach the fake library, wherever the build is.
  TempDir library;
  WriteFile(library.File("libfbclient.so.2"), ReadFile(FakeClientDir() + "/libfbclient.so.2"));
  for (const std::string& target : {made, exports.File("not-made.txt")}) {
    SCOPED_TRACE(target);
    FakeRun fake(kTwoRows, library.path());
    WriteFile(fake.program().File("qelt.ini"), "[SELECT]\nOutFile=" + target + "\n");
    ProcessOptions options;
    options.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups",
                         fake.program().program()};
    options.arguments.insert(options.arguments.end(), kSelect.begin(), kSelect.end());
    // The trace file is root's; the job runs without it.
    for (const auto& variable : fake.Environment()) {
      if (variable.first != "QELT_FAKE_TRACE") options.environment.push_back(variable);
    }
    ProcessResult r = RunProcess("/usr/bin/setpriv", options);
    if (target == made) {
      EXPECT_EQ(r.exit_status, 0) << r.output;
      EXPECT_EQ(ReadFile(made), "1\r\n2\r\n");
      struct stat after;
      ASSERT_EQ(stat(made.c_str(), &after), 0);
      EXPECT_EQ(after.st_ino, before.st_ino);
      EXPECT_EQ(after.st_uid, kNobody);
    } else {
      EXPECT_EQ(r.exit_status, 1);
      std::string tail = Report("EFCreateError", "Datei " + target +
                                                     " kann nicht erstellt werden. "
                                                     "Dateizugriff verweigert");
      std::string out = Masked(r.output);
      ASSERT_GE(out.size(), tail.size());
      EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    }
  }
  EXPECT_EQ(DirectoryNames(exports.path()), std::vector<std::string>{"made.txt"});
}

}  // namespace
