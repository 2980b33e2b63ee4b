// portolan-snapshot: takes one snapshot of the machine's endpoints and
// prints it, one record a line, the fields tab-separated: a header line,
// then TcpTable, then UdpTable. Texts are printed as the bytes they are.
// With -4 only the IPv4 endpoints are printed (dual-stack sockets among
// them). With --names each line ends in the host name of a TCP
// connection's remote address, as far as the system's resolver answers
// within 2 seconds, or within the milliseconds of --names=MILLISECONDS.

#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "names/name_resolver.h"
#include "names/names_at_once.h"
#include "snapshot/snapshot_text.h"
#include "snapshot/system_snapshot.h"
#ifdef _WIN32
#include "win32/host_names.h"
#else
#include "linux/host_names.h"
#endif

namespace {

constexpr std::chrono::milliseconds kNamesWait{2000};

// The wait of "--names" or "--names=MILLISECONDS"; none for any other
// argument.
std::optional<std::chrono::milliseconds> NamesWait(std::string_view argument) {
  constexpr std::string_view kNames = "--names";
  if (argument == kNames) {
    return kNamesWait;
  }
  if (!argument.starts_with(kNames) || argument.size() == kNames.size() + 1 || argument[kNames.size()] != '=') {
    return std::nullopt;
  }
  const std::string_view digits = argument.substr(kNames.size() + 1);
  unsigned milliseconds = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), milliseconds);
  if (error != std::errc{} || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return std::chrono::milliseconds(milliseconds);
}

// The remote addresses of the TCP connections, listeners and wildcards left out.
std::vector<std::string> RemoteAddresses(const portolan::EndpointSnapshot& snapshot) {
  constexpr std::int32_t kListenState = 2;
  std::vector<std::string> addresses;
  for (const portolan::File_Rec& record : snapshot.TcpTable) {
    if (record.State != kListenState && portolan::NameableAddress(record.RemoteIP)) {
      addresses.push_back(record.RemoteIP);
    }
  }
  return addresses;
}

std::map<std::string, std::string> HostNames(const portolan::EndpointSnapshot& snapshot,
                                             std::chrono::milliseconds wait) {
#ifdef _WIN32
  auto lookup = std::make_shared<portolan::win32::SystemHostLookup>();
#else
  auto lookup = std::make_shared<portolan::linux::SystemHostLookup>();
#endif
  return portolan::NamesAtOnce(std::move(lookup), RemoteAddresses(snapshot), wait);
}

}  // namespace

int main(int argc, char** argv) {
  bool ipv6 = true;
  std::optional<std::chrono::milliseconds> namesWait;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-4") == 0) {
      ipv6 = false;
    } else if (const std::optional<std::chrono::milliseconds> wait = NamesWait(argv[i])) {
      namesWait = wait;
    } else {
      std::fprintf(stderr, "usage: portolan-snapshot [-4] [--names[=MILLISECONDS]]\n");
      return 2;
    }
  }
  portolan::SnapshotSources sources = portolan::MakeSystemSources();
  portolan::EnableDebugPrivilege(*sources.Privilege);
  portolan::SystemSnapshot snapshot(sources);
  snapshot.GetTcpUdpTable();
  if (!namesWait) {
    return portolan::WriteSnapshotText(snapshot, stdout, ipv6) ? 0 : 1;
  }
  const std::map<std::string, std::string> names = HostNames(snapshot, *namesWait);
  return portolan::WriteSnapshotText(snapshot, stdout, ipv6, &names) ? 0 : 1;
}
