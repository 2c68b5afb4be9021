/*
 * Turns the settings file's [JOB] Timeout into the run's limits.
 */
#include "app/run_limits.h"

#include "base/settings_file.h"

RunLimits ParseRunLimits(const SettingsFile& file) {
  RunLimits limits;
  limits.timeout_seconds = file.Seconds("JOB", "Timeout");
  return limits;
}
