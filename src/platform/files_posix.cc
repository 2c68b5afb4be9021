// Program path, file search and file reading (the settings file too) on
// POSIX.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/error_number_posix.h"
#include "platform/platform.h"
#include "platform/program_path_posix.h"

namespace platform {

namespace {

// "*" matches any run of bytes, "?" any one byte; everything else, "[" too,
// stands for itself.
bool MatchesPattern(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '?' || (*pattern != '*' && *pattern == *name)) {
      ++pattern;
      ++name;
    } else if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == '\0';
}

// The first entry a directory search for `pattern` finds, as a path; empty
// when there is none. Entries come in name order, so the answer is the same
// on every run ("." first, as a search for "*" finds it first).
std::string FirstMatch(const std::string& pattern) {
  size_t slash = pattern.rfind('/');
  std::string dir = slash == std::string::npos ? "." : pattern.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  if (name.empty()) return "";
  if (name.find_first_of("*?") == std::string::npos) {
    struct stat st;
    return lstat(pattern.c_str(), &st) == 0 ? pattern : "";
  }
  DIR* d = opendir(dir.c_str());
  if (!d) return "";
  std::vector<std::string> matches;
  while (dirent* entry = readdir(d)) {
    if (MatchesPattern(name.c_str(), entry->d_name)) matches.push_back(entry->d_name);
  }
  closedir(d);
  if (matches.empty()) return "";
  std::string first = *std::min_element(matches.begin(), matches.end());
  return slash == std::string::npos ? first : dir + first;
}

bool IsMsDosTime(time_t t) {
  struct tm local;
  if (!localtime_r(&t, &local)) return false;
  int year = local.tm_year + 1900;
  return year >= 1980 && year <= 2107;
}

}  // namespace

std::string ProgramDirectory() {
  std::string full = ProgramPath();
  size_t slash = full.rfind('/');
  return slash == std::string::npos ? "" : full.substr(0, slash + 1);
}

bool FindPlainFile(const std::string& pattern) {
  std::string first = FirstMatch(pattern);
  struct stat st;
  if (first.empty() || stat(first.c_str(), &st) != 0) return false;
  return !S_ISDIR(st.st_mode) && IsMsDosTime(st.st_mtime);
}

int ReadWholeFile(const std::string& name, std::string* content) {
  // Without a writer a FIFO would block the open for good.
  int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return RunTimeErrorNumber(errno);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  int error = 0;
  struct stat st;
  if (fstat(fd, &st) != 0) {
    error = RunTimeErrorNumber(errno);
  } else if (S_ISDIR(st.st_mode)) {
    // Opened here, but it holds no content; Windows refuses to open it.
    error = io_error::kAccessDenied;
  } else {
    size_t start = content->size();
    content->resize(start + static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < static_cast<size_t>(st.st_size)) {
      ssize_t n = read(fd, &(*content)[start + done], static_cast<size_t>(st.st_size) - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        error = RunTimeErrorNumber(errno);
        break;
      }
      if (n == 0) break;  // the file shrank since it was measured
      done += static_cast<size_t>(n);
    }
    content->resize(start + done);
  }
  close(fd);
  return error;
}

int ReadSettingsText(const std::string& file, std::string* text) {
  text->clear();
  return ReadWholeFile(file, text);
}

}  // namespace platform
