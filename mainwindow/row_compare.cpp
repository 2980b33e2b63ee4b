#include "mainwindow/row_compare.h"

#include "mainwindow/columns.h"
#include "text/ascii_case.h"

#include <cstdint>
#include <iterator>
#include <string>

namespace portolan {
namespace {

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
  text.remove_prefix(std::min(text.find_first_not_of('0'), text.size()));
  return {TextClass::Number, text};
}

struct Ipv4Key {
  TextClass kind;
  std::uint32_t address;
};

Ipv4Key Ipv4KeyOf(std::string_view text) {
  if (text.empty()) {
    return {TextClass::Empty, 0};
  }
  std::uint32_t address = 0;
  std::size_t at = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (at >= text.size() || text[at] != '.') {
        return {TextClass::Other, 0};
      }
      ++at;
    }
    std::uint32_t number = 0;
    std::size_t digits = 0;
    for (; at < text.size() && IsDigit(text[at]) && digits < 4; ++at, ++digits) {
      number = number * 10 + static_cast<std::uint32_t>(text[at] - '0');
    }
    if (digits == 0 || digits > 3 || number > 255) {
      return {TextClass::Other, 0};
    }
    address = address << 8 | number;
  }
  if (at != text.size()) {
    return {TextClass::Other, 0};
  }
  return {TextClass::Number, address};
}

// Orders the texts of a number column by their class, two numbers by
// `numbers`, two other texts as text.
template <typename Key, typename CompareNumbers>
int CompareByClass(std::string_view a, std::string_view b, const Key& x, const Key& y,
                   CompareNumbers numbers) {
  if (x.kind != y.kind) {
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
    if (x.digits.size() != y.digits.size()) {
      return x.digits.size() < y.digits.size() ? -1 : 1;
    }
    return Sign(x.digits.compare(y.digits));
  });
}

int CompareIpv4Text(std::string_view a, std::string_view b) {
  return CompareByClass(a, b, Ipv4KeyOf(a), Ipv4KeyOf(b), [](const Ipv4Key& x, const Ipv4Key& y) {
    return x.address == y.address ? 0 : x.address < y.address ? -1 : 1;
  });
}

bool CompareRows(const TMyRec& a, const TMyRec& b, int column, int& result) {
  const ColumnInfo* info = FindColumn(column);
  if (info == nullptr || info->compare == nullptr) {
    return false;
  }
  result = info->compare(a.*info->field, b.*info->field);
  return true;
}

}  // namespace portolan
