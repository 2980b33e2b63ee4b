#pragma once
// What the fuzz targets share: the input as bytes or text, cut into parts.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace portolan::fuzz {

inline std::span<const std::byte> Bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const std::byte*>(data), size};
}

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The line that divides the parts of an input made of several texts.
inline constexpr std::string_view kPartBreak = "\n--8<--\n";

// The first `count` parts of the text (the last takes the rest); missing
// parts are empty.
inline std::vector<std::string_view> Parts(std::string_view text, std::size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const std::size_t end = text.find(kPartBreak);
    if (end == std::string_view::npos) {
      break;
    }
    parts.push_back(text.substr(0, end));
    text.remove_prefix(end + kPartBreak.size());
  }
  parts.push_back(text);
  parts.resize(count);
  return parts;
}

// Stops the run where a rule of the code does not hold for an input.
inline void Require(bool holds) {
  if (!holds) {
    __builtin_trap();
  }
}

}  // namespace portolan::fuzz
