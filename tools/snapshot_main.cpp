// portolan-snapshot: takes one snapshot of the machine's IPv4 endpoints and
// prints it, one record a line, the fields tab-separated: a header line,
// then TcpTable, then UdpTable. Texts are printed as the bytes they are.

#include <cstdio>

#include "snapshot/process_identity.h"
#include "snapshot/snapshot_text.h"
#include "snapshot/system_snapshot.h"

int main() {
  portolan::SnapshotSources sources = portolan::MakeSystemSources();
  portolan::EnableDebugPrivilege(*sources.Privilege);
  portolan::SystemSnapshot snapshot(sources);
  snapshot.GetTcpUdpTable();
  return portolan::WriteSnapshotText(snapshot, stdout) ? 0 : 1;
}
