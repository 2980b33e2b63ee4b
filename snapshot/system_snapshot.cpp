#include "snapshot/system_snapshot.h"

#include <unordered_map>

#include "snapshot/process_identity.h"
#include "snapshot/table_rows.h"

namespace portolan {
namespace {

// How often a table is asked for before it counts as failed.
constexpr int kTableReadAttempts = 3;

// What every record of one process gets from it.
struct Owner {
  std::string PID;
  std::string ProcessName;
  std::string FilePath;
  VersionStrings Strings;
};

// The owners of one snapshot's rows, each process looked up at its first
// row by the same rules as a lookup per row would follow.
class Owners {
 public:
  Owners(SnapshotSources& sources, ProcessList* processes) : sources_(sources), processes_(processes) {}

  void Fill(std::uint32_t pid, File_Rec& record) {
    const auto [found, added] = owners_.try_emplace(pid);
    Owner& owner = found->second;
    if (added) {
      owner.PID = std::to_string(pid);
      owner.ProcessName = GetProcessName(processes_, pid);
      owner.FilePath = GetProcessPath(*sources_.Processes, pid);
      owner.Strings = GetFileVersionStrings(*sources_.Versions, owner.FilePath);
    }
    record.PID = owner.PID;
    record.ProcessName = owner.ProcessName;
    record.FilePath = owner.FilePath;
    record.FileDescription = owner.Strings.FileDescription;
    record.Company = owner.Strings.Company;
  }

 private:
  SnapshotSources& sources_;
  ProcessList* processes_;
  std::unordered_map<std::uint32_t, Owner> owners_;
};

// Asks for a table until the source gives one, a few times at most.
template <typename Read>
std::unique_ptr<TableBlock> ReadTable(Read read) {
  std::unique_ptr<TableBlock> block;
  for (int attempt = 0; attempt < kTableReadAttempts && block == nullptr; ++attempt) {
    block = read();
  }
  return block;
}

FileTable TcpRecords(const TableBlock& block, TcpRowLayout layout, Owners& owners) {
  const std::vector<TcpRow> rows = DecodeTcpTable(block.Bytes(), layout);
  FileTable records(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const TcpRow& row = rows[i];
    File_Rec& record = records[i];
    record.State = static_cast<std::int32_t>(row.State);
    record.LocalIP = Ipv4Text(row.LocalAddress);
    record.LocalPort = std::to_string(row.LocalPort);
    record.RemoteIP = Ipv4Text(row.RemoteAddress);
    record.RemotePort = std::to_string(row.RemotePort);
    owners.Fill(row.OwningPid, record);
  }
  return records;
}

FileTable UdpRecords(const TableBlock& block, Owners& owners) {
  const std::vector<UdpRow> rows = DecodeUdpTable(block.Bytes());
  FileTable records(rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    records[i].LocalIP = Ipv4Text(rows[i].LocalAddress);
    records[i].LocalPort = std::to_string(rows[i].LocalPort);
    owners.Fill(rows[i].OwningPid, records[i]);
  }
  return records;
}

}  // namespace

void SystemSnapshot::GetTcpUdpTable() {
  const auto processes = sources_.Processes->TakeSnapshot();
  Owners owners(sources_, processes.get());
  EndpointTableSource& tables = *sources_.Tables;
  TcpTable.clear();
  UdpTable.clear();
  if (const auto tcp = ReadTable([&] { return tables.ReadTcpTable(); })) {
    TcpTable = TcpRecords(*tcp, tables.TcpLayout(), owners);
    TcpTableFailed = false;
  } else {
    TcpTableFailed = true;
  }
  if (const auto udp = ReadTable([&] { return tables.ReadUdpTable(); })) {
    UdpTable = UdpRecords(*udp, owners);
    UdpTableFailed = false;
  } else {
    UdpTableFailed = true;
  }
}

}  // namespace portolan
