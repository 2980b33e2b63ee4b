#pragma once
// A snapshot as text: a header line, then TcpTable, then UdpTable, one
// record a line, the fields tab-separated (TCP or UDP, the state number,
// then LocalIP, LocalPort, RemoteIP, RemotePort, PID, ProcessName, FilePath,
// FileDescription, Company, Mark), texts as the bytes they are.

#include <cstdio>

#include "snapshot/endpoint_snapshot.h"

namespace portolan {

// Writes the text to `out` a block at a time; false where a write failed.
bool WriteSnapshotText(const EndpointSnapshot& snapshot, std::FILE* out);

}  // namespace portolan
