#pragma once
// The case of ASCII letters in the program's byte texts (GBK on Windows,
// UTF-8 on Linux): a to z are raised to A to Z wherever they stand, also as
// the second byte of a double-byte character; every other byte stays. Names
// of keys, files and programs compare by this rule.

#include <algorithm>
#include <string>
#include <string_view>

namespace portolan {

constexpr char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

inline std::string UpperAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](char c) { return UpperAscii(c); });
  return text;
}

// Equal texts but for the case of ASCII letters.
constexpr bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return UpperAscii(x) == UpperAscii(y); });
}

// Whether the text begins with the prefix but for the case of ASCII letters.
constexpr bool StartsIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace portolan
