// The command line on POSIX: the shell has split it already.
#include "base/command_line.h"
#include "platform/platform.h"

namespace platform {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
  return ArgumentsFromArgv(argc, argv);
}

void HideArgument(int argc, char** argv, size_t position) {
  // The kernel shows the process's own argument memory; blanking the bytes
  // there hides them.
  const size_t index = position + 1;
  if (index >= static_cast<size_t>(argc) || argv[index] == nullptr) return;
  for (char* c = argv[index]; *c; ++c) *c = ' ';
}

}  // namespace platform
