// qelt: runs one SQL statement against a Firebird/InterBase database inside
// one transaction and writes a query's rows to a text file.
#include "app/run.h"
#include "base/console.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
  platform::NoteInheritedDescriptors();
  BindConsole(
      {platform::StandardOutputKind, platform::WriteStandardOutput, platform::ReadStandardInput});
  std::vector<std::string> arguments = platform::CommandLineArguments(argc, argv);
  // The password is held from here on; the process list need not show it.
  constexpr size_t kPasswordPosition = 2;
  platform::HideArgument(argc, argv, kPasswordPosition);
  platform::InitLocale();
  const int status = Run(arguments);
  // A failed run leaves its connection, and perhaps a cursor, for the
  // process end to drop: nothing of it is committed, rolled back or
  // detached. The client library's exit-time shutdown would close them and
  // can crash doing so, after the report (already written out by Run()).
  if (status != 0) platform::EndProcessAtOnce(status);
  return status;
}
