// Address texts: the compressed IPv6 form with zones, and reading texts
// back, on a table of addresses.

#include "snapshot/address_text.h"

#include <gtest/gtest.h>

#include "tests/param_name.h"

namespace portolan {
namespace {

// An IPv6 address from its eight groups.
Ipv6Address Groups(std::array<unsigned, 8> groups) {
  // Each 16-bit group is stored high byte first, so 0x2001 becomes the bytes 0x20, 0x01 at
  // positions 2i and 2i+1.
  Ipv6Address address{};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    address[2 * i] = static_cast<std::uint8_t>(groups[i] >> 8U);
    address[2 * i + 1] = static_cast<std::uint8_t>(groups[i]);
  }
  return address;
}

// The scope is used twice: as the address's scope and, turned into decimal text, as the zone name
// passed to AddressText.
struct TextCase {
  const char* name;
  Ipv6Address address;
  std::uint32_t scope;
  const char* text;
};

// The expected texts follow these rules: the longest run of zero groups becomes "::", and of equal
// runs the first one does. A lone zero group stays "0". A ::ffff: prefix gets a dotted IPv4 tail.
// A zone is added only for link-local unicast and multicast addresses with a nonzero scope.
const TextCase kTexts[] = {
    {"Unspecified", Groups({0, 0, 0, 0, 0, 0, 0, 0}), 0, "::"},
    {"Loopback", Groups({0, 0, 0, 0, 0, 0, 0, 1}), 0, "::1"},
    {"TrailingZerosRun", Groups({0x2001, 0xdb8, 0, 0, 0, 0, 0, 0}), 0, "2001:db8::"},
    {"InnerRun", Groups({0x2001, 0xdb8, 0, 0, 0, 0, 0, 5}), 0, "2001:db8::5"},
    {"LeadingZerosOfGroupsDropped", Groups({0x2001, 0x0db8, 0x00a0, 0x000b, 0x0001, 0x0010, 0x0100, 0x1000}), 0,
     "2001:db8:a0:b:1:10:100:1000"},
    {"LowerCaseDigits", Groups({0xABCD, 0xEF01, 0, 0, 0, 0, 0, 0xFFFF}), 0, "abcd:ef01::ffff"},
    {"SingleZeroGroupNotCompressed", Groups({0x2001, 0xdb8, 0, 1, 1, 1, 1, 1}), 0, "2001:db8:0:1:1:1:1:1"},
    {"LongestRunChosen", Groups({0x2001, 0, 0, 1, 0, 0, 0, 1}), 0, "2001:0:0:1::1"},
    {"FirstOfEqualRunsChosen", Groups({0x2001, 0xdb8, 0, 0, 1, 0, 0, 1}), 0, "2001:db8::1:0:0:1"},
    {"NoZeros", Groups({1, 2, 3, 4, 5, 6, 7, 8}), 0, "1:2:3:4:5:6:7:8"},
    {"Mapped", Groups({0, 0, 0, 0, 0, 0xffff, 0xc000, 0x0201}), 0, "::ffff:192.0.2.1"},
    {"Compatible", Groups({0, 0, 0, 0, 0, 0, 0xc000, 0x0201}), 0, "::c000:201"},
    {"LinkLocalKeepsZone", Groups({0xfe80, 0, 0, 0, 0, 0, 0, 1}), 2, "fe80::1%2"},
    {"LinkLocalWithoutScope", Groups({0xfe80, 0, 0, 0, 0, 0, 0, 1}), 0, "fe80::1"},
    {"LinkLocalMulticastKeepsZone", Groups({0xff02, 0, 0, 0, 0, 0, 0, 0xfb}), 3, "ff02::fb%3"},
    {"GlobalHasNoZone", Groups({0x2001, 0xdb8, 0, 0, 0, 0, 0, 5}), 4, "2001:db8::5"},
    {"SiteMulticastHasNoZone", Groups({0xff05, 0, 0, 0, 0, 0, 0, 2}), 4, "ff05::2"},
};

class AddressTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(AddressTextTest, CompressedFormWithZoneAndReadBack) {
  const TextCase& c = GetParam();
  // With scope 0 the zone name is "0", yet LinkLocalWithoutScope expects no zone. So a zero scope
  // drops the zone even when a name is given.
  EXPECT_EQ(AddressText(IpAddress::V6(c.address, c.scope), std::to_string(c.scope)), c.text);
  const std::string text = c.text;
  // The zone is cut off before reading back, because ParseIpv6Text rejects a '%' suffix. When
  // there is no '%', find gives npos and substr keeps the whole text.
  const auto back = ParseIpv6Text(text.substr(0, text.find('%')));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, c.address);
}

INSTANTIATE_TEST_SUITE_P(Addresses, AddressTextTest, ::testing::ValuesIn(kTexts), testing::ParamName());

TEST(AddressTextTest, ZoneIsTheNameTheSystemGives) {
  // The scope is 2, but the zone text is whatever name is passed in, not the number.
  const IpAddress linkLocal = IpAddress::V6(Groups({0xfe80, 0, 0, 0, 0x1, 0x2, 0x3, 0x4}), 2);
  EXPECT_EQ(AddressText(linkLocal, "eth0"), "fe80::1:2:3:4%eth0");
  EXPECT_EQ(AddressText(linkLocal, ""), "fe80::1:2:3:4") << "no name: no zone";
  EXPECT_EQ(AddressText(IpAddress::V4({127, 0, 0, 1}), "eth0"), "127.0.0.1");
}

TEST(AddressTextTest, OtherFormsReadAsTheSameAddress) {
  const Ipv6Address loopback = Groups({0, 0, 0, 0, 0, 0, 0, 1});
  // Full, padded and partly compressed spellings must all give the same sixteen bytes as "::1".
  for (const char* text : {"::1", "0:0:0:0:0:0:0:1", "0000:0000::0001", "0::1", "::0:1"}) {
    EXPECT_EQ(ParseIpv6Text(text), loopback) << text;
  }
  EXPECT_EQ(ParseIpv6Text("::FFFF:10.0.0.1"), Groups({0, 0, 0, 0, 0, 0xffff, 0x0a00, 1}));
  EXPECT_EQ(ParseIpv6Text("1:2:3:4:5:6:1.2.3.4"), Groups({1, 2, 3, 4, 5, 6, 0x0102, 0x0304}));
}

TEST(AddressTextTest, TextsThatAreNoAddressReadAsNone) {
  // Rejected texts include empty or colon-only text, two "::", too few or too many groups, a
  // five-digit or non-hex group, and a lone leading or trailing colon. So are a short or over-long
  // dotted tail, a zone suffix, plain IPv4 and surrounding space.
  for (const char* text : {"", ":", ":::", "1::2::3", "1:2:3:4:5:6:7", "1:2:3:4:5:6:7:8:9", "1:2:3:4:5:6:7::8",
                           "12345::", "g::1", ":1::", "1::2:", "1:2:3:4:5:6:7:8:", "::1.2.3", "::1.2.3.4:5",
                           "fe80::1%2", "127.0.0.1", " ::1"}) {
    EXPECT_FALSE(ParseIpv6Text(text)) << text;
  }
}

TEST(Ipv4TextTest, FourNumbersWithoutLeadingZerosAndBack) {
  const std::pair<Ipv4Address, const char*> cases[] = {
      {{127, 0, 0, 1}, "127.0.0.1"},
      {{0, 0, 0, 0}, "0.0.0.0"},
      {{255, 255, 255, 255}, "255.255.255.255"},
      {{10, 1, 20, 100}, "10.1.20.100"},
  };
  for (const auto& [address, text] : cases) {
    EXPECT_EQ(Ipv4Text(address), text);
    EXPECT_EQ(ParseIpv4Text(text), address);
  }
  // Rejected texts include three parts, a trailing dot, an octet above 255, leading zeros, an
  // empty part and empty text.
  for (const char* text : {"1.2.3", "1.2.3.4.", "256.0.0.1", "0001.0.0.1", "1..3.4", ""}) {
    EXPECT_FALSE(ParseIpv4Text(text)) << text;
  }
}

}  // namespace
}  // namespace portolan
