/*
 * Finds options by tag in kOptionKeys and reads or writes them as integer texts through a
 * SettingsFile. ReadOption parses each value with ParseIniInteger and falls back to the given
 * default when the value is missing or malformed.
 */
#include "mainwindow/settings.h"

#include <charconv>

namespace portolan {

const OptionKey* FindOption(int tag) {
  for (const OptionKey& option : kOptionKeys) {
    if (option.tag == tag) {
      return &option;
    }
  }
  return nullptr;
}

std::optional<std::int32_t> ParseIniInteger(std::string_view text) {
  // Hex needs a digit after the prefix: "0x" alone is parsed as decimal and fails at 'x'.
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) {
    // Eight hexadecimal digits fill the 32 bits; 0xFFFFFFFF is -1.
    std::uint32_t bits = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data() + 2, end, bits, 16);
    if (error != std::errc{} || at != end) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(bits);
  }
  std::int32_t value = 0;
  const char* end = text.data() + text.size();
  const char* begin = text.data();
  // A leading '+' is skipped by hand, and "+-5" is refused so that a sign is not taken twice. A
  // '+' alone is refused below.
  if (begin != end && *begin == '+') {
    ++begin;
    if (begin != end && *begin == '-') {
      return std::nullopt;
    }
  }
  const auto [at, error] = std::from_chars(begin, end, value, 10);
  if (begin == end || error != std::errc{} || at != end) {
    return std::nullopt;
  }
  return value;
}

bool ReadOption(SettingsFile& file, const OptionKey& option, bool defaultValue) {
  const std::optional<std::string> text = file.ReadString(kSettingsSection, option.key);
  const std::optional<std::int32_t> value = text ? ParseIniInteger(*text) : std::nullopt;
  // Any nonzero value is true, such as "0x10" or "-1".
  return value ? *value != 0 : defaultValue;
}

bool WriteOption(SettingsFile& file, const OptionKey& option, bool value) {
  return file.WriteString(kSettingsSection, option.key, value ? "1" : "0");
}

}  // namespace portolan
