#pragma once
// The machine's current endpoints: what the connection list reads.

#include "snapshot/file_rec.h"

namespace portolan {

// Holds the two tables of the latest snapshot. GetTcpUdpTable throws both
// away and rebuilds them, TCP first, each with its IPv4 records before its
// IPv6 records; every Mark is then empty. Readers may write Mark between
// snapshots.
class EndpointSnapshot {
 public:
  EndpointSnapshot() = default;
  EndpointSnapshot(const EndpointSnapshot&) = delete;
  EndpointSnapshot& operator=(const EndpointSnapshot&) = delete;
  virtual ~EndpointSnapshot() = default;

  virtual void GetTcpUdpTable() = 0;

  FileTable TcpTable;
  FileTable UdpTable;
  // Set by a snapshot whose system would not give that table, even when
  // asked again: the table is then empty, which tells nothing of the
  // machine's endpoints of that protocol (it is not an empty machine).
  bool TcpTableFailed = false;
  bool UdpTableFailed = false;
  // The same for the IPv6 endpoints of each protocol.
  bool Tcp6TableFailed = false;
  bool Udp6TableFailed = false;

  bool TableFailed(bool tcp, bool ipv6) const {
    return tcp ? (ipv6 ? Tcp6TableFailed : TcpTableFailed) : (ipv6 ? Udp6TableFailed : UdpTableFailed);
  }
};

}  // namespace portolan
