/*
 * Starts a program with its standard streams wired to pipes, a file or /dev/null as ProcessOptions
 * asks, then collects its output and exit status. In the child, after fork, limits, signals,
 * environment and directory are set before exec. The parent feeds standard input, calls
 * while_running, then drains standard output and error together with poll, so neither pipe fills
 * up and stalls the child. The remaining helpers read and write files, list directories, watch a
 * child's state through /proc and make temporary directories.
 */
#include "process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace {

// Throws with the text for the current errno, so it must be called before anything else changes
// errno.
void Fail(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const ProcessOptions& options) {
  int out_pipe[2], err_pipe[2], in_pipe[2];
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(in_pipe) != 0) Fail("pipe");
  // SIGPIPE is ignored before the fork, and the child keeps that through exec, because the later
  // reset covers other signals only. Writes to a closed output pipe then fail with EPIPE instead
  // of killing the child, and the parent survives writing input to a child that has exited.
  signal(SIGPIPE, SIG_IGN);
  // Closed before the fork, so no process holds a reader and every write to standard output fails.
  if (options.output_closed) close(out_pipe[0]);

  pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    if (options.input) {
      dup2(in_pipe[0], 0);
    } else {
      int null_fd = open("/dev/null", O_RDONLY);
      dup2(null_fd, 0);
    }
    if (!options.output_file.empty()) {
      int fd = open(options.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(fd, 1);
    } else {
      dup2(out_pipe[1], 1);
    }
    dup2(err_pipe[1], 2);
    if (options.memory_limit > 0) {
      rlimit limit = {options.memory_limit, options.memory_limit};
      setrlimit(RLIMIT_AS, &limit);
    }
    if (options.data_limit > 0) {
      rlimit limit = {options.data_limit, options.data_limit};
      setrlimit(RLIMIT_DATA, &limit);
    }
    // A program that a test ends by SIGQUIT leaves no core file.
    rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    // Only the duplicated descriptors 0, 1 and 2 stay. A leftover write end would keep the
    // parent's reads from ever seeing end of file.
    for (int fd : {out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1], in_pipe[0], in_pipe[1]}) {
      close(fd);
    }
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(signal_number, SIG_DFL);
    for (int signal_number : options.ignored_signals) signal(signal_number, SIG_IGN);
    for (const auto& [key, value] : options.environment) setenv(key.c_str(), value.c_str(), 1);
    if (!options.working_directory.empty() && chdir(options.working_directory.c_str()) != 0) {
      // 126 and 127 follow the shell's codes for a program that couldn't be run or couldn't be
      // found.
      _exit(126);
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : options.arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(in_pipe[0]);
  if (options.input) {
    const std::string& data = *options.input;
    size_t done = 0;
    while (done < data.size()) {
      ssize_t n = write(in_pipe[1], data.data() + done, data.size() - done);
      // Stops once the child no longer reads; since SIGPIPE is ignored, the write fails instead of
      // ending the test.
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
  }
  // Standard input stays open while the caller looks at the running program.
  if (options.while_running) options.while_running(pid);
  // Closing the write end gives the child end of file.
  close(in_pipe[1]);

  ProcessResult result;
  pollfd fds[2] = {{options.output_closed ? -1 : out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.output, &result.error_output};
  // Counts the pipes still open. The loop ends once each has given end of file, usually when the
  // child exits.
  int open_count = options.output_closed ? 1 : 2;
  while (open_count > 0) {
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      Fail("poll");
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) sinks[i]->append(buffer, static_cast<size_t>(n));
      const bool limit_reached =
          i == 0 && options.output_limit > 0 && result.output.size() >= options.output_limit;
      // Output is cut to exactly the limit and its pipe closed, as head does. With a limit of 10
      // and a 64-byte read, 10 bytes are kept and the child's later writes fail.
      if (limit_reached) result.output.resize(options.output_limit);
      if (n <= 0 || limit_reached) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_count;
      }
    }
  }
  int status = 0;
  // Retries on interruption. exit_status stays -1 when the child ended by a signal.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

bool EndsWithin(int pid, int ms) {
  const std::string stat = "/proc/" + std::to_string(pid) + "/stat";
  for (int i = 0; i < ms; ++i) {
    const std::string text = ReadFile(stat);
    // The state letter follows the last ')', because the command name in parentheses may itself
    // hold spaces or ')'. Z means the child has exited but is not yet reaped.
    const size_t state = text.rfind(')');
    if (state != std::string::npos && text.compare(state, 3, ") Z") == 0) return true;
    // About one check per millisecond, so `ms` counts tries.
    usleep(1000);
  }
  return false;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  // Checked after the write, so both a failed open and a failed write throw.
  if (!out) throw std::runtime_error("can't write " + path);
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  // readdir's order is unspecified, and sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

TempDir::TempDir() {
  char pattern[] = "/tmp/qelt-test-XXXXXX";
  if (!mkdtemp(pattern)) Fail("mkdtemp");
  path_ = pattern;
  // The server runs as its own user and must reach databases made here.
  chmod(path_.c_str(), 0777);
}

TempDir::~TempDir() {
  std::string command = "rm -rf '" + path_ + "'";
  if (std::system(command.c_str()) != 0) {
    // Leftovers in /tmp do no harm to later runs.
  }
}
