#pragma once
// The settings file as Windows keeps ini files: read and written one key at
// a time through the private-profile functions, which trim the blanks and
// quotes around a value and make the file with its first key.

#include <optional>
#include <string>
#include <string_view>

#include "desktop/seams.h"

namespace portolan::win32 {

class IniSettingsFile final : public SettingsFile {
 public:
  explicit IniSettingsFile(std::string path) : path_(std::move(path)) {}

  std::optional<std::string> ReadString(std::string_view section, std::string_view key) override;
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) override;
  std::string Path() const override { return path_; }

 private:
  // A value, or with no key the section's key names, each ended by a zero.
  std::string Read(const char* section, const char* key) const;

  std::string path_;
};

}  // namespace portolan::win32
