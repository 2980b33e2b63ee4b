#include "snapshot/system_snapshot.h"

#include <unordered_map>

#include "snapshot/address_text.h"

namespace portolan {
namespace {

// How often a table is asked for before it counts as failed.
constexpr int kTableReadAttempts = 3;

// What every record of one process gets from it, made once and shared by
// all its records.
struct Owner {
  SharedText PID;
  SharedText ProcessName;
  SharedText FilePath;
  SharedText FileDescription;
  SharedText Company;
};

// The owners of one snapshot's rows, each process asked for at its first row.
class Owners {
 public:
  explicit Owners(EndpointReading& reading) : reading_(reading) {}

  void Fill(std::uint32_t pid, File_Rec& record) {
    const auto [found, added] = owners_.try_emplace(pid);
    Owner& owner = found->second;
    if (added) {
      OwnerIdentity identity = reading_.Owner(pid);
      owner = {std::to_string(pid), std::move(identity.ProcessName), std::move(identity.FilePath),
               std::move(identity.FileDescription), std::move(identity.Company)};
    }
    record.PID = owner.PID;
    record.ProcessName = owner.ProcessName;
    record.FilePath = owner.FilePath;
    record.FileDescription = owner.FileDescription;
    record.Company = owner.Company;
  }

 private:
  EndpointReading& reading_;
  std::unordered_map<std::uint32_t, Owner> owners_;
};

// The texts of one snapshot's addresses; a zone's name is asked for once.
class AddressTexts {
 public:
  explicit AddressTexts(EndpointReading& reading) : reading_(reading) {}

  std::string Text(const IpAddress& address) {
    if (address.Family == AddressFamily::Ipv6 && address.ScopeId != 0 && IsScoped(address.Bytes)) {
      const auto [found, added] = zones_.try_emplace(address.ScopeId);
      if (added) {
        found->second = reading_.ZoneName(address.ScopeId);
      }
      return AddressText(address, found->second);
    }
    return AddressText(address, {});
  }

 private:
  EndpointReading& reading_;
  std::unordered_map<std::uint32_t, std::string> zones_;
};

// An IPv6 endpoint whose local end is IPv4-mapped carries IPv4 traffic: its
// addresses become IPv4 (the unspecified address 0.0.0.0).
bool MappedToIpv4(const EndpointRow& row) {
  return row.Local.Family == AddressFamily::Ipv6 && IsIpv4Mapped(row.Local.Bytes);
}

IpAddress AsIpv4(const IpAddress& address) {
  return IsIpv4Mapped(address.Bytes) ? IpAddress::V4(MappedIpv4(address.Bytes)) : IpAddress::V4({});
}

class TableBuilder {
 public:
  explicit TableBuilder(EndpointReading& reading) : reading_(reading), owners_(reading), texts_(reading) {}

  // Adds one table's records; false where it could not be read.
  bool Add(Transport transport, AddressFamily family, bool ipv4Failed, FileTable& records) {
    std::optional<std::vector<EndpointRow>> rows;
    for (int attempt = 0; attempt < kTableReadAttempts && !rows; ++attempt) {
      rows = reading_.ReadTable(transport, family);
    }
    if (!rows) {
      return false;
    }
    records.reserve(records.size() + rows->size());
    for (const EndpointRow& row : *rows) {
      if (MappedToIpv4(row) && ipv4Failed) {
        continue;
      }
      Add(row, transport == Transport::Tcp, records.emplace_back());
    }
    return true;
  }

 private:
  void Add(const EndpointRow& row, bool tcp, File_Rec& record) {
    const bool mapped = MappedToIpv4(row);
    const bool ipv6 = row.Local.Family == AddressFamily::Ipv6 && !mapped;
    record.Ipv6 = ipv6;
    record.Ipv6Only = ipv6 && !(IsUnspecified(row.Local) && !row.V6Only);
    record.LocalIP = texts_.Text(mapped ? AsIpv4(row.Local) : row.Local);
    record.LocalPort = std::to_string(row.LocalPort);
    if (tcp) {
      record.State = static_cast<std::int32_t>(row.State);
      record.RemoteIP = texts_.Text(mapped ? AsIpv4(row.Remote) : row.Remote);
      record.RemotePort = std::to_string(row.RemotePort);
    }
    owners_.Fill(row.OwningPid, record);
  }

  EndpointReading& reading_;
  Owners owners_;
  AddressTexts texts_;
};

}  // namespace

void SystemSnapshot::GetTcpUdpTable() {
  TcpTable.clear();
  UdpTable.clear();
  const auto reading = sources_.Endpoints->BeginReading();
  TableBuilder tables(*reading);
  TcpTableFailed = !tables.Add(Transport::Tcp, AddressFamily::Ipv4, false, TcpTable);
  Tcp6TableFailed = !tables.Add(Transport::Tcp, AddressFamily::Ipv6, TcpTableFailed, TcpTable);
  UdpTableFailed = !tables.Add(Transport::Udp, AddressFamily::Ipv4, false, UdpTable);
  Udp6TableFailed = !tables.Add(Transport::Udp, AddressFamily::Ipv6, UdpTableFailed, UdpTable);
}

}  // namespace portolan
