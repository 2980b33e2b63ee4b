#pragma once
// The options in the settings file: section "Set", one key each, the tag
// of the option's check box (or, for an option of the options menu alone,
// of its menu item) naming the key. A value is an integer, decimal or
// hexadecimal after "0x" or "0X"; a missing key or a value that is no
// 32-bit integer gives the default (the option's check box or menu item as
// the form describes it), and every integer but 0 means true.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "desktop/seams.h"

namespace portolan {

inline constexpr std::string_view kSettingsSection = "Set";

struct OptionKey {
  int tag;  // of the option's check box
  std::string_view key;
};

inline constexpr std::array<OptionKey, 7> kOptionKeys = {{
    {1, "ShowLocal"},
    {2, "AutoRefresh"},
    {3, "AlwaysTop"},
    {4, "ShowInfo"},
    {5, "ShowIPv6"},
    {6, "HighlightChanges"},
    {7, "ResolveNames"},
}};

// The option of a tag; null for any other tag.
const OptionKey* FindOption(int tag);

// The integer a value holds, or none.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

bool ReadOption(SettingsFile& file, const OptionKey& option, bool defaultValue);
// Writes "1" or "0"; false where the file cannot be written.
bool WriteOption(SettingsFile& file, const OptionKey& option, bool value);

}  // namespace portolan
