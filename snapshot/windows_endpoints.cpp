/*
 * Turns the raw IPv4 and IPv6 TCP and UDP table blocks into the snapshot's endpoint rows, and
 * finds a process's owner details. WindowsEndpoints holds the shapes and starts a WindowsReading
 * for each reading. The reading takes one process snapshot when it is made and uses it for every
 * Owner call. ReadTable reads one block, decodes it with the table_rows decoders and maps each row
 * through the FromRow overloads. TokenPrivilege passes its token source to the shared privilege
 * routine.
 */
#include "snapshot/windows_endpoints.h"

#include "snapshot/process_identity.h"
#include "snapshot/table_rows.h"

namespace portolan {
namespace {

EndpointRow FromRow(const TcpRow& row) {
  return {row.State, IpAddress::V4(row.LocalAddress), row.LocalPort, IpAddress::V4(row.RemoteAddress),
          row.RemotePort, row.OwningPid};
}

EndpointRow FromRow(const UdpRow& row) {
  // UDP has no connection state or remote end, so state and remote port are 0 and the remote
  // address is left default.
  return {0, IpAddress::V4(row.LocalAddress), row.LocalPort, {}, 0, row.OwningPid};
}

// The tables say nothing of a socket's v6-only flag.
EndpointRow FromRow(const Tcp6Row& row) {
  return {row.State,
          IpAddress::V6(row.LocalAddress, row.LocalScopeId),
          row.LocalPort,
          IpAddress::V6(row.RemoteAddress, row.RemoteScopeId),
          row.RemotePort,
          row.OwningPid};
}

EndpointRow FromRow(const Udp6Row& row) {
  // The empty remote is built through V6, so it stays in the IPv6 family rather than taking the
  // default address that the IPv4 UDP row gets.
  return {0, IpAddress::V6(row.LocalAddress, row.LocalScopeId), row.LocalPort, IpAddress::V6({}), 0,
          row.OwningPid};
}

template <typename Row>
std::vector<EndpointRow> Rows(const std::vector<Row>& decoded) {
  std::vector<EndpointRow> rows;
  // Each decoded row gives exactly one endpoint row, so the final size is known up front.
  rows.reserve(decoded.size());
  for (const Row& row : decoded) {
    rows.push_back(FromRow(row));
  }
  return rows;
}

class WindowsReading final : public EndpointReading {
 public:
  // The reference ties the reading to the WindowsEndpoints that made it, so the reading must not
  // outlive that source. TakeSnapshot may answer null, and that pointer is kept as it is.
  explicit WindowsReading(WindowsShapes& shapes)
      : shapes_(shapes), processes_(shapes.Processes->TakeSnapshot()) {}

  std::optional<std::vector<EndpointRow>> ReadTable(Transport transport, AddressFamily family) override {
    EndpointTableSource& tables = *shapes_.Tables;
    const bool tcp = transport == Transport::Tcp;
    if (family == AddressFamily::Ipv4) {
      const auto block = tcp ? tables.ReadTcpTable() : tables.ReadUdpTable();
      if (block == nullptr) {
        return std::nullopt;
      }
      // The decoders return the rows as values, so nothing refers to the block once this returns
      // and the block is released.
      return tcp ? Rows(DecodeTcpTable(block->Bytes(), tables.TcpLayout())) : Rows(DecodeUdpTable(block->Bytes()));
    }
    // Every family other than Ipv4 reads the IPv6 tables.
    const auto block = tcp ? tables.ReadTcp6Table() : tables.ReadUdp6Table();
    if (block == nullptr) {
      return std::nullopt;
    }
    return tcp ? Rows(DecodeTcp6Table(block->Bytes())) : Rows(DecodeUdp6Table(block->Bytes()));
  }

  OwnerIdentity Owner(std::uint32_t processId) override {
    OwnerIdentity owner;
    // The name comes from the snapshot taken with the reading. The path comes from opening the
    // process now.
    owner.ProcessName = GetProcessName(processes_.get(), processId);
    owner.FilePath = GetProcessPath(*shapes_.Processes, processId);
    // This needs the path found above, so the two steps must stay in this order.
    VersionStrings strings = GetFileVersionStrings(*shapes_.Versions, owner.FilePath);
    owner.FileDescription = std::move(strings.FileDescription);
    owner.Company = std::move(strings.Company);
    return owner;
  }

 private:
  WindowsShapes& shapes_;
  std::unique_ptr<ProcessList> processes_;
};

class WindowsEndpoints final : public EndpointSource {
 public:
  explicit WindowsEndpoints(WindowsShapes shapes) : shapes_(std::move(shapes)) {}

  std::unique_ptr<EndpointReading> BeginReading() override { return std::make_unique<WindowsReading>(shapes_); }

 private:
  WindowsShapes shapes_;
};

class TokenPrivilege final : public PrivilegeSource {
 public:
  explicit TokenPrivilege(std::unique_ptr<TokenSource> tokens) : tokens_(std::move(tokens)) {}

  // The qualification is required: an unqualified name would find this member first.
  bool EnableDebugPrivilege() override { return portolan::EnableDebugPrivilege(*tokens_); }

 private:
  std::unique_ptr<TokenSource> tokens_;
};

}  // namespace

std::unique_ptr<EndpointSource> MakeWindowsEndpoints(WindowsShapes shapes) {
  return std::make_unique<WindowsEndpoints>(std::move(shapes));
}

std::unique_ptr<PrivilegeSource> MakeTokenPrivilege(std::unique_ptr<TokenSource> tokens) {
  return std::make_unique<TokenPrivilege>(std::move(tokens));
}

}  // namespace portolan
