/*
 * Orders the rows of the connection list by one column. Each port or address text becomes a key
 * holding its class (empty, number or other) and its numeric value. CompareByClass sorts keys by
 * class first, then numbers by a lambda for the column, and other texts by CompareFoldedText.
 * CompareRows takes the field accessor and the comparator from the column table and applies them.
 */
#include "mainwindow/row_compare.h"

#include "mainwindow/columns.h"
#include "snapshot/address_text.h"
#include "text/ascii_case.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

namespace portolan {
namespace {

// Past the end this yields 0, so "A" against "AB" gives 0 minus 'B' (-66) and the shorter text
// sorts first. The unsigned cast keeps bytes above 127 positive.
int Folded(std::string_view text, std::size_t i) {
  if (i >= text.size()) {
    return 0;
  }
  return static_cast<unsigned char>(UpperAscii(text[i]));
}

int Sign(auto difference) { return (difference > 0) - (difference < 0); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The classes a number column sorts by, in this order.
enum class TextClass { Empty, Number, Other };

struct PortKey {
  TextClass kind;
  std::string_view digits;  // without leading zeros
};

PortKey PortKeyOf(std::string_view text) {
  if (text.empty()) {
    return {TextClass::Empty, {}};
  }
  for (const char c : text) {
    if (!IsDigit(c)) {
      return {TextClass::Other, text};
    }
  }
  // Leading zeros are dropped, so "0" and "000" both leave empty digits. Those equal each other
  // and, by length, sort below "1".
  text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
  return {TextClass::Number, text};
}

// An address column's key: IPv4 before IPv6, each family by its numbers,
// an IPv6 address with a zone after the same address without one.
struct IpKey {
  TextClass kind;
  int family = 0;  // 4 or 6
  Ipv6Address bytes{};
  std::string_view zone;
};

IpKey IpKeyOf(std::string_view text) {
  if (text.empty()) {
    return {TextClass::Empty, 0, {}, {}};
  }
  if (const auto ipv4 = ParseIpv4Text(text)) {
    IpKey key{TextClass::Number, 4, {}, {}};
    std::copy(ipv4->begin(), ipv4->end(), key.bytes.begin());
    return key;
  }
  const std::size_t percent = text.find('%');
  // The zone is everything after the first '%'. A '%' with nothing after it, as in "fe80::1%",
  // makes the text Other.
  const std::string_view zone = percent == std::string_view::npos ? std::string_view() : text.substr(percent + 1);
  if (const auto ipv6 = ParseIpv6Text(text.substr(0, percent))) {
    if (percent == std::string_view::npos || !zone.empty()) {
      return {TextClass::Number, 6, *ipv6, zone};
    }
  }
  return {TextClass::Other, 0, {}, {}};
}

// Orders the texts of a number column by their class, two numbers by
// `numbers`, two other texts as text.
template <typename Key, typename CompareNumbers>
int CompareByClass(std::string_view a, std::string_view b, const Key& x, const Key& y,
                   CompareNumbers numbers) {
  if (x.kind != y.kind) {
    // By enum order, Empty comes before Number, which comes before Other.
    return x.kind < y.kind ? -1 : 1;
  }
  switch (x.kind) {
    case TextClass::Number:
      return numbers(x, y);
    case TextClass::Other:
      return Sign(CompareFoldedText(a, b));
    case TextClass::Empty:
      break;
  }
  return 0;
}

}  // namespace

int CompareFoldedText(std::string_view a, std::string_view b) {
  // Stops when a pair differs or both are 0, so "ab" against "AB" gives 0.
  for (std::size_t i = 0;; ++i) {
    const int x = Folded(a, i);
    const int y = Folded(b, i);
    if (x != y) {
      return x - y;
    }
    if (x == 0) {
      return 0;
    }
  }
}

int ComparePortText(std::string_view a, std::string_view b) {
  return CompareByClass(a, b, PortKeyOf(a), PortKeyOf(b), [](const PortKey& x, const PortKey& y) {
    // Fewer significant digits means a smaller value, so "80" sorts before "443" without any
    // conversion and no digit string is too long to compare. Equal lengths compare byte by byte.
    if (x.digits.size() != y.digits.size()) {
      return x.digits.size() < y.digits.size() ? -1 : 1;
    }
    return Sign(x.digits.compare(y.digits));
  });
}

int CompareIpText(std::string_view a, std::string_view b) {
  return CompareByClass(a, b, IpKeyOf(a), IpKeyOf(b), [](const IpKey& x, const IpKey& y) {
    if (x.family != y.family) {
      return x.family < y.family ? -1 : 1;
    }
    // Compares the bytes lexicographically, with the first byte weighing most.
    if (x.bytes != y.bytes) {
      return x.bytes < y.bytes ? -1 : 1;
    }
    return Sign(CompareFoldedText(x.zone, y.zone));
  });
}

bool CompareRows(const TMyRec& a, const TMyRec& b, int column, int& result) {
  const ColumnInfo* info = FindColumn(column);
  if (info == nullptr || info->compare == nullptr || info->field == nullptr) {
    return false;
  }
  result = info->compare(info->field(a), info->field(b));
  return true;
}

}  // namespace portolan
