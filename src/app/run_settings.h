// The settings of a run, all from one reading of the settings file.
//
//   const RunSettings settings = ReadRunSettings();   once, before connecting
//   settings.output                                   the result file's path and form
//   settings.limits                                   the run's time limits
//
// ReadRunSettings() reads the settings file once (ReadSettingsFile) and
// parses every section a run uses from that one text. The file is the one
// the environment variable QELT_INI names, when it is set and not empty (a
// relative name counts from the current directory), else qelt.ini in the
// program directory. Nothing reads the file again: a run keeps the settings
// it started with, and the result path it shows is the path it writes. A
// section's keys are parsed by the layer that uses them, from the
// SettingsFile; a new key is one member here and one line in
// ReadRunSettings().
//
// Errors: EFOpenError "Datei {path} kann nicht geöffnet werden: {cause}" for
// a settings file that exists but can't be read (no access right, a
// directory of that name), and for a file QELT_INI names that does not
// exist; {cause} is the run-time's message for the error number
// ("Dateizugriff verweigert", "Datei nicht gefunden"). A missing qelt.ini is
// no error: every key keeps its default. After the reading, the parsers'
// errors: EArgumentError for a value a key does not take, naming the key
// and the file (settings_file.h).
#ifndef QELT_APP_RUN_SETTINGS_H_
#define QELT_APP_RUN_SETTINGS_H_

#include <string>

#include "app/run_limits.h"
#include "base/settings_file.h"
#include "db/database_settings.h"
#include "export/format_settings.h"
#include "export/output_settings.h"

struct RunSettings {
  OutputSettings output;      // section SELECT
  FormatSettings locale;      // section JOB, key Locale; else the user's locale
  DatabaseSettings database;  // section DATABASE
  RunLimits limits;           // section JOB, key Timeout
};

// The keys of the settings file `path`, read once; no keys when it does not
// exist.
SettingsFile ReadSettingsFile(const std::string& path);

// The keys of the settings file `path` that the job named, read once and
// called by that name in messages; EFOpenError also when it does not exist.
SettingsFile ReadNamedSettingsFile(const std::string& path);

RunSettings ReadRunSettings();

#endif  // QELT_APP_RUN_SETTINGS_H_
