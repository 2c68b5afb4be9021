// The program's run: banner, arguments, connection, statement, tear-down,
// the optional wait for ENTER, and the exit status.
//
// Run() takes the arguments after the program's name as the command line
// gives them, reads, once the arguments are echoed, the settings file
// (qelt.ini or the file QELT_INI names, run_settings.h) and the format
// settings of the locale it names or the user's, runs, and returns the exit
// status: 0 after a completed run, 1 after the usage text (too few arguments:
// nothing was done) or an error, which it reports in the one place errors are
// reported. It catches every exception, so nothing escapes to the run-time,
// and writes out the console before it returns. A settings file that exists
// but can't be read, a named one that does not exist, and a wrong value in
// it are such errors, raised before connecting. After an error the caller ends the process at once
// (platform::EndProcessAtOnce), without the libraries' exit-time clean-up.
//
// With [JOB] Timeout a watchdog (watchdog.h) watches the run from Run()'s
// start to the detach: an error after the limit ran out is reported as the
// limit's ETimeoutError; a run that hangs beyond the grace period is ended by
// the watchdog itself, with that report and exit status 1, and Run() does
// not return.
#ifndef QELT_APP_RUN_H_
#define QELT_APP_RUN_H_

#include <string>
#include <vector>

int Run(const std::vector<std::string>& arguments);

#endif  // QELT_APP_RUN_H_
