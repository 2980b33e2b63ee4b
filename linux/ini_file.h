#pragma once
// An ini file read and written one key at a time, by the rules of the
// Windows private-profile functions the settings file stands for:
//
// - "[name]" starts a section (the name is what stands between the "[" and
//   the last "]", without the blanks around it); a line "key=value" in a
//   section is a key (the key is what stands before the first "="). Names of
//   sections and keys are compared without regard to the case of ASCII
//   letters; the first section of a name and its first key of a name count.
// - A value is read without the blanks (spaces and tabs) around it and
//   without one pair of quotes ("..." or '...') around it.
// - Lines starting with ";" or "#" are comments; they and every other line
//   that is no key, lines before the first section included, are kept as
//   they are when a key is written.
// - A line ends with CR LF, LF or a CR alone, as on Windows; a key written
//   into a file keeps the line end of the file's first line (LF for a file
//   of one line). A UTF-8 byte order mark is kept.
//
// Writing a key changes only that key's line: an existing key's value is
// replaced, keeping the key's spelling; a new key goes after the last line
// of its section that is neither empty nor a comment; a new section goes at
// the end of the file. Writing the value a key already has changes nothing.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace portolan::linux {

// The text of a key in an ini text; none where the section or the key is
// missing.
std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key);

// The ini text with the key set to `value`; none where the names or the
// value cannot be written as one line each: empty names, line breaks or NUL
// bytes anywhere, "=" in a key, "]" in a section, blanks around a name.
std::optional<std::string> IniWithValue(std::string_view text, std::string_view section, std::string_view key,
                                        std::string_view value);

// Files larger than this are no settings file: nothing is read from them
// and nothing is written into them.
inline constexpr std::size_t kLargestIniFile = std::size_t{16} << 20;

// A key of the file; none where the file cannot be read, is no regular file
// or is larger than kLargestIniFile, and where the key is missing.
std::optional<std::string> ReadIniValue(const std::string& path, std::string_view section,
                                        std::string_view key);

// Writes a key into the file, which comes into being with its directories
// if it is missing. The file is replaced whole or not at all, by the rules
// of linux/owned_files.h (keeping the file's permissions): a symbolic link
// of the user's own in the file's place stays and its target is written;
// nothing is written through another user's file, link or directory. False
// where the file cannot be written or is read-only (its mode says so, also
// to root), where it exists but cannot be read or is too large, or would
// grow too large with the key (so that nothing in it is lost), and where
// IniWithValue refuses the key.
bool WriteIniValue(const std::string& path, std::string_view section, std::string_view key,
                   std::string_view value);

// Writes several keys of one section as WriteIniValue writes one, in one
// replacement of the file: all of them or, where any cannot be written,
// none.
bool WriteIniValues(const std::string& path, std::string_view section,
                    std::span<const std::pair<std::string, std::string>> values);

}  // namespace portolan::linux
