// The run's time limit, as the settings file sets it:
//
//   [JOB]
//   Timeout=<seconds>   the whole run, counted from the start of the process
//
// Without the key, or with an empty value, there is no limit and the run is
// the same as ever. The connection's own limit, [DATABASE] ConnectTimeout,
// goes with the connection's settings (database_settings.h).
// ParseRunLimits() is called before connecting, on the settings file read at
// start-up.
//
// Errors: EArgumentError for a value that is not a whole number of seconds
// from 1 to 86400, naming the key and the file: "Ungültiger Wert "{value}"
// für Timeout in {file} (erlaubt: ganze Sekunden von 1 bis 86400)".
#ifndef QELT_APP_RUN_LIMITS_H_
#define QELT_APP_RUN_LIMITS_H_

#include <optional>

class SettingsFile;

struct RunLimits {
  std::optional<int> timeout_seconds;
};

RunLimits ParseRunLimits(const SettingsFile& file);

#endif  // QELT_APP_RUN_LIMITS_H_
