/*
 * Places the user's settings file under the configuration directory and forwards each read and
 * write to the INI helpers with that path.
 */
#include "linux/settings_file.h"

#include "linux/ini_file.h"
#include "linux/places.h"

namespace portolan::linux {

std::string UserSettingsPath() {
  const std::string configuration = UserDirectory("XDG_CONFIG_HOME", ".config");
  // Empty when no configuration directory can be found, with no relative fallback.
  return configuration.empty() ? std::string() : configuration + "/portolan/Portolan.ini";
}

std::optional<std::string> IniSettingsFile::ReadString(std::string_view section, std::string_view key) {
  return ReadIniValue(path_, section, key);
}

bool IniSettingsFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  return WriteIniValue(path_, section, key, value);
}

// All values go to the helper in one call.
bool IniSettingsFile::WriteStrings(std::string_view section, std::span<const SettingsValue> values) {
  return WriteIniValues(path_, section, values);
}

}  // namespace portolan::linux
