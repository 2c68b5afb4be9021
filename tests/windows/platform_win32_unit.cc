// The Windows platform layer against the system itself (run under Wine by
// the Windows test run): argument hiding, the file search and opening, the
// result file, the settings file beside the profile call, locale items and
// code locations.
#include <windows.h>
// The platform's LoadLibrary is meant, not windows.h's macro for LoadLibraryA.
#undef LoadLibrary

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "base/settings_file.h"
#include "export/result_road.h"
#include "platform/platform.h"

namespace {

// A fresh directory under the system's temporary directory, removed with
// its files at the end.
class TempDirectory {
 public:
  // Each directory gets its own name from the process id and a counter that starts at 1. Parallel
  // test processes therefore do not meet, and two TempDirectory objects in one test do not meet
  // either. GetTempPathA's result ends in a backslash, so the name is appended directly.
  TempDirectory() {
    char base[MAX_PATH];
    GetTempPathA(sizeof base, base);
    path_ = std::string(base) + "qelt-unit-" + std::to_string(GetCurrentProcessId()) + "-" +
            std::to_string(++count_);
    CreateDirectoryA(path_.c_str(), nullptr);
  }
  // Clears one level of entries, then the directory itself. Attributes are reset to normal first,
  // because a read-only file, such as the one TargetsThatCantBeReplaced leaves behind, cannot be
  // deleted otherwise. A subdirectory is removed only if it is empty.
  ~TempDirectory() {
    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &entry);
    if (search != INVALID_HANDLE_VALUE) {
      do {
        std::string name = path_ + "\\" + entry.cFileName;
        SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveDirectoryA(name.c_str());
        } else {
          DeleteFileA(name.c_str());
        }
      } while (FindNextFileA(search, &entry));
      FindClose(search);
    }
    RemoveDirectoryA(path_.c_str());
  }
  // File("") yields the directory path with its trailing backslash, which SpillFileTest relies on
  // when it sets TMP.
  std::string File(const std::string& name) const { return path_ + "\\" + name; }

 private:
  // Counts the directories this process has made.
  static int count_;
  std::string path_;
};
int TempDirectory::count_ = 0;

// CREATE_ALWAYS truncates an existing file, so each call leaves exactly `content`. A failed ASSERT
// here returns only from Write, not from the calling test.
void Write(const std::string& path, const std::string& content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE) << path;
  DWORD written = 0;
  WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  CloseHandle(file);
}

// Any nonzero error from ReadWholeFile becomes "<unreadable>", so the tests compare one string
// however the read failed.
std::string Read(const std::string& path) {
  std::string content;
  return platform::ReadWholeFile(path, &content) == 0 ? content : "<unreadable>";
}

// A handle of this process on `path`, as another program would hold it.
class OpenFile {
 public:
  // OPEN_EXISTING never creates the file. A failed open leaves INVALID_HANDLE_VALUE, which ok()
  // reports.
  OpenFile(const std::string& path, DWORD access, DWORD share)
      : handle_(CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~OpenFile() { CloseHandle(handle_); }
  bool ok() const { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_;
};

// ---- HideArgument ----

// The process's own command line is swapped for each case's while it runs.
TEST(HideArgumentTest, BlanksTheArgumentWhereTheProcessListReadsIt) {
  // `position` counts arguments as HideArgument does, and `hidden` is the whole line expected
  // after the call.
  struct Case {
    std::wstring line;
    size_t position;
    std::wstring hidden;
  };
  // In every case the blanked span keeps its length and nothing else moves. The quoted "se cr"et
  // is one argument of 9 characters and becomes 9 spaces. In the third case, position 2 blanks pw,
  // so the empty "" is passed over. Tabs and a double space as separators are kept. A line with
  // too few arguments is left as it was.
  const Case cases[] = {
      {L"qelt db user secret sql", 2, L"qelt db user        sql"},
      {L"qelt db user \"se cr\"et sql", 2, L"qelt db user " + std::wstring(9, L' ') + L" sql"},
      {L"qelt db \"\" user pw sql", 2, L"qelt db \"\" user    sql"},
      {L"\"C:\\my dir\\qelt.exe\"\tdb  user\tpw", 2, L"\"C:\\my dir\\qelt.exe\"\tdb  user\t  "},
      {L"qelt db user", 2, L"qelt db user"},
  };
  // The platform layer blanks the process's own command-line buffer in place. Each case is
  // therefore copied into that buffer with its terminator, and it must fit within the original's
  // length. The original is copied back after the last case.
  wchar_t* line = GetCommandLineW();
  const std::wstring original = line;
  for (const Case& c : cases) {
    ASSERT_LE(c.line.size(), original.size()) << "the test program's path is too short";
    std::copy(c.line.c_str(), c.line.c_str() + c.line.size() + 1, line);
    platform::HideArgument(0, nullptr, c.position);
    EXPECT_EQ(std::wstring(line), c.hidden);
  }
  std::copy(original.c_str(), original.c_str() + original.size() + 1, line);
}

// ---- Files ----

TEST(ProgramDirectoryTest, EndsWithTheSeparatorAndHoldsTheProgram) {
  // The trailing separator lets a file name be appended directly, as with the test program's own
  // name here.
  std::string directory = platform::ProgramDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_EQ(directory.back(), '\\');
  EXPECT_NE(GetFileAttributesA((directory + "qelt_unit_tests.exe").c_str()),
            INVALID_FILE_ATTRIBUTES);
}

// Exact name only, with case ignored, as the file system does. Wildcard patterns, a directory, a
// missing file and the empty name all count as not found. old.sql gets a far-past last-write time
// so that an old date is shown not to hide a file.
TEST(FindPlainFileTest, OnlyAFileOfExactlyTheNameCounts) {
  TempDirectory dir;
  Write(dir.File("query.sql"), "select 1");
  Write(dir.File("old.sql"), "select 1");
  CreateDirectoryA(dir.File("sub").c_str(), nullptr);
  // 1 December 1979, 12:00 UTC, in 100-nanosecond steps since 1601.
  HANDLE old = CreateFileA(dir.File("old.sql").c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ULARGE_INTEGER when;
  when.QuadPart = 119565648000000000ULL;
  FILETIME time = {when.LowPart, when.HighPart};
  // The third FILETIME argument is the last-write time. Creation and access times are left
  // unchanged.
  ASSERT_TRUE(SetFileTime(old, nullptr, nullptr, &time));
  CloseHandle(old);
  struct Case {
    std::string name;
    bool found;
  };
  const Case cases[] = {
      {dir.File("query.sql"), true},    {dir.File("QUERY.SQL"), true},
      {dir.File("old.sql"), true},      {dir.File("q*.s?l"), false},
      {dir.File("*"), false},           {dir.File("sub"), false},
      {dir.File("missing.sql"), false}, {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::FindPlainFile(c.name), c.found) << c.name;
  }
}

// The embedded NUL shows the read goes by length, not by terminator. A reader that shares writing
// does not block ReadWholeFile, but an open write handle does. So ReadWholeFile's own open does
// not share writing and fails with a sharing violation.
TEST(ReadWholeFileTest, OthersMayReadButNotWrite) {
  TempDirectory dir;
  const std::string name = dir.File("query.sql");
  Write(name, std::string("a\0b", 3));
  EXPECT_EQ(Read(name), std::string("a\0b", 3));
  {
    OpenFile reader(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(reader.ok());
    EXPECT_EQ(Read(name), std::string("a\0b", 3));
  }
  {
    OpenFile writer(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.ok());
    EXPECT_EQ(Read(name), "<unreadable>");
  }
  EXPECT_EQ(Read(dir.File("q*.sql")), "<unreadable>");
  EXPECT_EQ(Read(dir.File("missing.sql")), "<unreadable>");
}

// The return value is the Windows error number itself: a directory gives ERROR_ACCESS_DENIED, and
// the writer's handle gives ERROR_SHARING_VIOLATION. `content` stays empty after the failures.
TEST(ReadWholeFileTest, TheErrorNumberSaysWhy) {
  TempDirectory dir;
  const std::string name = dir.File("query.sql");
  Write(name, "x");
  std::string content;
  EXPECT_EQ(platform::ReadWholeFile(dir.File("missing.sql"), &content), ERROR_FILE_NOT_FOUND);
  CreateDirectoryA(dir.File("sub").c_str(), nullptr);
  EXPECT_EQ(platform::ReadWholeFile(dir.File("sub"), &content), ERROR_ACCESS_DENIED);
  OpenFile writer(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(writer.ok());
  EXPECT_EQ(platform::ReadWholeFile(name, &content), ERROR_SHARING_VIOLATION);
  EXPECT_EQ(content, "");
}

// Read to its end: a file larger than the first room, and a pipe, which has
// no size.
TEST(ReadWholeFileTest, ReadsToTheEnd) {
  // 200000 bytes are more than the first buffer holds; the trailing "end" shows the tail was not
  // cut off.
  TempDirectory dir;
  std::string large(200000, 'x');
  large += "end";
  Write(dir.File("large.sql"), large);
  EXPECT_EQ(Read(dir.File("large.sql")), large);

  // The pipe name carries the process id to keep concurrent test processes apart. Read opens the
  // pipe as a client, which releases the writer thread blocked in ConnectNamedPipe. The thread
  // writes 100 pieces of 1000 bytes, and because a pipe reports no size, Read must loop until the
  // close. Waiting on the thread keeps it from outliving the test.
  const std::string pipe_name = "\\\\.\\pipe\\qelt-unit-" + std::to_string(GetCurrentProcessId());
  HANDLE server = CreateNamedPipeA(pipe_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                   1 << 16, 1 << 16, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  HANDLE writer = CreateThread(
      nullptr, 0,
      [](void* handle) -> DWORD {
        HANDLE pipe = static_cast<HANDLE>(handle);
        ConnectNamedPipe(pipe, nullptr);
        const std::string text(100000, 'p');
        for (size_t done = 0; done < text.size(); done += 1000) {
          DWORD written = 0;
          WriteFile(pipe, text.data() + done, 1000, &written, nullptr);
        }
        // Once the reader has taken everything, the closed end is the end
        // of its input.
        FlushFileBuffers(pipe);
        CloseHandle(pipe);
        return 0;
      },
      server, 0, nullptr);
  ASSERT_NE(writer, nullptr);
  EXPECT_EQ(Read(pipe_name), std::string(100000, 'p'));
  WaitForSingleObject(writer, INFINITE);
  CloseHandle(writer);
}

// ---- ReplacementFile ----

bool NoNewFileIn(const TempDirectory& dir) {
  // True when the directory holds no name beginning ".qelt-". The tests take any such name as a
  // working file that ReplacementFile left behind.
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(dir.File(".qelt-*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return true;
  FindClose(search);
  return false;
}

// Readies `file` for `target` on the road its facts choose: true when every
// step went well.
bool Ready(platform::ReplacementFile& file, const std::string& target) {
  // The order matters: facts from Examine feed ChooseRoad, which may turn `status` into a refusal,
  // and only the chosen road goes to Prepare. The first failing step ends the chain.
  platform::TargetFacts facts;
  platform::FileStatus status = file.Examine(target, &facts);
  if (!status.ok()) return false;
  platform::Road road = ChooseRoad(facts, &status);
  return status.ok() && file.Prepare(road, target).ok();
}

// Until Publish, the target still reads "earlier". In the second block the file goes out of scope
// unpublished, so the target keeps "new" and no working file remains.
TEST(ReplacementFileTest, TheTargetChangesOnlyOnPublish) {
  TempDirectory dir;
  const std::string target = dir.File("out.txt");
  Write(target, "earlier");
  {
    platform::ReplacementFile file;
    ASSERT_TRUE(file.Create(target).ok());
    ASSERT_TRUE(file.Write("new", 3).ok());
    ASSERT_TRUE(Ready(file, target));
    EXPECT_EQ(Read(target), "earlier");
    ASSERT_TRUE(file.Publish().ok());
  }
  EXPECT_EQ(Read(target), "new");
  {
    platform::ReplacementFile file;
    ASSERT_TRUE(file.Create(target).ok());
    ASSERT_TRUE(file.Write("dropped", 7).ok());
    ASSERT_TRUE(Ready(file, target));
  }
  EXPECT_EQ(Read(target), "new");
  EXPECT_TRUE(NoNewFileIn(dir));
}

// The target known at the end may lie elsewhere than the one the file grew
// beside.
TEST(ReplacementFileTest, TheContentMovesToTheTargetKnownAtTheEnd) {
  // In the first case the file grows beside a.txt and is published into sub\b.txt. In the second
  // it grows for a path in a missing directory and is published as d.txt. Afterwards nothing
  // exists at a.txt.
  TempDirectory dir;
  CreateDirectoryA(dir.File("sub").c_str(), nullptr);
  const std::pair<std::string, std::string> cases[] = {
      {dir.File("a.txt"), dir.File("sub\\b.txt")},
      {dir.File("missing\\c.txt"), dir.File("d.txt")},
  };
  for (const auto& [grow_for, target] : cases) {
    platform::ReplacementFile file;
    ASSERT_TRUE(file.Create(grow_for).ok()) << grow_for;
    ASSERT_TRUE(file.Write("moved", 5).ok());
    ASSERT_TRUE(Ready(file, target)) << target;
    ASSERT_TRUE(file.Publish().ok()) << target;
    EXPECT_EQ(Read(target), "moved");
  }
  EXPECT_EQ(Read(dir.File("a.txt")), "<unreadable>");
  EXPECT_TRUE(NoNewFileIn(dir));
}

// Each of the six targets must be refused in Ready, before Publish is ever reached. They are: one
// held open without delete sharing, a read-only file, a directory, a path in a missing directory,
// a name with a wildcard, and the empty name. held.txt keeps its content, and no working file is
// left behind.
TEST(ReplacementFileTest, TargetsThatCantBeReplaced) {
  TempDirectory dir;
  Write(dir.File("held.txt"), "earlier");
  Write(dir.File("readonly.txt"), "earlier");
  SetFileAttributesA(dir.File("readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  CreateDirectoryA(dir.File("sub").c_str(), nullptr);
  OpenFile holder(dir.File("held.txt"), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(holder.ok());
  for (const std::string& target :
       {dir.File("held.txt"), dir.File("readonly.txt"), dir.File("sub"),
        dir.File("missing\\out.txt"), dir.File("bad?name.txt"), std::string()}) {
    platform::ReplacementFile file;
    ASSERT_TRUE(file.Create(dir.File("out.txt")).ok());
    ASSERT_TRUE(file.Write("x", 1).ok());
    EXPECT_FALSE(Ready(file, target)) << target;
  }
  EXPECT_EQ(Read(dir.File("held.txt")), "earlier");
  EXPECT_TRUE(NoNewFileIn(dir));
}

// On the NUL device, Create, Ready and Publish all succeed, with the bytes written straight to the
// device.
TEST(ReplacementFileTest, ADeviceIsWrittenDirectly) {
  platform::ReplacementFile file;
  ASSERT_TRUE(file.Create("NUL").ok());
  EXPECT_TRUE(file.Write("x\r\n", 3).ok());
  EXPECT_TRUE(Ready(file, "NUL"));
  EXPECT_TRUE(file.Publish().ok());
}

// Names differing only in case are one file. Equal content does not make two files one. A missing
// file matches nothing.
TEST(SameFileTest, NamesOfOneFile) {
  TempDirectory dir;
  Write(dir.File("a.txt"), "a");
  Write(dir.File("b.txt"), "a");
  EXPECT_TRUE(platform::SameFile(dir.File("a.txt"), dir.File("A.TXT")));
  EXPECT_FALSE(platform::SameFile(dir.File("a.txt"), dir.File("b.txt")));
  EXPECT_FALSE(platform::SameFile(dir.File("a.txt"), dir.File("missing.txt")));
}

// ---- The spill file ----

// While it is open no one else can open it; once closed it is gone.
TEST(SpillFileTest, ReadBackWhereWrittenAndGoneWhenClosed) {
  // TMP points at the test directory only around Create and is restored right after. When it was
  // unset (had is 0), or longer than the buffer (had then gives the size needed), passing nullptr
  // removes it instead.
  TempDirectory dir;
  const std::string pattern = dir.File("qelt-spill-*");
  {
    char old[MAX_PATH + 1];
    const DWORD had = GetEnvironmentVariableA("TMP", old, sizeof old);
    SetEnvironmentVariableA("TMP", dir.File("").c_str());
    platform::SpillFile file;
    const int created = file.Create();
    SetEnvironmentVariableA("TMP", had > 0 && had < sizeof old ? old : nullptr);
    ASSERT_EQ(created, 0);

    WIN32_FIND_DATAA entry;
    HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    FindClose(search);
    // Even with every share flag, another open fails, so the spill file is held without sharing.
    EXPECT_FALSE(OpenFile(dir.File(entry.cFileName), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE)
                     .ok());

    const std::string large(3 << 20, 'L');
    // Worked trace: "abc" at 0, 3 MiB of 'L' at 3, then "BC" at 1 over it, so the first six bytes
    // read back as "aBCLLL". The file holds large.size() + 3 bytes, so 6 bytes from offset
    // large.size() run 3 bytes past the end and give kReadPastEnd.
    ASSERT_EQ(file.WriteAt(0, "abc", 3), 0);
    ASSERT_EQ(file.WriteAt(3, large.data(), large.size()), 0);
    ASSERT_EQ(file.WriteAt(1, "BC", 2), 0);
    std::string back(6, '\0');
    ASSERT_EQ(file.ReadAt(0, &back[0], back.size()), 0);
    EXPECT_EQ(back, "aBCLLL");
    std::string tail(large.size(), '\0');
    ASSERT_EQ(file.ReadAt(3, &tail[0], tail.size()), 0);
    EXPECT_TRUE(tail == large);
    EXPECT_EQ(file.ReadAt(large.size(), &back[0], back.size()), io_error::kReadPastEnd);
  }
  // The spill file must be gone once the SpillFile is destroyed.
  WIN32_FIND_DATAA entry;
  HANDLE search = FindFirstFileA(pattern.c_str(), &entry);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

// ---- The settings file ----

// The value of OutFile in SELECT as the system's profile call reads `ini`.
std::string ProfileCallValue(const std::string& ini) {
  // The returned length excludes the terminator. A missing key or section yields the same
  // "<default>" that SettingsValue uses, so both sides compare equal in that case.
  char value[2048];
  DWORD length =
      GetPrivateProfileStringA("SELECT", "OutFile", "<default>", value, sizeof value, ini.c_str());
  return std::string(value, length);
}

// The value of OutFile in SELECT as qelt reads `ini`.
std::string SettingsValue(const std::string& ini) {
  // A read error shows as "<error N>", which can never equal the profile call's answer.
  std::string text;
  int error = platform::ReadSettingsText(ini, &text);
  if (error != 0) return "<error " + std::to_string(error) + ">";
  return SettingsFile(ini, text).ValueOr("SELECT", "OutFile", "<default>");
}

// `text` in UTF-16, little-endian, after its byte-order mark.
std::string Utf16Le(const std::wstring& text) {
  // A FF FE mark, then each 16-bit unit low byte first. Characters are taken as single units,
  // which holds for the texts used here.
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return bytes;
}

// `text` in the ANSI code page.
std::string Ansi(const std::wstring& text) {
  // Converts into a 256-byte buffer. A failed conversion returns 0 and so an empty string.
  char bytes[256];
  int length = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), bytes,
                                   sizeof bytes, nullptr, nullptr);
  return std::string(bytes, static_cast<size_t>(length));
}

// The system's profile reader and qelt's reading of the same file agree on
// what a settings file is made of, a UTF-16 one included.
TEST(SettingsTextTest, ReadAsTheSystemsProfileCallReadsIt) {
  // The expected value for each content is whatever the system's profile call returns. The
  // contents cover line ends, case and spaces around names, comments and other sections, quotes,
  // an empty value, '=' and ';' inside a value, a missing key or section, an empty file, and
  // UTF-16 with non-ASCII text.
  const std::string cases[] = {
      "[SELECT]\r\nOutFile=C:\\out\\rows.txt\r\n",
      "[select]\n  outfile  =  rows.txt  \n",
      "; comment\n[FORMAT]\nOutFile=no\n[SELECT]\nOther=1\nOutFile=yes\n",
      "[SELECT]\nOutFile=\"quoted\"\n",
      "[SELECT]\nOutFile='single'\n",
      "[SELECT]\nOutFile=\n",
      "[SELECT]\nOutFile=a=b;c\n",
      "[SELECT]\n",
      "[OTHER]\nOutFile=no\n",
      "",
      Utf16Le(L"[SELECT]\r\nOutFile=C:\\out\\wide.txt\r\n"),
      Utf16Le(L"; r\u00e9sum\u00e9\r\n[SELECT]\r\nOutFile=C:\\out\\r\u00e4.txt\r\n"),
  };
  TempDirectory dir;
  const std::string ini = dir.File("qelt.ini");
  for (const std::string& content : cases) {
    SCOPED_TRACE(content);
    Write(ini, content);
    EXPECT_EQ(SettingsValue(ini), ProfileCallValue(ini));
  }
  // 2 is ERROR_FILE_NOT_FOUND, as ReadWholeFile returns for a missing file.
  EXPECT_EQ(SettingsValue(dir.File("missing.ini")), "<error 2>");
}

// Windows' own call takes a UTF-8 file's byte-order mark for part of the
// first line; qelt reads such a file too, its text in the ANSI code page.
TEST(SettingsTextTest, AUtf8FileWithItsMarkIsReadInTheAnsiCodePage) {
  TempDirectory dir;
  const std::string ini = dir.File("qelt.ini");
  // The value holds ä in UTF-8 and is expected back as the ANSI code page's ä, so the text is
  // converted from UTF-8. The second file shows the mark does not spoil a first line that is a
  // comment.
  Write(ini, "\xEF\xBB\xBF[SELECT]\r\nOutFile=C:\\out\\r\xC3\xA4.txt\r\n");
  EXPECT_EQ(SettingsValue(ini), "C:\\out\\r" + Ansi(L"\u00e4") + ".txt");
  Write(ini, "\xEF\xBB\xBF; rows\n[SELECT]\nOutFile=marked\n");
  EXPECT_EQ(SettingsValue(ini), "marked");
}

// An editor may hold the file open for writing, as the profile call allows;
// a directory of the name is refused.
TEST(SettingsTextTest, ReadWhileAnEditorHoldsIt) {
  TempDirectory dir;
  const std::string ini = dir.File("qelt.ini");
  Write(ini, "[SELECT]\nOutFile=held.txt\n");
  {
    // Unlike ReadWholeFile, which fails against the same writer, reading the settings text allows
    // another's write handle.
    OpenFile writer(ini, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(writer.ok());
    EXPECT_EQ(SettingsValue(ini), "held.txt");
  }
  CreateDirectoryA(dir.File("sub.ini").c_str(), nullptr);
  // 5 is ERROR_ACCESS_DENIED, the same error ReadWholeFile gives for a directory.
  EXPECT_EQ(SettingsValue(dir.File("sub.ini")), "<error 5>");
}

// ---- Locale items ----

class LocaleItemTest : public ::testing::Test {
 protected:
  // Each test changes the thread's locale. The saved one is restored, and the platform's locale
  // state is reset so a named locale does not carry into later tests.
  void TearDown() override {
    SetThreadLocale(saved_);
    platform::InitLocale();
  }
  // GetLocaleInfoA's length counts the terminating NUL, hence length - 1.
  static std::string System(LCTYPE type) {
    char text[256];
    int length = GetLocaleInfoA(GetThreadLocale(), type, text, sizeof text);
    return length > 0 ? std::string(text, static_cast<size_t>(length - 1)) : "<none>";
  }
  static std::string Item(LocaleItem item, int index = 0) {
    std::string text;
    return platform::GetLocaleItem(item, index, &text) ? text : "<none>";
  }

  // Taken when the fixture is built, before the test body changes the locale.
  LCID saved_ = GetThreadLocale();
};

TEST_F(LocaleItemTest, TheThreadsLocaleGivesTheItems) {
  // No InitLocale follows SetThreadLocale, so the items follow the thread's locale at the time
  // they are asked for.
  ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), SORT_DEFAULT)));
  EXPECT_EQ(Item(LocaleItem::kDecimalSeparator), ",");
  EXPECT_EQ(Item(LocaleItem::kDateSeparator), ".");
  EXPECT_EQ(Item(LocaleItem::kTimeSeparator), ":");
  EXPECT_EQ(Item(LocaleItem::kShortDatePattern), System(LOCALE_SSHORTDATE));
  EXPECT_EQ(Item(LocaleItem::kLongDatePattern), System(LOCALE_SLONGDATE));
  EXPECT_EQ(Item(LocaleItem::kClock), "1");
  EXPECT_EQ(Item(LocaleItem::kCalendarType), "1");
  EXPECT_EQ(Item(LocaleItem::kPrimaryLanguage), "de");
  // Names in the ANSI code page, days counted from Sunday.
  EXPECT_EQ(Item(LocaleItem::kShortMonthName, 3), "M\xe4r");
  EXPECT_EQ(Item(LocaleItem::kLongMonthName, 12), "Dezember");
  EXPECT_EQ(Item(LocaleItem::kLongDayName, 1), "Sonntag");
  EXPECT_EQ(Item(LocaleItem::kLongDayName, 2), "Montag");
  EXPECT_EQ(Item(LocaleItem::kLongDayName, 7), "Samstag");
  // Windows numbers its day names from Monday, so qelt's day 1, Sunday, is the system's day 7.
  EXPECT_EQ(Item(LocaleItem::kShortDayName, 1), System(LOCALE_SABBREVDAYNAME7));
  for (int out_of_range : {0, 8}) {
    EXPECT_EQ(Item(LocaleItem::kLongDayName, out_of_range), "<none>");
  }
  EXPECT_EQ(Item(LocaleItem::kLongMonthName, 13), "<none>");
}

TEST_F(LocaleItemTest, TheLanguageAndTheClockFollowTheLocale) {
  ASSERT_TRUE(SetThreadLocale(MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), SORT_DEFAULT)));
  EXPECT_EQ(Item(LocaleItem::kPrimaryLanguage), "ja");
  ASSERT_TRUE(
      SetThreadLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT)));
  EXPECT_EQ(Item(LocaleItem::kClock), "0");
  EXPECT_EQ(Item(LocaleItem::kTimeMarkPosition), "0");
  EXPECT_EQ(Item(LocaleItem::kAmString), "AM");
  EXPECT_EQ(Item(LocaleItem::kPmString), "PM");
}

// A named locale stands in for the thread's; a name the system does not
// know changes nothing.
TEST_F(LocaleItemTest, ANamedLocaleTakesTheThreadsPlace) {
  ASSERT_TRUE(
      SetThreadLocale(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT)));
  // With the thread on US English, the named de-DE locale decides the items.
  ASSERT_TRUE(platform::UseNamedLocale("de-DE"));
  EXPECT_EQ(Item(LocaleItem::kDecimalSeparator), ",");
  EXPECT_EQ(Item(LocaleItem::kClock), "1");
  EXPECT_EQ(Item(LocaleItem::kPrimaryLanguage), "de");
  // In the ANSI code page, as the thread's items.
  EXPECT_EQ(Item(LocaleItem::kLongMonthName, 3), "M\xe4rz");
  EXPECT_EQ(Item(LocaleItem::kLongDayName, 8), "<none>");
  // A failed name keeps the named locale in force, so "," remains. Only InitLocale returns to the
  // thread's US ".".
  EXPECT_FALSE(platform::UseNamedLocale("xx-YY"));
  EXPECT_EQ(Item(LocaleItem::kDecimalSeparator), ",");
  platform::InitLocale();
  EXPECT_EQ(Item(LocaleItem::kDecimalSeparator), ".");
}

// ---- Library and code locations ----

TEST(LocateCodeTest, TheModuleThatHoldsTheAddress) {
  // The module handle is the module's base address, so the expected offset is the address minus
  // the base.
  HMODULE program = GetModuleHandleA(nullptr);
  const void* own = reinterpret_cast<const void*>(&platform::LocateCode);
  platform::CodeLocation here = platform::LocateCode(own);
  EXPECT_EQ(here.module, "qelt_unit_tests.exe");
  EXPECT_EQ(here.offset, reinterpret_cast<uintptr_t>(own) - reinterpret_cast<uintptr_t>(program));

  HMODULE kernel = GetModuleHandleA("kernel32.dll");
  const void* system = reinterpret_cast<const void*>(GetProcAddress(kernel, "GetTickCount"));
  platform::CodeLocation there = platform::LocateCode(system);
  // CharLowerA lowers the name in place, so the comparison holds whatever case the system reports.
  EXPECT_EQ(CharLowerA(&there.module[0]), std::string("kernel32.dll"));

  // An address in no module is reported against the program, with the raw address as its offset.
  platform::CodeLocation nowhere = platform::LocateCode(reinterpret_cast<const void*>(0x10));
  EXPECT_EQ(nowhere.module, "qelt_unit_tests.exe");
  EXPECT_EQ(nowhere.offset, 0x10u);
}

TEST(MissingSymbolErrorTest, IsTheSystemsError) {
  void* kernel = platform::LoadLibrary("kernel32.dll");
  ASSERT_NE(kernel, nullptr);
  EXPECT_NE(platform::LibrarySymbol(kernel, "GetTickCount"), nullptr);
  // The failed lookup is described at once, before any check runs, so nothing in between replaces
  // the system's last error.
  void* missing = platform::LibrarySymbol(kernel, "isc_attach_database");
  std::string message;
  bool described = platform::MissingSymbolError(&message);
  EXPECT_EQ(missing, nullptr);
  ASSERT_TRUE(described);
  // The message begins with this fixed line and then carries the system's text. The last character
  // is above 32, so no trailing newline or space is left.
  const std::string head = "Win32-Fehler. Code: 127.\n";
  EXPECT_EQ(message.substr(0, head.size()), head);
  EXPECT_GT(message.size(), head.size());
  EXPECT_GT(static_cast<unsigned char>(message.back()), 32);
}

}  // namespace
