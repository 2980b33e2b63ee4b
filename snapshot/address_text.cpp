/*
 * Parses and prints IPv4 and IPv6 addresses as text. ParseIpv6Text splits the text at its one
 * "::", reads each side with Groups, which accepts a trailing dotted IPv4 part, and fills zero
 * groups between the head and the tail. Ipv6Text prints an IPv4-mapped address as "::ffff:" and
 * dotted text. Any other address is printed as lower-case groups without leading zeros, with the
 * longest run of two or more zero groups shortened to "::". AddressText picks the text by family
 * and appends "%zone" only for scoped IPv6 addresses.
 */
#include "snapshot/address_text.h"

#include <algorithm>
#include <vector>

namespace portolan {
namespace {

constexpr std::size_t kGroups = 8;

struct ZeroRun {
  std::size_t First = 0;
  std::size_t Length = 0;
};

// The longest run of zero groups, the first of equal runs; a single zero
// group is no run.
ZeroRun LongestZeroRun(const std::array<unsigned, kGroups>& groups) {
  ZeroRun best;
  for (std::size_t i = 0; i < kGroups;) {
    if (groups[i] != 0) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < kGroups && groups[end] == 0) {
      ++end;
    }
    if (end - i > best.Length) {
      best = {i, end - i};
    }
    i = end;
  }
  // Groups 1,0,0,2,0,0,0,3 give First 4 and Length 3. Groups 1,0,2,3,4,5,6,7 give no run, so the
  // lone zero prints as "0".
  return best.Length >= 2 ? best : ZeroRun{};
}

void AppendHex(std::string& text, unsigned group) {
  static constexpr char kDigits[] = "0123456789abcdef";
  bool started = false;
  // Leading zero digits are dropped, but the last digit always prints: 0 gives "0" and 0x0a0b
  // gives "a0b".
  for (int shift = 12; shift >= 0; shift -= 4) {
    const unsigned digit = (group >> static_cast<unsigned>(shift)) & 0xFU;
    started = started || digit != 0 || shift == 0;
    if (started) {
      text += kDigits[digit];
    }
  }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (IsDigit(c)) {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// The groups of a colon-separated list ("1:2:3" or ""), the last of which
// may be a dotted IPv4 address worth two groups; none where one is no group.
std::optional<std::vector<unsigned>> Groups(std::string_view text) {
  std::vector<unsigned> groups;
  while (!text.empty()) {
    // min turns npos into the text's size, so a group with no colon after it runs to the end of
    // the text.
    const std::size_t colon = std::min(text.find(':'), text.size());
    const std::string_view group = text.substr(0, colon);
    // A dotted part counts only as the last group; a '.' earlier fails the hex check below.
    if (colon == text.size() && group.find('.') != std::string_view::npos) {
      const auto ipv4 = ParseIpv4Text(group);
      if (!ipv4) {
        return std::nullopt;
      }
      groups.push_back(static_cast<unsigned>((*ipv4)[0]) << 8U | (*ipv4)[1]);
      groups.push_back(static_cast<unsigned>((*ipv4)[2]) << 8U | (*ipv4)[3]);
      return groups;
    }
    // An empty text gives no groups, which is how an empty side of "::" is read. Inside a list, an
    // empty group, one longer than four hex digits, or a ninth group fails.
    if (group.empty() || group.size() > 4 || groups.size() >= kGroups) {
      return std::nullopt;
    }
    unsigned value = 0;
    for (const char c : group) {
      const int digit = HexValue(c);
      if (digit < 0) {
        return std::nullopt;
      }
      value = value << 4U | static_cast<unsigned>(digit);
    }
    groups.push_back(value);
    if (colon == text.size()) {
      break;
    }
    text.remove_prefix(colon + 1);
    if (text.empty()) {
      return std::nullopt;  // a trailing colon
    }
  }
  return groups;
}

}  // namespace

std::optional<Ipv4Address> ParseIpv4Text(std::string_view text) {
  Ipv4Address address{};
  std::size_t at = 0;
  for (std::size_t part = 0; part < address.size(); ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') {
        return std::nullopt;
      }
      ++at;
    }
    unsigned number = 0;
    std::size_t digits = 0;
    // Leading zeros are accepted, so "010" reads as 10. Stopping at four digits lets an overlong
    // part fail the check below.
    for (; at < text.size() && IsDigit(text[at]) && digits < 4; ++at, ++digits) {
      number = number * 10 + static_cast<unsigned>(text[at] - '0');
    }
    if (digits == 0 || digits > 3 || number > 255) {
      return std::nullopt;
    }
    address[part] = static_cast<std::uint8_t>(number);
  }
  // Anything left after the fourth part, such as a fifth part or a zone, fails.
  if (at != text.size()) {
    return std::nullopt;
  }
  return address;
}

std::optional<Ipv6Address> ParseIpv6Text(std::string_view text) {
  const std::size_t gap = text.find("::");
  std::optional<std::vector<unsigned>> head;
  // The tail starts as an empty list, so the copy below also works for text with no gap.
  std::optional<std::vector<unsigned>> tail = std::vector<unsigned>{};
  if (gap == std::string_view::npos) {
    head = Groups(text);
    if (!head || head->size() != kGroups) {
      return std::nullopt;
    }
  } else {
    head = Groups(text.substr(0, gap));
    tail = Groups(text.substr(gap + 2));
    // "::" stands for one zero group at least, and comes once.
    if (!head || !tail || head->size() + tail->size() >= kGroups ||
        text.find("::", gap + 1) != std::string_view::npos) {
      return std::nullopt;
    }
    // A group list may not start with a colon next to the gap (":::").
    if (text.substr(gap + 2).starts_with(':')) {
      return std::nullopt;
    }
  }
  std::array<unsigned, kGroups> groups{};
  std::copy(head->begin(), head->end(), groups.begin());
  // The tail is copied to the end, leaving zeros in between: "1::2" gives the groups
  // 1,0,0,0,0,0,0,2.
  std::copy(tail->begin(), tail->end(), groups.end() - static_cast<std::ptrdiff_t>(tail->size()));
  Ipv6Address address{};
  for (std::size_t i = 0; i < kGroups; ++i) {
    // Each group is stored high byte first.
    address[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8U);
    address[2 * i + 1] = static_cast<std::uint8_t>(groups[i]);
  }
  return address;
}

std::string Ipv4Text(const Ipv4Address& address) {
  std::string text;
  text.reserve(15);
  for (std::size_t i = 0; i < address.size(); ++i) {
    if (i != 0) {
      text += '.';
    }
    text += std::to_string(address[i]);
  }
  return text;
}

bool IsIpv4Mapped(const Ipv6Address& address) {
  // The form ::ffff:a.b.c.d: ten zero bytes, then two 0xff bytes, then the IPv4 address.
  return std::all_of(address.begin(), address.begin() + 10, [](std::uint8_t b) { return b == 0; }) &&
         address[10] == 0xFF && address[11] == 0xFF;
}

Ipv4Address MappedIpv4(const Ipv6Address& address) { return {address[12], address[13], address[14], address[15]}; }

bool IsUnspecified(const IpAddress& address) {
  // An IPv4 address uses only the first four bytes of Bytes; the rest are not looked at.
  const std::size_t size = address.Family == AddressFamily::Ipv4 ? 4 : address.Bytes.size();
  return std::all_of(address.Bytes.begin(), address.Bytes.begin() + static_cast<std::ptrdiff_t>(size),
                     [](std::uint8_t b) { return b == 0; });
}

bool IsScoped(const Ipv6Address& address) {
  // Link-local is fe80::/10. Scoped multicast is ff with a scope of 1 or 2 in the low four bits of
  // the second byte.
  const bool linkLocal = address[0] == 0xFE && (address[1] & 0xC0U) == 0x80;
  const unsigned multicastScope = address[1] & 0x0FU;
  const bool scopedMulticast = address[0] == 0xFF && (multicastScope == 1 || multicastScope == 2);
  return linkLocal || scopedMulticast;
}

std::string Ipv6Text(const Ipv6Address& address) {
  if (IsIpv4Mapped(address)) {
    return "::ffff:" + Ipv4Text(MappedIpv4(address));
  }
  std::array<unsigned, kGroups> groups{};
  for (std::size_t i = 0; i < kGroups; ++i) {
    groups[i] = static_cast<unsigned>(address[2 * i]) << 8U | address[2 * i + 1];
  }
  const ZeroRun run = LongestZeroRun(groups);
  std::string text;
  text.reserve(39);
  for (std::size_t i = 0; i < kGroups; ++i) {
    if (run.Length != 0 && i == run.First) {
      text += "::";
      // The run is skipped. The next group adds no colon because text already ends in ':', so
      // 1,0,0,2,3,4,5,6 prints "1::2:3:4:5:6".
      i += run.Length - 1;
      continue;
    }
    if (!text.empty() && text.back() != ':') {
      text += ':';
    }
    AppendHex(text, groups[i]);
  }
  return text;
}

std::string AddressText(const IpAddress& address, std::string_view zone) {
  if (address.Family == AddressFamily::Ipv4) {
    return Ipv4Text({address.Bytes[0], address.Bytes[1], address.Bytes[2], address.Bytes[3]});
  }
  std::string text = Ipv6Text(address.Bytes);
  // A zone is appended only when there is a nonzero scope id, a scoped address and a zone name:
  // fe80::1 with zone eth0 gives "fe80::1%eth0".
  if (address.ScopeId != 0 && IsScoped(address.Bytes) && !zone.empty()) {
    text += '%';
    text += zone;
  }
  return text;
}

}  // namespace portolan
