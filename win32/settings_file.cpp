/*
 * Reads and writes settings keys through the private-profile functions. Read doubles its buffer
 * until the answer fits. ReadString calls it once for the value and, when that comes back empty,
 * again for the section's key names, so that a key present with an empty value is told apart from
 * a missing key.
 */
#include "win32/settings_file.h"

#include <windows.h>

#include <vector>

#include "text/ascii_case.h"

namespace portolan::win32 {
namespace {

constexpr DWORD kFirstBuffer = 256;

}  // namespace

std::string IniSettingsFile::Read(const char* section, const char* key) const {
  std::vector<char> buffer(kFirstBuffer);
  for (;;) {
    const auto size = static_cast<DWORD>(buffer.size());
    const DWORD copied = GetPrivateProfileStringA(section, key, "", buffer.data(), size, path_.c_str());
    // A value that fills the buffer, or a list of keys that does, may have been cut.
    const DWORD full = key != nullptr ? size - 1 : size - 2;
    // With a 256-byte buffer, a cut value comes back as 255 characters and a cut key list as 254.
    // Only a count below those limits is known to be whole; otherwise the buffer grows to 512 and
    // the read repeats.
    if (copied < full) {
      return std::string(buffer.data(), copied);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::optional<std::string> IniSettingsFile::ReadString(std::string_view section, std::string_view key) {
  const std::string sectionName(section);
  const std::string keyName(key);
  std::string value = Read(sectionName.c_str(), keyName.c_str());
  if (!value.empty()) {
    return value;
  }
  // Nothing read: a key without a value, or no key at all.
  const std::string keys = Read(sectionName.c_str(), nullptr);
  // The names look like "a\0b\0". Start 0 finds the zero at 1, giving "a"; start 2 finds the zero
  // at 3, giving "b"; start 4 equals the size, and the loop ends. The npos branch takes a last
  // name that has no zero after it.
  for (std::size_t start = 0; start < keys.size();) {
    const std::size_t end = keys.find('\0', start);
    const std::string_view name(keys.data() + start, (end == std::string::npos ? keys.size() : end) - start);
    if (SameIgnoringAsciiCase(name, key)) {
      // Here value is empty: a key written with nothing after its equals sign reads as an empty
      // string, not as absent.
      return value;
    }
    start = end == std::string::npos ? keys.size() : end + 1;
  }
  return std::nullopt;
}

bool IniSettingsFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  const std::string sectionName(section);
  const std::string keyName(key);
  const std::string text(value);
  return WritePrivateProfileStringA(sectionName.c_str(), keyName.c_str(), text.c_str(), path_.c_str()) !=
         FALSE;
}

}  // namespace portolan::win32
