// IPv6 endpoints in the connection list: their protocol texts, the option
// that hides those taking no IPv4 traffic (at start-up and at run time), the
// loopback rule for ::1 and a failed IPv6 table.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mainwindow/columns.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/param_name.h"

namespace portolan::testing {
namespace {

using Strings = std::vector<std::string>;

// An IPv6 TCP connection from local port `port`.
File_Rec Tcp6(const std::string& port, const std::string& local = "2001:db8::2",
              const std::string& remote = "2001:db8::9") {
  File_Rec entry = Tcp(port);
  entry.LocalIP = local;
  entry.RemoteIP = remote;
  entry.Ipv6 = true;
  entry.Ipv6Only = true;
  return entry;
}

// A dual-stack listener on [::]:port, which takes IPv4 connections too.
File_Rec DualStack(const std::string& port) {
  File_Rec entry = Tcp6(port, "::", "::");
  entry.State = 2;
  entry.RemotePort = "0";
  entry.Ipv6Only = false;
  return entry;
}

File_Rec Udp6(const std::string& port) {
  File_Rec entry = Tcp6(port);
  entry.State = 0;
  entry.RemoteIP.clear();
  entry.RemotePort.clear();
  return entry;
}

class Ipv6RowsTest : public ListTest {
 protected:
  // Ports 1 and 2 IPv4, 3 IPv6 only, 4 dual-stack; UDP 5 IPv4, 6 IPv6.
  void FillMixed() { Fill({Tcp("1"), Tcp("2"), Tcp6("3"), DualStack("4")}, {Udp("5"), Udp6("6")}); }
  std::map<std::string, std::string> ProtocolByPort() const {
    std::map<std::string, std::string> protocols;
    for (const TMyRec& row : Rows()) {
      protocols[row.LocalPort] = row.Protocol;
    }
    return protocols;
  }
};

TEST_F(Ipv6RowsTest, IpRowsSayTcpV6AndUdpV6) {
  FillMixed();
  EXPECT_EQ(ProtocolByPort(), (std::map<std::string, std::string>{
                                  {"1", "TCP"}, {"2", "TCP"}, {"3", "TCPv6"}, {"4", "TCPv6"}, {"5", "UDP"}, {"6", "UDPv6"}}));
  EXPECT_EQ(form.LabNetCount.Caption(), "6");
}

// A missing or unreadable key means on; off hides the IPv6 endpoints that
// take no IPv4 traffic from the first fill on, never a dual-stack one.
struct StartCase {
  const char* name;
  const char* stored;  // null: no key
  bool on;
};

class Ipv6OptionStartTest : public Ipv6RowsTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(Ipv6OptionStartTest, TheStoredOptionDecidesTheFirstFill) {
  if (GetParam().stored != nullptr) {
    desktop.settings.Values["Set.ShowIPv6"] = GetParam().stored;
  }
  FillMixed();
  EXPECT_EQ(form.NShowIPv6.Checked(), GetParam().on);
  const std::map<std::string, std::string> expected =
      GetParam().on ? std::map<std::string, std::string>{{"1", "TCP"}, {"2", "TCP"}, {"3", "TCPv6"},
                                                         {"4", "TCPv6"}, {"5", "UDP"}, {"6", "UDPv6"}}
                    : std::map<std::string, std::string>{{"1", "TCP"}, {"2", "TCP"}, {"4", "TCPv6"}, {"5", "UDP"}};
  EXPECT_EQ(ProtocolByPort(), expected);
  EXPECT_EQ(desktop.settings.Values.count("Set.ShowIPv6"), GetParam().stored != nullptr ? 1U : 0U)
      << "loading writes nothing";
}

INSTANTIATE_TEST_SUITE_P(Stored, Ipv6OptionStartTest,
                         ::testing::Values(StartCase{"Missing", nullptr, true}, StartCase{"On", "1", true},
                                           StartCase{"Off", "0", false}, StartCase{"HexOff", "0x0", false},
                                           StartCase{"Unreadable", "yes", true}),
                         ParamName());

// Off removes the rows at once, through a refresh, and saves the key; on
// brings them back as added rows.
TEST_F(Ipv6RowsTest, TheMenuItemTurnsTheRowsOffAndBackOn) {
  FillMixed();
  const int taken = snapshot.Taken;
  form.NShowIPv6.Click();
  EXPECT_FALSE(form.NShowIPv6.Checked());
  EXPECT_EQ(snapshot.Taken, taken + 1);
  EXPECT_EQ(desktop.settings.Values["Set.ShowIPv6"], "0");
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"", "", "", ""}));
  EXPECT_EQ(ProtocolByPort(),
            (std::map<std::string, std::string>{{"1", "TCP"}, {"2", "TCP"}, {"4", "TCPv6"}, {"5", "UDP"}}));
  EXPECT_EQ(form.LabNetCount.Caption(), "4");

  form.NShowIPv6.Click();
  EXPECT_TRUE(form.NShowIPv6.Checked());
  EXPECT_EQ(desktop.settings.Values["Set.ShowIPv6"], "1");
  std::map<std::string, std::string> marks;
  for (const TMyRec& row : Rows()) {
    marks[row.LocalPort] = row.Mark;
  }
  EXPECT_EQ(marks, (std::map<std::string, std::string>{
                       {"1", ""}, {"2", ""}, {"3", "add"}, {"4", ""}, {"5", ""}, {"6", "add"}}));

  // The options menu shows the item as it stands.
  form.BTNOptions.Click();
  EXPECT_TRUE(form.NShowIPv6.Checked());
}

TEST_F(Ipv6RowsTest, AnUnwritableFileKeepsTheEffectAndSaysSoOnce) {
  FillMixed();
  desktop.settings.ReadOnly = true;
  const std::size_t from = desktop.calls.size();
  form.NShowIPv6.Click();
  EXPECT_EQ(ProtocolByPort().count("3"), 0U);
  EXPECT_EQ(desktop.CallsSince(from),
            (Strings{"write ShowIPv6=0", "snapshot", "message Unable to write to C:\\Portolan\\Portolan.ini"}));
}

// Hidden local connections: both ends exactly 127.0.0.1, or both ::1.
TEST_F(Ipv6RowsTest, LoopbackRuleCoversIpv6Loopback) {
  StoreShowLocal(false);
  File_Rec toSelf = Tcp6("3", "::1", "::1");
  File_Rec outward = Tcp6("4", "::1", "2001:db8::9");
  File_Rec mappedLike = Tcp6("5", "::1", "127.0.0.1");
  Fill({Loopback("1"), Tcp("2"), toSelf, outward, mappedLike}, {Udp6("6")});
  EXPECT_EQ(Column(&TMyRec::LocalPort).size(), 4U);
  EXPECT_EQ(ProtocolByPort().count("1"), 0U);
  EXPECT_EQ(ProtocolByPort().count("3"), 0U);

  form.CBShowLocal.Click();
  EXPECT_EQ(ProtocolByPort().count("3"), 1U);
  EXPECT_EQ(form.LabNetCount.Caption(), "6");
}

// Where the IPv6 table could not be read, its rows stay as they are, while
// the IPv4 rows follow the snapshot.
TEST_F(Ipv6RowsTest, AFailedIpv6TableKeepsOnlyItsOwnRows) {
  FillMixed();
  snapshot.FailNextIpv6(true, false);
  Refresh({Tcp("1"), Tcp6("3"), DualStack("4")}, {Udp("5")});
  EXPECT_EQ(ProtocolByPort(),
            (std::map<std::string, std::string>{{"1", "TCP"}, {"3", "TCPv6"}, {"4", "TCPv6"}, {"5", "UDP"}}));
}

// Sorted by an address column: IPv4 first, each family by its numbers.
TEST_F(Ipv6RowsTest, AddressColumnsSortIpv4FirstThenByNumbers) {
  Fill({Tcp6("1", "fe80::1%2"), Tcp6("2", "2001:db8::10"), Tcp6("3", "2001:db8::9"), Tcp("4"), Tcp6("5", "::1"),
        DualStack("6")});
  form.VTS.Header().SetSortColumn(ColumnIndex(Col::LocalIP));
  form.VTS.Sort(ColumnIndex(Col::LocalIP), ui::TSortDirection::Ascending);
  EXPECT_EQ(Column(&TMyRec::LocalIP),
            (Strings{"10.0.0.2", "::", "::1", "2001:db8::9", "2001:db8::10", "fe80::1%2"}));
}

}  // namespace
}  // namespace portolan::testing
