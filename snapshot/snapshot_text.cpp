/*
 * Writes a snapshot's two tables as tab-separated lines to a C stream. The text is built in one
 * string that is written out each time it reaches a block's size, and once more at the end.
 * WriteSnapshotText writes the header and then hands the same string to WriteTable for TCP and
 * then UDP, so lines of both tables can share a block. A failed write is remembered, but writing
 * goes on.
 */
#include "snapshot/snapshot_text.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace portolan {
namespace {

// Output goes out a block at a time, not gathered whole.
constexpr std::size_t kOutputBlock = 65536;

// Empties the text even when the write fails, so the caller goes on appending to a fresh block.
bool Flush(std::string& text, std::FILE* out) {
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  text.clear();
  return written;
}

// The RemoteHost field of a record, where names are written.
void WriteName(bool tcp, const File_Rec& r, const std::map<std::string, std::string>& names, std::string& text) {
  // A record in this state gets no host name, so its RemoteHost field stays empty.
  constexpr std::int32_t kListenState = 2;
  text += '\t';
  if (tcp && r.State != kListenState) {
    // An address missing from the map leaves the field empty, as does every UDP record.
    if (const auto found = names.find(r.RemoteIP); found != names.end()) {
      text += found->second;
    }
  }
}

bool WriteTable(bool tcp, const FileTable& table, bool ipv6, const std::map<std::string, std::string>* names,
                std::string& text, std::FILE* out) {
  bool written = true;
  for (const File_Rec& r : table) {
    // A dual-stack record (Ipv6Only false) is still written without `ipv6`, as an IPv4 endpoint.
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
    if (names != nullptr) {
      WriteName(tcp, r, *names, text);
    }
    text += '\n';
    if (text.size() >= kOutputBlock) {
      // Flush is called before `written` is tested, so later blocks are still written after an
      // earlier failure.
      written = Flush(text, out) && written;
    }
  }
  return written;
}

}  // namespace

bool WriteSnapshotText(const EndpointSnapshot& snapshot, std::FILE* out, bool ipv6,
                       const std::map<std::string, std::string>* names) {
  std::string text =
      "Protocol\tState\tLocalIP\tLocalPort\tRemoteIP\tRemotePort\tPID\tProcessName\tFilePath\t"
      "FileDescription\tCompany\tMark";
  text += names != nullptr ? "\tRemoteHost\n" : "\n";
  // Room for one block plus the line that pushes the text past it, where that line is shorter than
  // 4096 bytes.
  text.reserve(kOutputBlock + 4096);
  const bool tcp = WriteTable(true, snapshot.TcpTable, ipv6, names, text, out);
  const bool udp = WriteTable(false, snapshot.UdpTable, ipv6, names, text, out);
  // By the short-circuit, the last block and the stream are flushed only when both tables reported
  // every write as done.
  return tcp && udp && Flush(text, out) && std::fflush(out) == 0;
}

}  // namespace portolan
