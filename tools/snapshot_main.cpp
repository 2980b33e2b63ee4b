// portolan-snapshot: takes one snapshot of the machine's IPv4 endpoints and
// prints it, one record a line, the fields tab-separated: a header line,
// then TcpTable, then UdpTable. Texts are printed as the bytes they are.

#include <cstdio>
#include <string>

#include "snapshot/process_identity.h"
#include "snapshot/system_snapshot.h"

namespace {

// Output goes out a block at a time, not gathered whole.
constexpr std::size_t kOutputBlock = 65536;

bool Flush(std::string& out) {
  const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size();
  out.clear();
  return written;
}

bool PrintTable(const char* protocol, const portolan::FileTable& table, std::string& out) {
  bool written = true;
  for (const portolan::File_Rec& r : table) {
    out += protocol;
    out += '\t';
    out += std::to_string(r.State);
    for (const std::string* field : {&r.LocalIP, &r.LocalPort, &r.RemoteIP, &r.RemotePort, &r.PID,
                                     &r.ProcessName, &r.FilePath, &r.FileDescription, &r.Company, &r.Mark}) {
      out += '\t';
      out += *field;
    }
    out += '\n';
    if (out.size() >= kOutputBlock) {
      written = Flush(out) && written;
    }
  }
  return written;
}

}  // namespace

int main() {
  portolan::SnapshotSources sources = portolan::MakeSystemSources();
  if (!sources.Tables || !sources.Processes || !sources.Versions || !sources.Privilege) {
    std::fputs("portolan-snapshot: this build has no endpoint backend yet\n", stderr);
    return 1;
  }
  portolan::EnableDebugPrivilege(*sources.Privilege);
  portolan::SystemSnapshot snapshot(sources);
  snapshot.GetTcpUdpTable();

  std::string out =
      "Protocol\tState\tLocalIP\tLocalPort\tRemoteIP\tRemotePort\tPID\tProcessName\tFilePath\t"
      "FileDescription\tCompany\tMark\n";
  out.reserve(kOutputBlock + 4096);
  const bool tcp = PrintTable("TCP", snapshot.TcpTable, out);
  const bool udp = PrintTable("UDP", snapshot.UdpTable, out);
  return tcp && udp && Flush(out) && std::fflush(stdout) == 0 ? 0 : 1;
}
