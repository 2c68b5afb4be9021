/*
 * Reads the DATABASE section of the settings file into the connection and transaction options, one
 * key after another.
 */
#include "db/database_settings.h"

#include <optional>

#include "base/settings_file.h"

namespace {

constexpr char kSection[] = "DATABASE";

// A name for the connection block, whose lengths are single bytes.
std::string Name(const SettingsFile& file, const char* key) {
  const std::optional<std::string> value = file.Value(kSection, key);
  // A missing key gives an empty name.
  if (!value) return "";
  if (value->size() > 255) file.Refuse(key, *value, "ein Name von höchstens 255 Bytes");
  return *value;
}

}  // namespace

DatabaseSettings ParseDatabaseSettings(const SettingsFile& file) {
  DatabaseSettings settings;
  settings.connection.role = Name(file, "Role");
  settings.connection.charset = Name(file, "Charset");
  settings.connection.connect_timeout_seconds = file.Seconds(kSection, "ConnectTimeout");
  settings.transaction.snapshot =
      file.Choice(kSection, "Isolation", {"ReadCommitted", "Snapshot"}) == 1;
  settings.transaction.read_only = file.Choice(kSection, "ReadOnly", {"No", "Yes"}) == 1;
  return settings;
}
