/*
 * Reads the IPv4 endpoint tables with their owning process ids. It uses the allocate-and-get
 * exports when iphlpapi has them, and otherwise the sized reads, sorted either way. The IPv6
 * tables go through Ipv6Tables. TablesNameEveryOwner is false with this source, so
 * SeesEveryUsersProcesses falls back to the token's elevation.
 */
#include <winsock2.h>
#include <windows.h>

#include "snapshot/table_rows.h"
#include "win32/endpoint_tables.h"
#include "win32/handles.h"

namespace portolan::win32 {
namespace {

using ExTableFunction = DWORD(WINAPI*)(void** table, BOOL order, HANDLE heap, DWORD flags, DWORD family);

std::unique_ptr<TableBlock> Call(ExTableFunction function) {
  void* table = nullptr;
  // Sorted rows (order passed as -1), IPv4.
  function(&table, -1, GetProcessHeap(), kTableHeapFlags, AF_INET);
  // The call's result is not looked at; a table left null reads as none through AdoptHeapTable.
  return AdoptHeapTable(table);
}

class ExtendedTables final : public EndpointTableSource {
 public:
  TcpRowLayout TcpLayout() const override { return TcpRowLayout::OwnerPid; }

  std::unique_ptr<TableBlock> ReadTcpTable() override {
    // The fallback's row size comes from the OwnerPid layout this source reports.
    return tcp_ != nullptr ? Call(tcp_)
                           : ReadSizedTable(ReadExtendedTcp, TRUE, TcpRowBytes(TcpLayout()), tcpNeeded_);
  }

  std::unique_ptr<TableBlock> ReadTcp6Table() override { return ipv6_.ReadTcp(); }
  std::unique_ptr<TableBlock> ReadUdp6Table() override { return ipv6_.ReadUdp(); }

  std::unique_ptr<TableBlock> ReadUdpTable() override {
    return udp_ != nullptr ? Call(udp_) : ReadSizedTable(ReadExtendedUdp, TRUE, kUdpRowBytes, udpNeeded_);
  }

 private:
  LoadedLibrary iphlpapi_{"iphlpapi.dll"};
  // iphlpapi_ is declared first, so its handle exists before these binds use it. A missing export
  // leaves null, which selects the sized fallback read.
  ExTableFunction tcp_ = BindExport<ExTableFunction>(iphlpapi_.Get(), "AllocateAndGetTcpExTableFromStack");
  ExTableFunction udp_ = BindExport<ExTableFunction>(iphlpapi_.Get(), "AllocateAndGetUdpExTableFromStack");
  // TRUE asks for sorted IPv6 rows, matching the IPv4 reads.
  Ipv6Tables ipv6_{iphlpapi_.Get(), TRUE};
  // The sizes the fallback reads needed last time.
  ULONG tcpNeeded_ = 0;
  ULONG udpNeeded_ = 0;
};

}  // namespace

std::unique_ptr<EndpointTableSource> MakeEndpointTables() { return std::make_unique<ExtendedTables>(); }

bool TablesNameEveryOwner() { return false; }

}  // namespace portolan::win32
