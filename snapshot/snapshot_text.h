#pragma once
// A snapshot as text: a header line, then TcpTable, then UdpTable, one
// record a line, the fields tab-separated (TCP, UDP, TCPv6 or UDPv6, the state number,
// then LocalIP, LocalPort, RemoteIP, RemotePort, PID, ProcessName, FilePath,
// FileDescription, Company, Mark), texts as the bytes they are.

#include <cstdio>

#include "snapshot/endpoint_snapshot.h"

namespace portolan {

// Writes the text to `out` a block at a time; false where a write failed.
// Without `ipv6`, the IPv6 records that take no IPv4 traffic are left out
// (the dual-stack ones are IPv4 endpoints too).
bool WriteSnapshotText(const EndpointSnapshot& snapshot, std::FILE* out, bool ipv6 = true);

}  // namespace portolan
