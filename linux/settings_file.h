#pragma once
// The settings file of the Linux program: Portolan.ini in the user's
// configuration directory, since the directory of an installed program is
// not the user's to write. Keys are read and written one at a time by the
// rules of linux/ini_file.h.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "desktop/seams.h"

namespace portolan::linux {

// $XDG_CONFIG_HOME/portolan/Portolan.ini, where $XDG_CONFIG_HOME is that
// variable when it holds an absolute path, or else .config in the home
// folder ($HOME, or the one the password database names). Empty where no
// home folder is known.
std::string UserSettingsPath();

class IniSettingsFile final : public SettingsFile {
 public:
  explicit IniSettingsFile(std::string path) : path_(std::move(path)) {}

  std::optional<std::string> ReadString(std::string_view section, std::string_view key) override;
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  // In one replacement of the file.
  bool WriteStrings(std::string_view section, std::span<const SettingsValue> values) override;
  std::string Path() const override { return path_; }

 private:
  std::string path_;
};

}  // namespace portolan::linux
