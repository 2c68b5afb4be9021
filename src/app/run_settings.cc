#include "app/run_settings.h"

#include "base/errors.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void RaiseOpenError(const std::string& path, int error) {
  throw EFOpenError("Datei " + path +
                    " kann nicht geöffnet werden: " + EInOutError::MessageFor(error));
}

}  // namespace

SettingsFile ReadSettingsFile(const std::string& path) {
  std::string text;
  const int error = platform::ReadSettingsText(path, &text);
  if (error == io_error::kFileNotFound) return SettingsFile(path, "");
  // A file that is there but can't be read must not pass for a missing one:
  // the run would go on with defaults its job never meant.
  if (error != 0) RaiseOpenError(path, error);
  return SettingsFile(path, text);
}

SettingsFile ReadNamedSettingsFile(const std::string& path) {
  std::string text;
  // A job that names its settings file means its keys: a file that is not
  // there is as wrong as one that can't be read.
  const int error = platform::ReadSettingsText(path, &text);
  if (error != 0) RaiseOpenError(path, error);
  return SettingsFile(path, text, path);
}

RunSettings ReadRunSettings() {
  const std::string program_directory = platform::ProgramDirectory();
  const std::string named = platform::EnvironmentVariable("QELT_INI");
  const SettingsFile file = named.empty() ? ReadSettingsFile(program_directory + "qelt.ini")
                                          : ReadNamedSettingsFile(named);
  RunSettings settings;
  settings.output = ParseOutputSettings(file, program_directory);
  settings.locale = ReadJobFormatSettings(file);
  settings.database = ParseDatabaseSettings(file);
  settings.limits = ParseRunLimits(file);
  return settings;
}
