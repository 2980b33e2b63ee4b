/*
 * Gives the Linux list of TCP and UDP endpoints with their owning processes. KernelEndpoints holds
 * the roots, the connector and the package database, and BeginReading creates a KernelReading that
 * refers to them, so the reading must not outlive the source. A reading walks socket owners at its
 * first ReadTable and takes sockets from the netlink dump, or else from the /proc/net text table,
 * turning them into rows. Owner names a process from its exe link or comm file and adds the
 * package summary and maintainer. It refreshes the package database once per reading and remembers
 * each path's lookup.
 */
#include "linux/endpoint_source.h"

#include <net/if.h>

#include <optional>
#include <unordered_map>
#include <vector>

#include "linux/package_database.h"
#include "linux/proc_files.h"
#include "linux/proc_net.h"
#include "linux/socket_owners.h"

namespace portolan::linux {
namespace {

constexpr std::size_t kCommBytes = 64;
constexpr std::size_t kNameBytes = 260;
constexpr std::string_view kDeleted = " (deleted)";

const char* ProcNetFile(Transport transport, AddressFamily family) {
  const bool ipv6 = family == AddressFamily::Ipv6;
  if (transport == Transport::Tcp) {
    // Appended to roots_.Proc, as in "/proc" + "/net/tcp6".
    return ipv6 ? "/net/tcp6" : "/net/tcp";
  }
  return ipv6 ? "/net/udp6" : "/net/udp";
}

// Keeps at most limit bytes; shorter text is unchanged.
std::string Cut(std::string_view text, std::size_t limit) { return std::string(text.substr(0, limit)); }

// The rows of the sockets with their owners; TCP sockets in a state the
// table has no number for are left out.
std::vector<EndpointRow> Rows(const std::vector<KernelEndpoint>& sockets, Transport transport,
                              const SocketOwners& owners) {
  std::vector<EndpointRow> rows;
  rows.reserve(sockets.size());
  for (const KernelEndpoint& socket : sockets) {
    EndpointRow row;
    row.Local = socket.LocalAddress;
    row.LocalPort = socket.LocalPort;
    row.OwningPid = owners.Owner(socket.Inode);
    row.V6Only = socket.V6Only;
    if (transport == Transport::Tcp) {
      const auto state = TableTcpState(socket.State);
      if (!state) {
        continue;
      }
      row.State = *state;
      row.Remote = socket.RemoteAddress;
      row.RemotePort = socket.RemotePort;
    } else {
      // UDP rows have no remote endpoint; only the remote family is set to match the local one.
      row.Remote.Family = socket.LocalAddress.Family;
    }
    rows.push_back(row);
  }
  return rows;
}

class KernelReading final : public EndpointReading {
 public:
  KernelReading(const EndpointRoots& roots, const DiagConnector& connect, PackageDatabase& packages)
      : roots_(roots), connect_(connect), packages_(packages) {}

  std::optional<std::vector<EndpointRow>> ReadTable(Transport transport, AddressFamily family) override {
    // All tables of one reading share one walk of the owners; a new reading walks again.
    if (!owners_) {
      owners_ = SocketOwners::Walk(roots_.Proc);
    }
    const auto sockets = Sockets(transport, family);
    if (!sockets) {
      return std::nullopt;
    }
    return Rows(*sockets, transport, *owners_);
  }

  OwnerIdentity Owner(std::uint32_t processId) override {
    OwnerIdentity owner;
    // Process 0 gets an empty identity.
    if (processId == 0) {
      return owner;
    }
    const std::string process = roots_.Proc + "/" + std::to_string(processId);
    if (const auto target = ReadLink(process + "/exe")) {
      owner.ProcessName = Cut(ExecutableName(*target), kNameBytes);
      owner.FilePath = Cut(*target, kImagePathChars);
    } else {
      // Without a readable exe link the name comes from comm with its trailing newline dropped,
      // and FilePath stays empty, so no package is looked up.
      std::string comm = ReadFile(process + "/comm", kCommBytes).value_or("");
      if (!comm.empty() && comm.back() == '\n') {
        comm.pop_back();
      }
      owner.ProcessName = Cut(comm, kNameBytes);
    }
    if (const PackageInfo* package = Package(owner.FilePath)) {
      owner.FileDescription = package->Summary;
      owner.Company = package->Maintainer;
    }
    return owner;
  }

  std::string ZoneName(std::uint32_t scopeId) override {
    char name[IF_NAMESIZE] = {};
    // An index with no interface gives its decimal number, so scope 3 gives "3".
    return ::if_indextoname(scopeId, name) != nullptr ? std::string(name) : std::to_string(scopeId);
  }

 private:
  std::optional<std::vector<KernelEndpoint>> Sockets(Transport transport, AddressFamily family) {
    const DiagProtocol protocol = transport == Transport::Tcp ? DiagProtocol::Tcp : DiagProtocol::Udp;
    // An empty connector, a null transport or a refused dump all fall back to the /proc/net text
    // table.
    if (const auto channel = connect_ ? connect_(protocol) : nullptr) {
      if (auto sockets = DumpSockets(*channel, protocol, family)) {
        return sockets;
      }
    }
    const auto text = ReadFile(roots_.Proc + ProcNetFile(transport, family));
    if (!text) {
      return std::nullopt;
    }
    return ParseProcNetTable(*text, family);
  }

  // The package of an image, looked up once per path in a reading.
  const PackageInfo* Package(const std::string& path) {
    if (path.empty()) {
      return nullptr;
    }
    if (!packagesChecked_) {
      packages_.Refresh();
      packagesChecked_ = true;
    }
    // Misses are cached as null too, so a path without a package is not searched again.
    const auto [found, added] = packageOf_.try_emplace(path, nullptr);
    if (added) {
      found->second = packages_.Find(path);
    }
    return found->second;
  }

  const EndpointRoots& roots_;
  const DiagConnector& connect_;
  PackageDatabase& packages_;
  std::optional<SocketOwners> owners_;
  bool packagesChecked_ = false;
  std::unordered_map<std::string, const PackageInfo*> packageOf_;
};

class KernelEndpoints final : public EndpointSource {
 public:
  KernelEndpoints(EndpointRoots roots, DiagConnector connect)
      : roots_(std::move(roots)),
        connect_(std::move(connect)),
        packages_(roots_.Dpkg, roots_.Links, roots_.PackageIndexFile) {}

  std::unique_ptr<EndpointReading> BeginReading() override {
    return std::make_unique<KernelReading>(roots_, connect_, packages_);
  }

 private:
  EndpointRoots roots_;
  DiagConnector connect_;
  PackageDatabase packages_;
};

}  // namespace

std::string_view ExecutableName(std::string_view target) {
  // The exe link of a removed image ends in " (deleted)"; "/usr/bin/foo (deleted)" gives "foo".
  if (target.ends_with(kDeleted)) {
    target.remove_suffix(kDeleted.size());
  }
  const std::size_t slash = target.rfind('/');
  return slash == std::string_view::npos ? target : target.substr(slash + 1);
}

std::unique_ptr<EndpointSource> MakeEndpointSource(EndpointRoots roots, DiagConnector connect) {
  return std::make_unique<KernelEndpoints>(std::move(roots), std::move(connect));
}

}  // namespace portolan::linux
