#include "app/run_settings.h"

#include "base/errors.h"
#include "platform/platform.h"

SettingsFile ReadSettingsFile(const std::string& path) {
  std::string text;
  const int error = platform::ReadSettingsText(path, &text);
  if (error == io_error::kFileNotFound) return SettingsFile(path, "");
  // A file that is there but can't be read must not pass for a missing one:
  // the run would go on with defaults its job never meant.
  if (error != 0) {
    throw EFOpenError("Datei " + path +
                      " kann nicht geöffnet werden: " + EInOutError::MessageFor(error));
  }
  return SettingsFile(path, text);
}

RunSettings ReadRunSettings() {
  const std::string program_directory = platform::ProgramDirectory();
  const SettingsFile file = ReadSettingsFile(program_directory + "qelt.ini");
  RunSettings settings;
  settings.output = ParseOutputSettings(file, program_directory);
  settings.database = ParseDatabaseSettings(file);
  return settings;
}
