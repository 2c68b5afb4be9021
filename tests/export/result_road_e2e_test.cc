// The result file's roads through the real program and the system: what is
// decided before the commit, what a failure after it says, and the targets
// that are not plain files in a directory the job may write (mount points,
// sticky directories, links, descriptors, a full disk, leftovers).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_run.h"

namespace {

const std::vector<std::string> kSelect = {"db.fdb", "SYSDBA", "masterkey", "select * from t"};
const char kTwoRows[] = "statement\n  column A SQL_LONG\n  row 1\n  row 2\n";
constexpr uid_t kNobody = 65534;
constexpr uid_t kOtherUser = 65533;

// Runs `wrapper` with `wrapper_arguments`, then the program and the select.
ProcessResult RunWrapped(const FakeRun& fake, const std::string& wrapper,
                         std::vector<std::string> wrapper_arguments,
                         std::vector<std::pair<std::string, std::string>> environment = {}) {
  ProcessOptions options;
  options.arguments = std::move(wrapper_arguments);
  options.arguments.push_back(fake.program().program());
  options.arguments.insert(options.arguments.end(), kSelect.begin(), kSelect.end());
  options.working_directory = fake.program().path();
  options.environment = fake.Environment();
  for (const auto& variable : environment) options.environment.push_back(variable);
  return RunProcess(wrapper, options);
}

void WriteSettings(const FakeRun& fake, const std::string& target) {
  WriteFile(fake.program().File("qelt.ini"), "[SELECT]\nOutFile=" + target + "\n");
}

bool Committed(const FakeRun& fake) {
  std::vector<std::string> names = fake.CallNames();
  return std::find(names.begin(), names.end(), "isc_commit_transaction") != names.end();
}

bool Attached(const FakeRun& fake) {
  std::vector<std::string> names = fake.CallNames();
  return std::find(names.begin(), names.end(), "isc_attach_database") != names.end();
}

std::string Tail(const std::string& output, size_t size) {
  const std::string out = Masked(output);
  return out.substr(out.size() - std::min(out.size(), size));
}

ino_t Inode(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A failure before the commit leaves the earlier file and commits nothing; a
// failure after it says that the work stands and what became of the file; a
// rename that the target refuses as a mount point or another file system's
// file writes the content into the target instead.
TEST(ResultRoadTest, SystemCallFailuresBeforeAndAfterTheCommit) {
  struct Case {
    const char* name;
    std::vector<std::string> strace;
    int exit_status;
    std::string report;  // the end of the output
    std::string content;
    bool committed;
    bool same_file;  // the target is still the file it was
  };
  const std::string target_name = "out.txt";
  const Case cases[] = {
      {"the new file's sync fails",
       {"-e", "trace=fsync", "-e", "inject=fsync:error=EIO:when=1"},
       1,
       Report("EWriteError", "Stream-Write-Fehler. E/A-Fehler 1117"),
       "earlier",
       false,
       true},
      {"the directory's sync fails",
       {"-e", "trace=fsync", "-e", "inject=fsync:error=EIO:when=2"},
       1,
       Lines({"> Ready."}) + Report("EWriteError",
                                    "Die Arbeit ist übernommen; TARGET: ersetzt, "
                                    "aber nicht sicher auf dem Datenträger "
                                    "(E/A-Fehler 1117)"),
       "1\r\n2\r\n",
       true,
       false},
      {"the link gives EXDEV",
       {"-e", "trace=linkat", "-e", "inject=linkat:error=EXDEV"},
       0,
       Lines({"> Ready.", ""}),
       "1\r\n2\r\n",
       true,
       true},
      {"the rename gives EBUSY",
       {"-e", "trace=renameat,renameat2", "-e", "inject=renameat,renameat2:error=EBUSY"},
       0,
       Lines({"> Ready.", ""}),
       "1\r\n2\r\n",
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeRun fake(kTwoRows);
    TempDir exports;
    const std::string target = exports.File(target_name);
    WriteFile(target, "earlier");
    const ino_t before = Inode(target);
    WriteSettings(fake, target);
    std::vector<std::string> strace = {"-f", "-o", fake.program().File("strace.log")};
    strace.insert(strace.end(), c.strace.begin(), c.strace.end());
    ProcessResult r = RunWrapped(fake, "/usr/bin/strace", strace);
    EXPECT_EQ(r.exit_status, c.exit_status) << r.output;
    std::string report = c.report;
    if (size_t at = report.find("TARGET"); at != std::string::npos) report.replace(at, 6, target);
    EXPECT_EQ(Tail(r.output, report.size()), report);
    EXPECT_EQ(ReadFile(target), c.content);
    EXPECT_EQ(Committed(fake), c.committed);
    EXPECT_EQ(Inode(target) == before, c.same_file);
    EXPECT_EQ(DirectoryNames(exports.path()), std::vector<std::string>{target_name});
  }
}

// A file mounted on its own, as a container's "-v host.txt:/out/r.txt" does:
// no file can be renamed over it, so its own bytes take the content. A
// directory mounted as a whole is replaced in as usual.
TEST(ResultRoadTest, BindMountedTargets) {
  if (!FakeRun::MountNamespaces()) GTEST_SKIP() << "no namespaces";
  for (const std::string mount : {"file", "directory"}) {
    SCOPED_TRACE(mount);
    FakeRun fake(kTwoRows);
    TempDir host;
    TempDir box;
    WriteFile(host.File("r.txt"), "earlier on the host");
    WriteFile(box.File("r.txt"), "");
    const bool file = mount == "file";
    const std::string from = file ? host.File("r.txt") : host.path();
    const std::string to = file ? box.File("r.txt") : box.path();
    WriteSettings(fake, box.File("r.txt"));
    ProcessResult r =
        fake.RunInMountNamespace("mount --bind '" + from + "' '" + to + "'", "", "", kSelect);
    EXPECT_NE(r.output.find("> Ready.\r\n\r\nstatus=0\n"), std::string::npos) << r.output;
    EXPECT_EQ(ReadFile(host.File("r.txt")), "1\r\n2\r\n");
    EXPECT_EQ(DirectoryNames(host.path()), std::vector<std::string>{"r.txt"});
  }
}

// The system's temporary directory keeps a file for its owner: another user
// who may write the file can't rename a new one over it, so the content goes
// into the file itself, which stays its owner's.
TEST(ResultRoadTest, AnotherUsersFileInAStickyDirectory) {
  TempDir shared;
  chmod(shared.path().c_str(), 01777);
  const std::string target = shared.File("r.txt");
  WriteFile(target, "a longer earlier result\r\n");
  ASSERT_EQ(chown(target.c_str(), kNobody, kNobody), 0) << "the tests run as root";
  chmod(target.c_str(), 0666);
  const ino_t before = Inode(target);
  // The job's user must reach the fake library, wherever the build is.
  TempDir library;
  WriteFile(library.File("libfbclient.so.2"), ReadFile(FakeClientDir() + "/libfbclient.so.2"));
  FakeRun fake(kTwoRows, library.path());
  WriteSettings(fake, target);
  ProcessOptions options;
  options.arguments = {"--reuid=" + std::to_string(kOtherUser),
                       "--regid=" + std::to_string(kOtherUser), "--clear-groups",
                       fake.program().program()};
  options.arguments.insert(options.arguments.end(), kSelect.begin(), kSelect.end());
  // The trace file is root's; the job runs without it.
  for (const auto& variable : fake.Environment()) {
    if (variable.first != "QELT_FAKE_TRACE") options.environment.push_back(variable);
  }
  ProcessResult r = RunProcess("/usr/bin/setpriv", options);
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(ReadFile(target), "1\r\n2\r\n");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_ino, before);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(DirectoryNames(shared.path()), std::vector<std::string>{"r.txt"});
}

// A link to a file not made yet gets that file, and stays a link; links that
// lead back to themselves are refused before anything is committed.
TEST(ResultRoadTest, DanglingLinksAndLoops) {
  TempDir dir;
  mkdir(dir.File("out").c_str(), 0755);
  ASSERT_EQ(symlink(dir.File("out/absolute.txt").c_str(), dir.File("absolute.txt").c_str()), 0);
  ASSERT_EQ(symlink("out/relative.txt", dir.File("relative.txt").c_str()), 0);
  ASSERT_EQ(symlink("../relative.txt", dir.File("out/chained.txt").c_str()), 0);
  for (const std::string link : {"absolute.txt", "relative.txt", "out/chained.txt"}) {
    SCOPED_TRACE(link);
    unlink(dir.File("out/relative.txt").c_str());
    FakeRun fake(kTwoRows);
    WriteSettings(fake, dir.File(link));
    ProcessResult r = fake.Run(kSelect);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    struct stat st;
    ASSERT_EQ(lstat(dir.File(link).c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFile(dir.File(link)), "1\r\n2\r\n");
  }
  EXPECT_EQ(DirectoryNames(dir.File("out")),
            (std::vector<std::string>{"absolute.txt", "chained.txt", "relative.txt"}));

  ASSERT_EQ(symlink("b.txt", dir.File("a.txt").c_str()), 0);
  ASSERT_EQ(symlink("a.txt", dir.File("b.txt").c_str()), 0);
  FakeRun fake(kTwoRows);
  WriteSettings(fake, dir.File("a.txt"));
  ProcessResult r = fake.Run(kSelect);
  EXPECT_EQ(r.exit_status, 1);
  const std::string report =
      Report("EFCreateError", "Datei " + dir.File("a.txt") + " kann nicht erstellt werden");
  EXPECT_EQ(Tail(r.output, report.size()), report);
  EXPECT_FALSE(Committed(fake));
}

// A descriptor's name is a target only for a stream the job was started
// with: any other number may be a file the program or the engine opened. It
// is refused before anything is connected. A closed standard descriptor is
// none the process started with either.
TEST(ResultRoadTest, DescriptorsTheProcessDidNotStartWith) {
  struct Case {
    std::string target;
    std::string shell;  // how the job is started
  };
  const Case cases[] = {
      {"/dev/fd/7", "exec \"$0\" \"$@\""},
      {"/proc/self/fd/5", "exec \"$0\" \"$@\""},
      {"/dev/stderr", "exec \"$0\" \"$@\" 2>&-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    FakeRun fake(kTwoRows);
    WriteSettings(fake, c.target);
    ProcessResult r = RunWrapped(fake, "/bin/sh", {"-c", c.shell});
    EXPECT_EQ(r.exit_status, 1) << r.output;
    const std::string report =
        Report("EFCreateError", "Datei " + c.target + " kann nicht erstellt werden");
    EXPECT_EQ(Tail(r.output, report.size()), report);
    EXPECT_FALSE(Attached(fake));
  }
  // A stream the job was started with is written as ever.
  FakeRun fake(kTwoRows);
  TempDir dir;
  WriteSettings(fake, "/dev/fd/7");
  ProcessResult r =
      RunWrapped(fake, "/bin/sh", {"-c", "exec \"$0\" \"$@\" 7>'" + dir.File("seven.txt") + "'"});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(ReadFile(dir.File("seven.txt")), "1\r\n2\r\n");
}

// Written into the file itself after the commit, the content must find room:
// it is reserved before the commit, and a file system without it refuses
// the road while the earlier result is still whole.
TEST(ResultRoadTest, AFullDiskRefusesTheWriteIntoTheFileBeforeTheCommit) {
  if (!FakeRun::MountNamespaces()) GTEST_SKIP() << "no namespaces";
  std::string script = "statement\n  column V SQL_VARYING len=1000\n";
  for (int i = 0; i < 3000; ++i) script += "  row \"" + std::string(1000, 'v') + "\"\n";
  TempDir library;
  WriteFile(library.File("libfbclient.so.2"), ReadFile(FakeClientDir() + "/libfbclient.so.2"));
  FakeRun fake(script, library.path());
  chmod(fake.program().path().c_str(), 0755);
  const std::string dir = fake.program().File("small");
  const std::string target = dir + "/out.txt";
  WriteSettings(fake, target);
  // A 2 MiB file system, private to this run, whose directory the job can't
  // write, holding a file made for the job.
  const std::string nobody = std::to_string(kNobody);
  ProcessResult r = fake.RunInMountNamespace(
      "mkdir -p '" + dir + "' && mount -t tmpfs -o size=2m,mode=0755 tmpfs '" + dir +
          "' && printf earlier > '" + target + "' && chown " + nobody + ":" + nobody + " '" +
          target + "'",
      "setpriv --reuid=" + nobody + " --regid=" + nobody + " --clear-groups env -u QELT_FAKE_TRACE",
      "cat '" + target + "'; echo; ls -a '" + dir + "'", kSelect);
  const std::string tail = Report("EFCreateError", "Datei " + target +
                                                       " kann nicht erstellt werden. "
                                                       "Zu wenig Speicherplatz") +
                           "status=1\nearlier\n.\n..\nout.txt\n";
  EXPECT_EQ(Tail(r.output, tail.size()), tail) << r.output;
  EXPECT_EQ(r.output.find("> Ready."), std::string::npos);
}

// The named files that killed runs left beside the target are removed by the
// next run; a name whose process still runs is left alone.
TEST(ResultRoadTest, LeftoversOfRunsThatAreGone) {
  pid_t child = fork();
  if (child == 0) _exit(0);
  ASSERT_GT(child, 0);
  waitpid(child, nullptr, 0);
  TempDir dir;
  const std::string gone = ".qelt-" + std::to_string(child) + "-1";
  const std::string running = ".qelt-" + std::to_string(getpid()) + "-1";
  WriteFile(dir.File(gone), "half");
  WriteFile(dir.File(running), "growing");
  WriteFile(dir.File(".qelt-notes.txt"), "kept");
  FakeRun fake(kTwoRows);
  WriteSettings(fake, dir.File("out.txt"));
  ProcessResult r = fake.Run(kSelect);
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(DirectoryNames(dir.path()),
            (std::vector<std::string>{running, ".qelt-notes.txt", "out.txt"}));
}

}  // namespace
