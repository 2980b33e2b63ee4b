/*
 * Reads the endpoint tables like the extended source, but through internal iphlpapi exports that
 * give the TCP table in its Row2 layout and the UDP table with owner pids, in the system's order.
 * TablesNameEveryOwner is true with this source, so SeesEveryUsersProcesses answers true without
 * asking the token.
 */
#include <windows.h>

#include "snapshot/table_rows.h"
#include "win32/endpoint_tables.h"
#include "win32/handles.h"

namespace portolan::win32 {
namespace {

using OwnerTableFunction = DWORD(WINAPI*)(void** table, HANDLE heap, DWORD flags);

std::unique_ptr<TableBlock> Call(OwnerTableFunction function) {
  void* table = nullptr;
  // These exports take no order or family argument, only the heap the table is allocated from.
  function(&table, GetProcessHeap(), kTableHeapFlags);
  return AdoptHeapTable(table);
}

// Rows in the order the system gives them.
class OwnerTables final : public EndpointTableSource {
 public:
  TcpRowLayout TcpLayout() const override { return TcpRowLayout::Row2; }

  std::unique_ptr<TableBlock> ReadTcpTable() override {
    return tcp_ != nullptr ? Call(tcp_)
                           : ReadSizedTable(ReadTcpTable2, FALSE, TcpRowBytes(TcpLayout()), tcpNeeded_);
  }

  std::unique_ptr<TableBlock> ReadTcp6Table() override { return ipv6_.ReadTcp(); }
  std::unique_ptr<TableBlock> ReadUdp6Table() override { return ipv6_.ReadUdp(); }

  std::unique_ptr<TableBlock> ReadUdpTable() override {
    // The UDP fallback is the extended IPv4 read, also unsorted.
    return udp_ != nullptr ? Call(udp_) : ReadSizedTable(ReadExtendedUdp, FALSE, kUdpRowBytes, udpNeeded_);
  }

 private:
  LoadedLibrary iphlpapi_{"iphlpapi.dll"};
  // Null when the export is absent, which selects the sized fallback.
  OwnerTableFunction tcp_ = BindExport<OwnerTableFunction>(iphlpapi_.Get(), "InternalGetTcpTable2");
  OwnerTableFunction udp_ = BindExport<OwnerTableFunction>(iphlpapi_.Get(), "InternalGetUdpTableWithOwnerPid");
  Ipv6Tables ipv6_{iphlpapi_.Get(), FALSE};
  // The sizes the fallback reads needed last time.
  ULONG tcpNeeded_ = 0;
  ULONG udpNeeded_ = 0;
};

}  // namespace

std::unique_ptr<EndpointTableSource> MakeEndpointTables() { return std::make_unique<OwnerTables>(); }

bool TablesNameEveryOwner() { return true; }

}  // namespace portolan::win32
