#pragma once
// What the snapshot asks of the operating system, in the snapshot's own
// terms: for one snapshot, the endpoint rows of each table and, once per
// process, who owns them; and the debug privilege. Each platform layer
// implements these; tests use fakes.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace portolan {

// ---- Endpoint rows ---------------------------------------------------------

enum class AddressFamily : std::uint8_t { Ipv4, Ipv6 };
enum class Transport : std::uint8_t { Tcp, Udp };

using Ipv4Address = std::array<std::uint8_t, 4>;   // in network byte order
using Ipv6Address = std::array<std::uint8_t, 16>;  // in network byte order

// An address of either family; an IPv4 address fills the first four bytes.
struct IpAddress {
  AddressFamily Family = AddressFamily::Ipv4;
  Ipv6Address Bytes{};
  std::uint32_t ScopeId = 0;  // the interface an IPv6 address belongs to; 0: none

  constexpr IpAddress() = default;
  // An IPv4 address is an address of its own family wherever one is asked for.
  constexpr IpAddress(const Ipv4Address& address) {  // NOLINT(google-explicit-constructor)
    for (std::size_t i = 0; i < address.size(); ++i) {
      Bytes[i] = address[i];
    }
  }
  constexpr IpAddress(const Ipv6Address& address, std::uint32_t scopeId)
      : Family(AddressFamily::Ipv6), Bytes(address), ScopeId(scopeId) {}

  static constexpr IpAddress V4(const Ipv4Address& address) { return IpAddress(address); }
  static constexpr IpAddress V6(const Ipv6Address& address, std::uint32_t scopeId = 0) {
    return {address, scopeId};
  }

  bool operator==(const IpAddress&) const = default;
};

// One endpoint as the system lists it.
struct EndpointRow {
  std::uint32_t State = 0;  // TCP state, 1 closed ... 12 delete TCB; 0 on UDP rows
  IpAddress Local;
  std::uint16_t LocalPort = 0;
  IpAddress Remote;  // UDP rows have none
  std::uint16_t RemotePort = 0;
  std::uint32_t OwningPid = 0;
  // An IPv6 socket known to take no IPv4 traffic. Where the system does not
  // tell, a socket bound to the unspecified address counts as taking both.
  bool V6Only = false;

  bool operator==(const EndpointRow&) const = default;
};

// ---- Owners ----------------------------------------------------------------

// The longest image path the snapshot keeps; a longer one is cut.
inline constexpr std::size_t kImagePathChars = 1024;

// Who a process is; every text may be empty where it cannot be found.
struct OwnerIdentity {
  std::string ProcessName;
  std::string FilePath;
  std::string FileDescription;
  std::string Company;  // empty wherever FileDescription is

  bool operator==(const OwnerIdentity&) const = default;
};

// ---- One snapshot's reading ------------------------------------------------

// Lives from the start of one snapshot to its end; what it looks up (the
// process list, the sockets' owners) serves that snapshot only.
class EndpointReading {
 public:
  EndpointReading() = default;
  EndpointReading(const EndpointReading&) = delete;
  EndpointReading& operator=(const EndpointReading&) = delete;
  virtual ~EndpointReading() = default;

  // The rows of one table, in the system's order; nullopt where the table
  // could not be read (a table with no rows is an empty vector).
  virtual std::optional<std::vector<EndpointRow>> ReadTable(Transport transport, AddressFamily family) = 0;
  // The owner of the rows that carry that process ID; asked once per ID.
  virtual OwnerIdentity Owner(std::uint32_t processId) = 0;
  // The name of an IPv6 scope (interface), as the system calls it.
  virtual std::string ZoneName(std::uint32_t scopeId) { return std::to_string(scopeId); }
};

class EndpointSource {
 public:
  EndpointSource() = default;
  EndpointSource(const EndpointSource&) = delete;
  EndpointSource& operator=(const EndpointSource&) = delete;
  virtual ~EndpointSource() = default;
  // The reading must end before the source does.
  virtual std::unique_ptr<EndpointReading> BeginReading() = 0;
};

// ---- Privileges ------------------------------------------------------------

class PrivilegeSource {
 public:
  PrivilegeSource() = default;
  PrivilegeSource(const PrivilegeSource&) = delete;
  PrivilegeSource& operator=(const PrivilegeSource&) = delete;
  virtual ~PrivilegeSource() = default;
  // Enables the debug privilege of the own process, which lets the
  // snapshot see other users' processes; true when it is now enabled.
  virtual bool EnableDebugPrivilege() = 0;
};

inline bool EnableDebugPrivilege(PrivilegeSource& privileges) { return privileges.EnableDebugPrivilege(); }

// ---- All of them -----------------------------------------------------------

struct SnapshotSources {
  std::unique_ptr<EndpointSource> Endpoints;
  std::unique_ptr<PrivilegeSource> Privilege;
};

// The operating system's sources, every one of them made; defined by the
// platform layer linked in.
SnapshotSources MakeSystemSources();

}  // namespace portolan
