#pragma once
// A snapshot as text: a header line, then TcpTable, then UdpTable, one
// record a line, the fields tab-separated (TCP, UDP, TCPv6 or UDPv6, the state number,
// then LocalIP, LocalPort, RemoteIP, RemotePort, PID, ProcessName, FilePath,
// FileDescription, Company, Mark), texts as the bytes they are. With host
// names, each line ends in one more field, RemoteHost: the name of a TCP
// connection's remote address, empty for a listener, a UDP endpoint and an
// address without a name.

#include <cstdio>
#include <map>
#include <string>

#include "snapshot/endpoint_snapshot.h"

namespace portolan {

// Writes the text to `out` a block at a time; false where a write failed.
// Without `ipv6`, the IPv6 records that take no IPv4 traffic are left out
// (the dual-stack ones are IPv4 endpoints too).
// With `names` (host names by address), the RemoteHost field is written.
bool WriteSnapshotText(const EndpointSnapshot& snapshot, std::FILE* out, bool ipv6 = true,
                       const std::map<std::string, std::string>* names = nullptr);

}  // namespace portolan
