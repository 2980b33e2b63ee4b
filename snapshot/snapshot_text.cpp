#include "snapshot/snapshot_text.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace portolan {
namespace {

// Output goes out a block at a time, not gathered whole.
constexpr std::size_t kOutputBlock = 65536;

bool Flush(std::string& text, std::FILE* out) {
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  text.clear();
  return written;
}

bool WriteTable(bool tcp, const FileTable& table, bool ipv6, std::string& text, std::FILE* out) {
  bool written = true;
  for (const File_Rec& r : table) {
    if (r.Ipv6Only && !ipv6) {
      continue;
    }
    text += tcp ? "TCP" : "UDP";
    if (r.Ipv6) {
      text += "v6";
    }
    text += '\t';
    text += std::to_string(r.State);
    for (const std::string_view field : std::initializer_list<std::string_view>{
             r.LocalIP, r.LocalPort, r.RemoteIP, r.RemotePort, r.PID, r.ProcessName, r.FilePath, r.FileDescription,
             r.Company, r.Mark}) {
      text += '\t';
      text += field;
    }
    text += '\n';
    if (text.size() >= kOutputBlock) {
      written = Flush(text, out) && written;
    }
  }
  return written;
}

}  // namespace

bool WriteSnapshotText(const EndpointSnapshot& snapshot, std::FILE* out, bool ipv6) {
  std::string text =
      "Protocol\tState\tLocalIP\tLocalPort\tRemoteIP\tRemotePort\tPID\tProcessName\tFilePath\t"
      "FileDescription\tCompany\tMark\n";
  text.reserve(kOutputBlock + 4096);
  const bool tcp = WriteTable(true, snapshot.TcpTable, ipv6, text, out);
  const bool udp = WriteTable(false, snapshot.UdpTable, ipv6, text, out);
  return tcp && udp && Flush(text, out) && std::fflush(out) == 0;
}

}  // namespace portolan
