#pragma once
// The row layouts of the Windows endpoint tables, read from and written to
// raw table blocks. Words are 32-bit little-endian. An address word holds
// the IPv4 address in network byte order (its first byte is the first number
// of the dotted text), an IPv6 address is 16 bytes in network byte order; a
// port word holds the port in network byte order in its first two bytes, its
// upper two bytes are ignored.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "snapshot/windows_sources.h"

namespace portolan {

struct TcpRow {
  std::uint32_t State = 0;
  Ipv4Address LocalAddress{};
  std::uint16_t LocalPort = 0;
  Ipv4Address RemoteAddress{};
  std::uint16_t RemotePort = 0;
  std::uint32_t OwningPid = 0;

  bool operator==(const TcpRow&) const = default;
};

struct UdpRow {
  Ipv4Address LocalAddress{};
  std::uint16_t LocalPort = 0;
  std::uint32_t OwningPid = 0;

  bool operator==(const UdpRow&) const = default;
};

// The IPv6 rows (MIB_TCP6ROW_OWNER_PID, 56 bytes: local address, scope,
// port, remote address, scope, port, state, PID; MIB_UDP6ROW_OWNER_PID, 28
// bytes: local address, scope, port, PID).
struct Tcp6Row {
  Ipv6Address LocalAddress{};
  std::uint32_t LocalScopeId = 0;
  std::uint16_t LocalPort = 0;
  Ipv6Address RemoteAddress{};
  std::uint32_t RemoteScopeId = 0;
  std::uint16_t RemotePort = 0;
  std::uint32_t State = 0;
  std::uint32_t OwningPid = 0;

  bool operator==(const Tcp6Row&) const = default;
};

struct Udp6Row {
  Ipv6Address LocalAddress{};
  std::uint32_t LocalScopeId = 0;
  std::uint16_t LocalPort = 0;
  std::uint32_t OwningPid = 0;

  bool operator==(const Udp6Row&) const = default;
};

inline constexpr std::size_t kTableHeaderBytes = 4;
inline constexpr std::size_t kUdpRowBytes = 12;
inline constexpr std::size_t kTcp6RowBytes = 56;
inline constexpr std::size_t kUdp6RowBytes = 28;
std::size_t TcpRowBytes(TcpRowLayout layout);

// The rows of a block. A block shorter than its row count claims gives only
// the whole rows it holds; nothing past the block is read.
std::vector<TcpRow> DecodeTcpTable(std::span<const std::byte> block, TcpRowLayout layout);
std::vector<UdpRow> DecodeUdpTable(std::span<const std::byte> block);
std::vector<Tcp6Row> DecodeTcp6Table(std::span<const std::byte> block);
std::vector<Udp6Row> DecodeUdp6Table(std::span<const std::byte> block);

// A block that the decoders read back as the given rows.
std::vector<std::byte> EncodeTcpTable(std::span<const TcpRow> rows, TcpRowLayout layout);
std::vector<std::byte> EncodeUdpTable(std::span<const UdpRow> rows);
std::vector<std::byte> EncodeTcp6Table(std::span<const Tcp6Row> rows);
std::vector<std::byte> EncodeUdp6Table(std::span<const Udp6Row> rows);

}  // namespace portolan
