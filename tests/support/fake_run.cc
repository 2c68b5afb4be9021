/*
 * Drives qelt against the fake client library and reads back what that library recorded. The
 * constructor puts the script and an empty trace in a private directory. Environment() points a
 * program at both and at the library's directory, and every run adds those variables. The query
 * methods re-read the trace file each time they are called, so they always show the latest run's
 * calls.
 */
#include "fake_run.h"

#include <sstream>

FakeRun::FakeRun(const std::string& script, std::string library_dir)
    : library_dir_(std::move(library_dir)) {
  WriteFile(files_.File("script"), script);
  // The trace starts empty so that a run that makes no call gives an empty list, not a single
  // "<missing>" line from ReadFile.
  WriteFile(files_.File("trace"), "");
}

ProcessResult FakeRun::Run(const std::vector<std::string>& arguments) const {
  ProcessOptions options;
  options.arguments = arguments;
  return Run(options);
}

std::vector<std::pair<std::string, std::string>> FakeRun::Environment() const {
  return {{"LD_LIBRARY_PATH", library_dir_},
          {"QELT_FAKE_SCRIPT", files_.File("script")},
          {"QELT_FAKE_TRACE", files_.File("trace")}};
}

ProcessResult FakeRun::Run(ProcessOptions options) const {
  // These are appended after the caller's variables, and RunProcess sets variables in order with
  // overwrite, so these win over a caller's entry of the same name.
  for (const auto& variable : Environment()) options.environment.push_back(variable);
  return program_.Run(options);
}

ProcessResult FakeRun::RunInMountNamespace(const std::string& setup, const std::string& runner,
                                           const std::string& after,
                                           const std::vector<std::string>& arguments) const {
  ProcessOptions options;
  // The shell gets the program path as $0 and the arguments as $@, so they arrive exactly as
  // given. Echoing $? right after the program reports the program's status, not the status of
  // `after`.
  options.arguments = {"-m", "sh", "-c",
                       setup + " && " + runner + " \"$0\" \"$@\"; echo \"status=$?\"; " + after,
                       program_.program()};
  options.arguments.insert(options.arguments.end(), arguments.begin(), arguments.end());
  options.environment = Environment();
  options.working_directory = program_.path();
  return RunProcess("/usr/bin/unshare", options);
}

bool FakeRun::MountNamespaces() {
  ProcessOptions probe;
  probe.arguments = {"-m", "true"};
  return RunProcess("/usr/bin/unshare", probe).exit_status == 0;
}

std::vector<std::string> FakeRun::TraceLines() const {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(files_.File("trace")));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> FakeRun::CallNames() const {
  std::vector<std::string> names;
  // A line with no space is taken whole, because find gives npos there.
  for (const std::string& line : TraceLines()) names.push_back(line.substr(0, line.find(' ')));
  return names;
}

std::vector<std::string> FakeRun::LinesOf(const std::string& name) const {
  std::vector<std::string> lines;
  for (const std::string& line : TraceLines()) {
    // This is a prefix test that includes the trailing space, so `name` never matches a longer
    // call name that merely starts with it.
    if (line.rfind(name + " ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

bool FakeRun::EndsAnythingAfter(size_t after) const {
  std::vector<std::string> names = CallNames();
  for (size_t i = after + 1; i < names.size(); ++i) {
    if (names[i] == "isc_commit_transaction" || names[i] == "isc_rollback_transaction" ||
        names[i] == "isc_detach_database") {
      return true;
    }
  }
  return false;
}
