#include "app/run.h"

#include <new>
#include <stdexcept>

#include "app/error_report.h"
#include "app/run_settings.h"
#include "base/ascii.h"
#include "base/console.h"
#include "base/errors.h"
#include "db/connection.h"
#include "export/format_settings.h"
#include "export/result_file.h"
#include "export/statement_run.h"

namespace {

constexpr char kAttribution[] = "qelt - one SQL statement, its rows as text";

struct Arguments {
  std::string DatabasePath;
  std::string UserName;
  std::string Password;
  std::string SqlSource;
};

// What the command line can carry in one argument. A longer one is refused
// rather than cut: what is left of a cut SQL text or path can still be valid
// and mean something else.
constexpr size_t kMaxArgumentLength = 4096;

bool ReadArguments(const std::vector<std::string>& given, Arguments* arguments) {
  if (given.size() < 4) return false;
  for (size_t i = 0; i < 4; ++i) {
    if (given[i].size() > kMaxArgumentLength) {
      throw EArgumentError("Argument " + std::to_string(i + 1) + " ist länger als " +
                           std::to_string(kMaxArgumentLength) + " Bytes");
    }
  }
  arguments->DatabasePath = given[0];
  arguments->UserName = given[1];
  arguments->Password = given[2];
  arguments->SqlSource = given[3];
  return true;
}

bool IsPauseSwitch(const std::string& argument) { return AsciiUpperCase(argument) == "/PAUSE"; }

// False when it only showed the usage: such a run did not do its work.
bool RunSequence(const std::vector<std::string>& given) {
  ConsoleLine("");
  ConsoleLine("QELT - Varnel");
  ConsoleLine(kAttribution);
  ConsoleLine("");

  Arguments arguments;
  const bool complete = ReadArguments(given, &arguments);
  if (complete) {
    ConsoleLine("* Parameter: \"" + arguments.DatabasePath + "\" \"" + arguments.UserName +
                "\" \"" + std::string(arguments.Password.size(), '*') + "\"");
    ConsoleLine("* SQL-Command: \"" + arguments.SqlSource + "\"");
    // Every key of the settings file, from one reading before connecting.
    const RunSettings settings = ReadRunSettings();
    const FormatSettings result_settings = ResultFormatSettings(settings.locale, settings.output);
    ResultFile::CheckTarget(settings.output.result_path);
    Connection& connection = OpenDatabase(arguments.DatabasePath, arguments.UserName,
                                          arguments.Password, settings.database);
    ResultFile result;
    RunStatement(connection.MainQuery, arguments.SqlSource, result_settings, settings.output,
                 &result);
    // The result takes its place once the work it shows is committed.
    CloseDatabase(connection, [&result] { result.Publish(); });
  } else {
    ConsoleLine("Syntax:    QELT \"DatabasePath\" \"UserName\" \"Password\" \"SQL TEXT\"");
    ConsoleLine(
        "        or QELT \"DatabasePath\" \"UserName\" \"Password\" \"FullQualifiedFileName\"");
  }
  ConsoleLine("");

  if (given.size() >= 5 && IsPauseSwitch(given[4])) {
    ConsoleLine("press [ENTER] to close.");
    WaitForEnter();
  }
  return complete;
}

}  // namespace

int Run(const std::vector<std::string>& arguments) {
  int status = 0;
  try {
    try {
      if (!RunSequence(arguments)) status = 1;
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory();
    } catch (const std::length_error&) {
      // A size beyond what memory can hold, such as a blob's stated length.
      throw EOutOfMemory();
    }
  } catch (const Error& error) {
    ReportError(error);
    status = 1;
  } catch (const std::exception& error) {
    // A failure of the run-time that none of the program's own types names
    // is still an error of the run, reported in the same form.
    ReportError(Error("Exception", error.what()));
    status = 1;
  }
  FlushConsole();
  return status;
}
