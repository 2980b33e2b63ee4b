// The snapshot against iproute2's ss, run just before and just after it:
// every endpoint that ss lists both times, in the same state and with the
// same holders, is taken to have stood through the snapshot, so it must be
// in our tables with the same addresses, ports and state and with a PID
// among those holders (0 where ss names none). Endpoints that appear or
// vanish between the two runs of ss, or change state or holders, are in
// flux and not compared. Both families are compared; where the machine has
// no IPv6 at all, the IPv6 half is skipped with a message.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <sstream>

#include "linux/system_sources.h"
#include "snapshot/address_text.h"
#include "snapshot/system_snapshot.h"
#include "tests/linux/live_sockets.h"

namespace portolan::linux {
namespace {

struct SsEndpoint {
  std::string Protocol;                                  // "tcp" or "udp"
  std::int32_t State = 0;                                // in the table's numbering; 0 for UDP
  std::string LocalIP, LocalPort, RemoteIP, RemotePort;  // no remote for UDP
  std::vector<std::string> Holders;                      // sorted

  auto operator<=>(const SsEndpoint&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SsEndpoint& e) {
  out << e.Protocol << " state " << e.State << " " << e.LocalIP << ":" << e.LocalPort << " " << e.RemoteIP
      << ":" << e.RemotePort << " holders";
  for (const std::string& holder : e.Holders) {
    out << " " << holder;
  }
  return out;
}

std::int32_t TableState(const std::string& name) {
  static const std::map<std::string, std::int32_t> kStates{
      {"UNCONN", 1},  {"LISTEN", 2},     {"SYN-SENT", 3},   {"SYN-RECV", 4},
      {"ESTAB", 5},   {"FIN-WAIT-1", 6}, {"FIN-WAIT-2", 7}, {"CLOSE-WAIT", 8},
      {"CLOSING", 9}, {"LAST-ACK", 10},  {"TIME-WAIT", 11},
  };
  const auto found = kStates.find(name);
  return found == kStates.end() ? -1 : found->second;
}

// An IPv6 address as our tables write it: compressed, an IPv4-mapped one
// as its IPv4 text, the zone kept only on a scoped address (ss names the
// device of any socket bound to one).
std::string OurIpv6Text(const std::string& text) {
  const std::size_t percent = text.find('%');
  const auto address = ParseIpv6Text(text.substr(0, percent));
  if (!address) {
    return text;
  }
  if (IsIpv4Mapped(*address)) {
    return Ipv4Text(MappedIpv4(*address));
  }
  std::string ours = Ipv6Text(*address);
  if (percent != std::string::npos && IsScoped(*address)) {
    ours += text.substr(percent);
  }
  return ours;
}

// "127.0.0.53%lo:53", "0.0.0.0:*", "[::1]:22", "[fe80::1%eth0]:546", or for
// a socket on :: that takes IPv4 too "*:22".
void SplitEndpoint(const std::string& text, bool ipv6, std::string& address, std::string& port) {
  const std::size_t colon = text.rfind(':');
  address = text.substr(0, colon);
  port = text.substr(colon + 1);
  port = port == "*" ? "0" : port;
  if (!ipv6) {
    address = address.substr(0, address.find('%'));
    address = address == "*" ? "0.0.0.0" : address;
    return;
  }
  if (address == "*") {
    address = "::";
  } else if (address.size() >= 2 && address.front() == '[' && address.back() == ']') {
    address = OurIpv6Text(address.substr(1, address.size() - 2));
  }
}

std::vector<SsEndpoint> RunSs(bool ipv6) {
  std::vector<SsEndpoint> endpoints;
  FILE* ss = ::popen(ipv6 ? "ss -H -tuan6p 2>/dev/null" : "ss -H -tuan4p 2>/dev/null", "r");
  if (ss == nullptr) {
    ADD_FAILURE() << "cannot run ss";
    return endpoints;
  }
  std::string output;
  char buffer[65536];
  while (const std::size_t got = std::fread(buffer, 1, sizeof buffer, ss)) {
    output.append(buffer, got);
  }
  EXPECT_EQ(::pclose(ss), 0) << "ss (iproute2) must be installed";
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string queues, local, remote;
    SsEndpoint e;
    std::string state;
    fields >> e.Protocol >> state >> queues >> queues >> local >> remote;
    SplitEndpoint(local, ipv6, e.LocalIP, e.LocalPort);
    if (e.Protocol == "tcp") {
      e.State = TableState(state);
      SplitEndpoint(remote, ipv6, e.RemoteIP, e.RemotePort);
    }
    std::string users;
    std::getline(fields, users);
    for (std::size_t at = users.find("pid="); at != std::string::npos; at = users.find("pid=", at + 4)) {
      e.Holders.push_back(users.substr(at + 4, users.find_first_not_of("0123456789", at + 4) - at - 4));
    }
    std::sort(e.Holders.begin(), e.Holders.end());
    e.Holders.erase(std::unique(e.Holders.begin(), e.Holders.end()), e.Holders.end());
    endpoints.push_back(std::move(e));
  }
  std::sort(endpoints.begin(), endpoints.end());
  return endpoints;
}

// Takes from `table` a record of the endpoint owned by one of its holders.
bool TakeMatch(const SsEndpoint& e, FileTable& table) {
  const auto match = std::find_if(table.begin(), table.end(), [&](const File_Rec& r) {
    const bool sameEndpoint = r.State == e.State && r.LocalIP == e.LocalIP && r.LocalPort == e.LocalPort &&
                              r.RemoteIP == e.RemoteIP && r.RemotePort == e.RemotePort;
    const bool heldRight =
        e.Holders.empty() ? r.PID == "0" : std::binary_search(e.Holders.begin(), e.Holders.end(), r.PID);
    return sameEndpoint && heldRight;
  });
  if (match == table.end()) {
    return false;
  }
  table.erase(match);
  return true;
}

// The endpoints ss lists in both runs around a snapshot, and the snapshot.
struct Oracle {
  explicit Oracle(bool ipv6) {
    const std::vector<SsEndpoint> before = RunSs(ipv6);
    snapshot.GetTcpUdpTable();
    const std::vector<SsEndpoint> after = RunSs(ipv6);
    std::set_intersection(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(stable));
    listed = before.size() + after.size();
  }

  void ExpectListed(const std::vector<SsEndpoint>& own) const {
    for (const SsEndpoint& e : own) {
      EXPECT_TRUE(std::binary_search(stable.begin(), stable.end(), e)) << "ss does not list our own " << e;
    }
  }

  void ExpectAllInOurTables() const {
    FileTable tcp = snapshot.TcpTable;
    FileTable udp = snapshot.UdpTable;
    for (const SsEndpoint& e : stable) {
      EXPECT_TRUE(TakeMatch(e, e.Protocol == "tcp" ? tcp : udp)) << "not in our tables: " << e;
    }
    std::cout << stable.size() << " endpoints stood through the snapshot, " << listed
              << " listed by the two runs of ss\n";
  }

  SnapshotSources sources = MakeSystemSources();
  SystemSnapshot snapshot{sources};
  std::vector<SsEndpoint> stable;
  std::size_t listed = 0;
};

TEST(SsOracleTest, EveryEndpointSsListsThroughoutIsInOurTables) {
  const testing::LocalSockets own;
  const Oracle oracle(false);
  const std::string me = std::to_string(::getpid());
  oracle.ExpectListed({
      {"tcp", 2, "127.0.0.1", own.ListenPort(), "0.0.0.0", "0", {me}},
      {"tcp", 5, "127.0.0.1", own.ClientPort(), "127.0.0.1", own.ListenPort(), {me}},
      {"tcp", 5, "127.0.0.1", own.ListenPort(), "127.0.0.1", own.ClientPort(), {me}},
      {"udp", 0, "127.0.0.1", own.UdpPort(), "", "", {me}},
  });
  oracle.ExpectAllInOurTables();
}

TEST(SsOracleTest, EveryIpv6EndpointSsListsThroughoutIsInOurTables) {
  const testing::LocalSockets own(AF_INET6);
  if (!own.Open()) {
    GTEST_SKIP() << "this machine has no IPv6: the IPv6 half is not compared";
  }
  const Oracle oracle(true);
  const std::string me = std::to_string(::getpid());
  oracle.ExpectListed({
      {"tcp", 2, "::1", own.ListenPort(), "::", "0", {me}},
      {"tcp", 5, "::1", own.ClientPort(), "::1", own.ListenPort(), {me}},
      {"tcp", 5, "::1", own.ListenPort(), "::1", own.ClientPort(), {me}},
      {"udp", 0, "::1", own.UdpPort(), "", "", {me}},
  });
  oracle.ExpectAllInOurTables();
}

}  // namespace
}  // namespace portolan::linux
