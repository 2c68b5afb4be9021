#include "app/run.h"

#include <new>
#include <optional>
#include <stdexcept>

#include "app/error_report.h"
#include "app/run_settings.h"
#include "app/watchdog.h"
#include "base/ascii.h"
#include "base/console.h"
#include "base/errors.h"
#include "db/connection.h"
#include "export/format_settings.h"
#include "export/result_file.h"
#include "export/statement_run.h"
#include "platform/platform.h"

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

// How long to wait for a line another thread is writing before the watchdog
// ends the process without its report.
constexpr std::chrono::seconds kConsoleWait{1};

// Starts the watchdog of a run with a time limit, counted from `start`. At
// the deadline it cancels the client call in progress on the connection;
// when the run is still going after the grace period, it reports its error
// and ends the process.
void StartWatchdog(int limit_seconds, Watchdog::Clock::time_point start, Connection& connection,
                   std::optional<Watchdog>* watchdog) {
  Watchdog::Actions actions;
  actions.cancel = [&connection] { connection.MainDatabase.CancelOperation(); };
  actions.end = [](const ETimeoutError& error) {
    ReportLastError(error, kConsoleWait);
    platform::EndProcessAtOnce(1);
  };
  watchdog->emplace(start + std::chrono::seconds(limit_seconds), Watchdog::GraceFor(limit_seconds),
                    limit_seconds, std::move(actions));
}

// False when it only showed the usage: such a run did not do its work.
bool RunSequence(const std::vector<std::string>& given, Watchdog::Clock::time_point start,
                 std::optional<Watchdog>* watchdog) {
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
    Connection& connection = RunConnection();
    if (settings.limits.timeout_seconds) {
      StartWatchdog(*settings.limits.timeout_seconds, start, connection, watchdog);
    }
    OpenDatabase(connection, arguments.DatabasePath, arguments.UserName, arguments.Password,
                 settings.database);
    ResultFile result;
    RunStatement(connection.MainQuery, arguments.SqlSource, result_settings, settings.output,
                 &result);
    CloseDatabase(
        connection,
        [watchdog] {
          if (*watchdog) (*watchdog)->BeginCommit();
        },
        // The result takes its place once the work it shows is committed.
        [watchdog, &result] {
          if (*watchdog) (*watchdog)->Committed();
          result.Publish();
        });
    // The run has ended: the wait for ENTER is the user's time.
    if (*watchdog) (*watchdog)->Finish();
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

// Reports the error that ended the run. When the time limit had run out
// before it, the limit is what ended the run: the report names it, with the
// error it caused (a cancelled call's) below.
void ReportRunError(const Error& error, std::optional<Watchdog>* watchdog) {
  const std::optional<std::string> limit = *watchdog ? (*watchdog)->Finish() : std::nullopt;
  if (!limit || dynamic_cast<const ETimeoutError*>(&error)) {
    ReportError(error);
    return;
  }
  ReportError(ETimeoutError(*limit + "\r\n" + error.message(), error.raise_address()));
}

}  // namespace

int Run(const std::vector<std::string>& arguments) {
  const Watchdog::Clock::time_point start = Watchdog::Clock::now();
  std::optional<Watchdog> watchdog;
  int status = 0;
  try {
    try {
      if (!RunSequence(arguments, start, &watchdog)) status = 1;
    } catch (const std::bad_alloc&) {
      throw EOutOfMemory();
    } catch (const std::length_error&) {
      // A size beyond what memory can hold, such as a blob's stated length.
      throw EOutOfMemory();
    }
  } catch (const Error& error) {
    ReportRunError(error, &watchdog);
    status = 1;
  } catch (const std::exception& error) {
    // A failure of the run-time that none of the program's own types names
    // is still an error of the run, reported in the same form.
    ReportRunError(Error("Exception", error.what()), &watchdog);
    status = 1;
  }
  FlushConsole();
  return status;
}
