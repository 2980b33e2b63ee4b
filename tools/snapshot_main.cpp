// portolan-snapshot: takes one snapshot of the machine's endpoints and
// prints it, one record a line, the fields tab-separated: a header line,
// then TcpTable, then UdpTable. Texts are printed as the bytes they are.
// With -4 only the IPv4 endpoints are printed (dual-stack sockets among
// them).

#include <cstdio>
#include <cstring>

#include "snapshot/snapshot_text.h"
#include "snapshot/system_snapshot.h"

int main(int argc, char** argv) {
  bool ipv6 = true;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-4") == 0) {
      ipv6 = false;
    } else {
      std::fprintf(stderr, "usage: portolan-snapshot [-4]\n");
      return 2;
    }
  }
  portolan::SnapshotSources sources = portolan::MakeSystemSources();
  portolan::EnableDebugPrivilege(*sources.Privilege);
  portolan::SystemSnapshot snapshot(sources);
  snapshot.GetTcpUdpTable();
  return portolan::WriteSnapshotText(snapshot, stdout, ipv6) ? 0 : 1;
}
