// The run's time limits, as the settings file sets them:
//
//   [JOB]
//   Timeout=<seconds>          the whole run, counted from the start of the process
//   [DATABASE]
//   ConnectTimeout=<seconds>   establishing the connection (the client
//                              library's connect timeout; the embedded
//                              engine has none)
//
// Without a key, or with an empty value, there is no such limit and the run
// is the same as ever. ParseRunLimits() takes the keys' texts (no text or an
// empty one: no key) and is called before connecting.
//
// Errors: EArgumentError for a value that is not a whole number of seconds
// from 1 to 86400, naming the key: "Ungültiger Wert "{value}" für {key} in
// qelt.ini (erlaubt: ganze Sekunden von 1 bis 86400)".
#ifndef QELT_APP_RUN_LIMITS_H_
#define QELT_APP_RUN_LIMITS_H_

#include <optional>
#include <string>

struct RunLimits {
  std::optional<int> timeout_seconds;
  std::optional<int> connect_timeout_seconds;
};

RunLimits ParseRunLimits(const std::optional<std::string>& timeout,
                         const std::optional<std::string>& connect_timeout);

#endif  // QELT_APP_RUN_LIMITS_H_
