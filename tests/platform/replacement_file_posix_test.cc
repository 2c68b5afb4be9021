// The result file's roads on Linux: what stands where, before and after the
// content takes the target's place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "export/result_road.h"
#include "platform/platform.h"
#include "process.h"

namespace {

using platform::FileStatus;
using platform::FileStep;

class Dir {
 public:
  explicit Dir(const char* base = "/tmp") {
    std::string pattern = std::string(base) + "/qelt-unit-XXXXXX";
    path_ = mkdtemp(&pattern[0]) ? pattern : "";
  }
  ~Dir() {
    std::string command = "rm -rf '" + path_ + "'";
    if (std::system(command.c_str()) != 0) {
      // Leftovers in /tmp do no harm.
    }
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Every name in it, sorted.
  std::vector<std::string> Names() const { return DirectoryNames(path_); }

 private:
  std::string path_;
};

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void Write(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Readies `file` for `target` on the road its facts choose; the first step
// that failed, or none.
FileStatus Ready(platform::ReplacementFile& file, const std::string& target) {
  platform::TargetFacts facts;
  FileStatus status = file.Examine(target, &facts);
  if (!status.ok()) return status;
  platform::Road road = ChooseRoad(facts, &status);
  return status.ok() ? file.Prepare(road, target) : status;
}

// Grows a file for `grow_for`, then readies and publishes it for `target`;
// returns the first step that failed, or none.
FileStatus Replace(const std::string& grow_for, const std::string& target,
                   const std::string& content) {
  platform::ReplacementFile file;
  FileStatus status = file.Create(grow_for);
  if (status.ok()) status = file.Write(content.data(), content.size());
  if (status.ok()) status = Ready(file, target);
  return status.ok() ? file.Publish() : status;
}

TEST(ReplacementFileTest, TheTargetChangesOnlyOnPublishAndNothingElseAppears) {
  Dir dir;
  const std::string target = dir.File("out.txt");
  Write(target, "earlier");
  {
    platform::ReplacementFile file;
    ASSERT_TRUE(file.Create(target).ok());
    ASSERT_TRUE(file.Write("new", 3).ok());
    ASSERT_TRUE(Ready(file, target).ok());
    // Grown and synced, yet no name stands for it.
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.txt"});
    EXPECT_EQ(Read(target), "earlier");
    ASSERT_TRUE(file.Publish().ok());
  }
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.txt"});
  {
    platform::ReplacementFile file;
    ASSERT_TRUE(file.Create(target).ok());
    ASSERT_TRUE(file.Write("dropped", 7).ok());
    ASSERT_TRUE(Ready(file, target).ok());
  }
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"out.txt"});

  // A new name gets the file in one step.
  ASSERT_TRUE(Replace(dir.File("fresh.txt"), dir.File("fresh.txt"), "x").ok());
  EXPECT_EQ(Read(dir.File("fresh.txt")), "x");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"fresh.txt", "out.txt"}));
}

// The target known at the end may lie elsewhere than the one the file grew
// beside: in another directory, on another file system, or nowhere yet.
TEST(ReplacementFileTest, TheContentMovesToTheTargetKnownAtTheEnd) {
  Dir dir;
  Dir shm("/dev/shm");
  mkdir(dir.File("sub").c_str(), 0755);
  std::string content(3 << 20, 'c');
  for (size_t i = 0; i < content.size(); i += 4099) content[i] = static_cast<char>(i);
  struct Case {
    std::string grow_for;
    std::string target;
  };
  const Case cases[] = {
      {dir.File("a.txt"), dir.File("sub/b.txt")},
      {dir.File("a.txt"), shm.File("c.txt")},
      {shm.File("d.txt"), dir.File("e.txt")},
      {dir.File("missing/f.txt"), dir.File("g.txt")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.grow_for + " -> " + c.target);
    ASSERT_TRUE(Replace(c.grow_for, c.target, content).ok());
    EXPECT_TRUE(Read(c.target) == content);
    EXPECT_FALSE(access(c.grow_for.c_str(), F_OK) == 0);
  }
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"e.txt", "g.txt", "sub"}));
  EXPECT_EQ(shm.Names(), std::vector<std::string>{"c.txt"});
}

TEST(ReplacementFileTest, TargetsThatCantBeWritten) {
  Dir dir;
  Write(dir.File("readonly.txt"), "earlier");
  chmod(dir.File("readonly.txt").c_str(), 0444);
  mkdir(dir.File("sub").c_str(), 0755);
  int read_end[2];
  ASSERT_EQ(pipe(read_end), 0);
  for (const std::string& target :
       {dir.File("readonly.txt"), dir.File("sub"), dir.File("missing/out.txt"), std::string(),
        std::string("/dev/fd/987"), "/proc/self/fd/" + std::to_string(read_end[0])}) {
    SCOPED_TRACE(target);
    EXPECT_EQ(Replace(dir.File("out.txt"), target, "x").step, FileStep::kCreate);
  }
  close(read_end[0]);
  close(read_end[1]);
  EXPECT_EQ(Read(dir.File("readonly.txt")), "earlier");
  EXPECT_EQ(dir.Names(), (std::vector<std::string>{"readonly.txt", "sub"}));
}

// A name near the file system's limit of 255 bytes: nothing is added to it.
TEST(ReplacementFileTest, ANameNearTheLimit) {
  Dir dir;
  const std::string target = dir.File(std::string(240, 'n') + ".txt");
  Write(target, "earlier");
  ASSERT_TRUE(Replace(target, target, "x").ok());
  EXPECT_EQ(Read(target), "x");
  EXPECT_EQ(dir.Names().size(), 1u);
}

// The file a symbolic link points to gets the content; the link stays.
TEST(ReplacementFileTest, ALinkStaysALink) {
  Dir dir;
  Dir other;
  Write(other.File("real.txt"), "earlier");
  ASSERT_EQ(symlink(other.File("real.txt").c_str(), dir.File("link.txt").c_str()), 0);
  ASSERT_TRUE(Replace(dir.File("link.txt"), dir.File("link.txt"), "new").ok());
  struct stat st;
  ASSERT_EQ(lstat(dir.File("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(Read(other.File("real.txt")), "new");
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"link.txt"});
  EXPECT_EQ(other.Names(), std::vector<std::string>{"real.txt"});
}

// A FIFO's reader gets the content as it is; the FIFO stays a FIFO.
TEST(ReplacementFileTest, AFifoIsWrittenStraight) {
  Dir dir;
  const std::string fifo = dir.File("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = Read(fifo); });
  FileStatus outcome = Replace(fifo, fifo, "a\r\nb\r\n");
  reader.join();
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(received, "a\r\nb\r\n");
  struct stat st;
  ASSERT_EQ(stat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"fifo"});
}

// A path that names an open descriptor of the process is written through it,
// at its position: the file behind it keeps what it held, and stays.
TEST(ReplacementFileTest, AnOpenStreamIsWrittenThroughItsDescriptor) {
  Dir dir;
  const std::string log = dir.File("log.txt");
  Write(log, "before\n");
  int fd = open(log.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(fd, 0);
  struct stat before;
  ASSERT_EQ(fstat(fd, &before), 0);
  const std::string n = std::to_string(fd);
  std::string expected = "before\n";
  for (const std::string& path :
       {"/dev/fd/" + n, "/proc/self/fd/" + n, "/proc/" + std::to_string(getpid()) + "/fd/" + n}) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(Replace(path, path, path + "\n").ok());
    expected += path + "\n";
    EXPECT_EQ(Read(log), expected);
  }
  struct stat after;
  ASSERT_EQ(stat(log.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  close(fd);
  EXPECT_EQ(dir.Names(), std::vector<std::string>{"log.txt"});
}

TEST(ReplacementFileTest, TheReplacementKeepsTheRights) {
  Dir dir;
  const std::string target = dir.File("out.txt");
  Write(target, "earlier");
  chmod(target.c_str(), 0640);
  ASSERT_TRUE(Replace(target, target, "new").ok());
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(SameFileTest, NamesOfOneFile) {
  Dir dir;
  Write(dir.File("a"), "a");
  Write(dir.File("b"), "a");
  ASSERT_EQ(symlink(dir.File("a").c_str(), dir.File("link").c_str()), 0);
  EXPECT_TRUE(platform::SameFile(dir.File("a"), dir.File("link")));
  EXPECT_FALSE(platform::SameFile(dir.File("a"), dir.File("b")));
  EXPECT_FALSE(platform::SameFile(dir.File("a"), dir.File("missing")));
  EXPECT_FALSE(platform::SameFile("localhost:" + dir.File("a"), dir.File("a")));
}

}  // namespace
