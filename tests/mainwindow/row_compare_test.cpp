// The sort keys of the list's columns and the order they give.

#include "mainwindow/row_compare.h"

#include <gtest/gtest.h>

#include "tests/param_name.h"

#include <string>
#include <vector>

#include "mainwindow/form_portolan.h"
#include "tests/mainwindow/list_fixture.h"

namespace portolan {
namespace {

// Folds any comparison result to -1, 0 or 1, so a comparer may return any magnitude; Sign(-7) is
// (0) - (1) = -1.
int Sign(int value) { return (value > 0) - (value < 0); }

// One comparer, two texts and the sign expected of a against b; name becomes the test's name
// through ParamName.
struct TextCase {
  const char* name;
  int (*compare)(std::string_view, std::string_view);
  std::string a;
  std::string b;
  int sign;  // of a against b
};

class CompareTextTest : public ::testing::TestWithParam<TextCase> {};

// Both directions are checked so each case also proves antisymmetry: a case with sign 0 must give
// 0 both ways, and one with -1 must give +1 when swapped.
TEST_P(CompareTextTest, OrdersAsTheColumnDoes) {
  const TextCase& c = GetParam();
  EXPECT_EQ(Sign(c.compare(c.a, c.b)), c.sign);
  EXPECT_EQ(Sign(c.compare(c.b, c.a)), -c.sign);
}

// The cases fix each comparer's order: folded text ignores letter case, so "a" sorts before "[",
// bytes above ASCII sort after "z" and a zero byte ends the text; port text compares by value,
// ignoring leading zeros, with empty first and malformed text last, folded among itself; address
// text puts empty first, then IPv4, then IPv6 by group values and then by zone text, then
// malformed text.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompareTextTest,
    ::testing::Values(TextCase{"CaseFolded", CompareFoldedText, "svchost.exe", "SVCHOST.EXE", 0},
                      TextCase{"Letters", CompareFoldedText, "a", "B", -1},
                      TextCase{"EmptyFirst", CompareFoldedText, "", "a", -1},
                      TextCase{"PrefixFirst", CompareFoldedText, "ab", "ab.exe", -1},
                      TextCase{"LowerCaseFoldsBelowBracket", CompareFoldedText, "a", "[", -1},
                      TextCase{"HighBytesAfterAscii", CompareFoldedText, "\xB0\xA1", "z", 1},
                      TextCase{"NumbersAsText", CompareFoldedText, "10", "9", -1},
                      TextCase{"TextEndsAtZeroByte", CompareFoldedText, std::string("a\0b", 3), "a", 0},
                      TextCase{"PortsByValue", ComparePortText, "80", "443", -1},
                      TextCase{"PortsByValueLonger", ComparePortText, "443", "8080", -1},
                      TextCase{"PortEmptyFirst", ComparePortText, "", "0", -1},
                      TextCase{"PortLeadingZeros", ComparePortText, "080", "80", 0},
                      TextCase{"PortZeroes", ComparePortText, "000", "0", 0},
                      TextCase{"PortBeyond16Bits", ComparePortText, "65536", "65535", 1},
                      TextCase{"PortHugeNumber", ComparePortText, "123456789012345678901234567890", "99", 1},
                      TextCase{"PortMalformedAfterNumbers", ComparePortText, "8a", "99999", 1},
                      TextCase{"PortMalformedAmongThemselves", ComparePortText, "-1", "x", -1},
                      TextCase{"PortMalformedFolded", ComparePortText, "x", "X", 0},
                      TextCase{"AddressByNumbers", CompareIpText, "192.168.0.9", "192.168.0.10", -1},
                      TextCase{"AddressFirstNumberFirst", CompareIpText, "9.255.255.255", "10.0.0.0", -1},
                      TextCase{"AddressEmptyFirst", CompareIpText, "", "0.0.0.0", -1},
                      TextCase{"AddressLeadingZeros", CompareIpText, "010.0.0.1", "10.0.0.1", 0},
                      TextCase{"AddressTooFewParts", CompareIpText, "1.2.3", "255.255.255.255", 1},
                      TextCase{"AddressTooManyParts", CompareIpText, "1.2.3.4.5", "255.255.255.255", 1},
                      TextCase{"AddressNumberTooLarge", CompareIpText, "256.0.0.1", "255.255.255.255", 1},
                      TextCase{"AddressFourDigits", CompareIpText, "0001.0.0.1", "255.255.255.255", 1},
                      TextCase{"AddressEmptyPart", CompareIpText, "1..3.4", "255.255.255.255", 1},
                      TextCase{"AddressTrailingDot", CompareIpText, "1.2.3.4.", "255.255.255.255", 1},
                      TextCase{"AddressMalformedAmongThemselves", CompareIpText, "abc", "1.2.3", 1},
                      TextCase{"Ipv4BeforeIpv6", CompareIpText, "255.255.255.255", "::", -1},
                      TextCase{"Ipv6ByNumbers", CompareIpText, "::", "::1", -1},
                      TextCase{"Ipv6GroupsByValueNotText", CompareIpText, "2001:db8::5", "2001:db8::10", -1},
                      TextCase{"Ipv6FirstGroupFirst", CompareIpText, "2001:db8::ffff", "fe80::1", -1},
                      TextCase{"Ipv6FormsAlike", CompareIpText, "::1", "0:0:0:0:0:0:0:1", 0},
                      TextCase{"Ipv6CaseAlike", CompareIpText, "FE80::A", "fe80::a", 0},
                      TextCase{"Ipv6ZoneAfterNone", CompareIpText, "fe80::1", "fe80::1%2", -1},
                      TextCase{"Ipv6ZoneByText", CompareIpText, "fe80::1%eth0", "fe80::1%wlan0", -1},
                      TextCase{"Ipv6AddressBeforeZone", CompareIpText, "fe80::1%wlan0", "fe80::2%eth0", -1},
                      TextCase{"Ipv6MappedTail", CompareIpText, "::ffff:10.0.0.1", "::ffff:a00:2", -1},
                      TextCase{"Ipv6BeforeMalformed", CompareIpText, "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff",
                               "1.2.3", -1},
                      TextCase{"Ipv6TwoGapsMalformed", CompareIpText, "1::2::3", "1.2.3", 1},
                      TextCase{"Ipv6EmptyZoneMalformed", CompareIpText, "fe80::1%", "1.2.3", 1},
                      TextCase{"Ipv6NineGroupsMalformed", CompareIpText, "1:2:3:4:5:6:7:8:9", "1.2.3", 1}),
    portolan::testing::ParamName());

// Sorting needs a strict weak ordering: irreflexive, transitive, and with
// "neither before the other" transitive too, over every kind of text.
TEST(CompareNumbers, AreStrictWeakOrderings) {
  // Thirty-six texts of every kind the three comparers may meet: bare numbers, leading zeros, good
  // and damaged IPv4, IPv6 with and without zones, letters in both cases, and texts with signs or
  // spaces. Each comparer is checked on all of them, not only on its own column's kind.
  const std::vector<std::string> texts{"",
                                       "0",
                                       "00",
                                       "1",
                                       "9",
                                       "10",
                                       "080",
                                       "80",
                                       "443",
                                       "8080",
                                       "65536",
                                       "1.2.3.4",
                                       "01.2.3.4",
                                       "1.2.3.10",
                                       "10.0.0.1",
                                       "9.0.0.1",
                                       "255.255.255.255",
                                       "256.1.1.1",
                                       "1.2.3",
                                       "a",
                                       "A",
                                       "b",
                                       "8a",
                                       "-1",
                                       " 1",
                                       "1.2.3.4 ",
                                       "::",
                                       "::1",
                                       "0::1",
                                       "fe80::1",
                                       "fe80::1%2",
                                       "fe80::1%eth0",
                                       "2001:db8::5",
                                       "::ffff:1.2.3.4",
                                       "1::2::3",
                                       "fe80::1%"};
  // For each comparer the loops visit 36 × 36 × 36 = 46656 triples.
  for (const auto compare : {ComparePortText, CompareIpText, CompareFoldedText}) {
    const auto less = [&](const std::string& a, const std::string& b) { return compare(a, b) < 0; };
    // Two texts are equivalent when neither sorts before the other, as std::sort reads a comparer.
    const auto same = [&](const std::string& a, const std::string& b) { return !less(a, b) && !less(b, a); };
    for (const std::string& a : texts) {
      EXPECT_FALSE(less(a, a)) << a;
      for (const std::string& b : texts) {
        // A zero result must mean the same as equivalence; otherwise the list and the sort would
        // disagree on ties.
        EXPECT_EQ(compare(a, b) == 0, same(a, b)) << a << " / " << b;
        for (const std::string& c : texts) {
          // Transitivity of less: "1" < "9" and "9" < "10" under ports must give "1" < "10".
          if (less(a, b) && less(b, c)) {
            EXPECT_TRUE(less(a, c)) << a << " < " << b << " < " << c;
          }
          // Transitivity of equivalence: under ports "080" ~ "80", so each of them must also sit
          // alongside the same third text.
          if (same(a, b) && same(b, c)) {
            EXPECT_TRUE(same(a, c)) << a << " ~ " << b << " ~ " << c;
          }
        }
      }
    }
  }
}

// ---- Columns -----------------------------------------------------------------

// Makes `to`'s field of the column the same as `from`'s.
using CopyField = void (*)(const TMyRec& from, TMyRec& to);
// Field is a pointer to a member of TMyRec. Each instantiation is a plain function, so a table of
// cases can hold it as a CopyField pointer.
template <auto Field>
void Copy(const TMyRec& from, TMyRec& to) {
  // Only this one member is copied; every other field of to stays as it was.
  to.*Field = from.*Field;
}

// One column index, with a copier for the field that column is expected to sort by.
struct ColumnCase {
  int column;
  CopyField field;  // null: the column has no sort key
};

class CompareColumnTest : public ::testing::TestWithParam<ColumnCase> {};

// Two rows differing in every field: a keyed column decides by its own
// field alone, any other leaves the result as it was.
TEST_P(CompareColumnTest, ComparesItsOwnFieldOnly) {
  const ColumnCase& c = GetParam();
  // Every field of a sorts before the same field of b, so any keyed column must put a first.
  TMyRec a{"TCP", "a", "1.1.1.1", "1", "1.1.1.1", "1", "1", "a", "a", "a", "a", "a"};
  TMyRec b{"UDP", "b", "2.2.2.2", "2", "2.2.2.2", "2", "2", "b", "b", "b", "b", "b"};
  // 42 is a sentinel: a column without a key must leave result untouched.
  int result = 42;
  if (c.field == nullptr) {
    EXPECT_FALSE(CompareRows(a, b, c.column, result));
    EXPECT_EQ(result, 42);
    return;
  }
  EXPECT_TRUE(CompareRows(a, b, c.column, result));
  EXPECT_LT(result, 0);
  // Copying a's field into b makes the rows equal only in this column. A zero result then shows
  // that CompareRows read that field and no other.
  c.field(a, b);
  EXPECT_TRUE(CompareRows(a, b, c.column, result));
  EXPECT_EQ(result, 0);
}

// Indices run from -1 through 14. Columns -1, 0, 2, 9, 13 and 14 expect no key. The name adds 1 to
// the index, so -1 becomes Column0, because a test name cannot hold a minus sign.
INSTANTIATE_TEST_SUITE_P(
    Columns, CompareColumnTest,
    ::testing::Values(ColumnCase{-1, nullptr}, ColumnCase{0, nullptr}, ColumnCase{1, Copy<&TMyRec::ProcessName>},
                      ColumnCase{2, nullptr}, ColumnCase{3, Copy<&TMyRec::Protocol>},
                      ColumnCase{4, Copy<&TMyRec::LocalIP>}, ColumnCase{5, Copy<&TMyRec::LocalPort>},
                      ColumnCase{6, Copy<&TMyRec::RemoteIP>}, ColumnCase{7, Copy<&TMyRec::RemotePort>},
                      ColumnCase{8, Copy<&TMyRec::State>}, ColumnCase{9, nullptr},
                      ColumnCase{10, Copy<&TMyRec::FilePath>}, ColumnCase{11, Copy<&TMyRec::FileDescription>},
                      ColumnCase{12, Copy<&TMyRec::Company>}, ColumnCase{13, nullptr}, ColumnCase{14, nullptr}),
    [](const auto& test) { return "Column" + std::to_string(test.param.column + 1); });

// Through the list: ports sort by value, and rows of one port keep the
// order they stood in.
TEST(CompareInTheList, PortsSortByValueAndTiesStayInOrder) {
  testing::FakeDesktop desktop;
  TFormPortolan form(desktop.Get());
  // Two rows share port 80, first SVCHOST.EXE and then b.exe. One row has an empty port. "80" and
  // "443" would swap if compared as text.
  desktop.snapshot.SetNext({testing::Tcp("8080", 5, "x.exe"), testing::Tcp("80", 5, "SVCHOST.EXE"),
                    testing::Tcp("443", 5, "svchost.exe"), testing::Tcp(""), testing::Tcp("80", 5, "b.exe")},
                   {});
  form.DoCreate();
  // The order the list shows before sorting, taken after DoCreate has filled it.
  std::vector<std::string> before;
  for (const TMyRec& row : testing::RowsOf(form)) {
    before.push_back(row.ProcessName);
  }

  // Column 5 is the one whose key the table above checks as LocalPort.
  form.VTS.Header().SetSortColumn(5);

  std::vector<std::string> ports;
  std::vector<std::string> at80;
  for (const TMyRec& row : testing::RowsOf(form)) {
    ports.push_back(row.LocalPort);
    if (row.LocalPort == "80") {
      at80.push_back(row.ProcessName);
    }
  }
  // Ports follow their values: the empty port first, then 80 twice, then 443 and 8080. As plain
  // text, "443" would come before "80".
  EXPECT_EQ(ports, (std::vector<std::string>{"", "80", "80", "443", "8080"}));
  // Only the names at port 80 are kept from the earlier order. at80 must match them, which proves
  // the sort keeps tied rows in the order they stood.
  std::erase_if(before, [](const std::string& name) { return name != "SVCHOST.EXE" && name != "b.exe"; });
  EXPECT_EQ(at80, before);
}

}  // namespace
}  // namespace portolan
