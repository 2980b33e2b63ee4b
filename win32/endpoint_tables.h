#pragma once
// The endpoint tables of IP Helper. Each Windows program holds one backend,
// chosen when it is built:
//   extended-table build  AllocateAndGet{Tcp,Udp}ExTableFromStack, sorted rows,
//                         TCP rows of 24 bytes (tables_extended.cpp)
//   owner-table build     InternalGetTcpTable2, InternalGetUdpTableWithOwnerPid,
//                         TCP rows of 28 bytes (tables_owner.cpp)
// Both functions of a pair are bound by name when the tables are made; where
// one is missing its table comes from the documented call that gives the
// same rows. The IPv6 tables come from the documented calls in both builds,
// bound by name too, so that no build imports them.

#include <windows.h>

#include <functional>
#include <memory>

#include "snapshot/windows_sources.h"

namespace portolan::win32 {

std::unique_ptr<EndpointTableSource> MakeEndpointTables();
// Whether the backend's tables name the owner of every user's endpoints
// without administrator rights.
bool TablesNameEveryOwner();

// ---- Shared by the two backends --------------------------------------------

// The heap flags both pairs of functions are called with.
inline constexpr DWORD kTableHeapFlags = 2;

// A table block that a function allocated on the process heap; it goes back
// there once.
std::unique_ptr<TableBlock> AdoptHeapTable(void* block);

// Reads a documented table call into a block of the process heap. The
// first call is made with room for the size the table needed last time
// (`needed`, 0 before the first read) and some headroom, or for a few
// thousand rows at least, so that one call is enough while the table stays
// about as large; only where the system
// answers that the block is too small is it asked again with room for the
// size it answered (a few times at most, as the table may grow in between).
// `needed` is updated from every answer. Null where the call fails.
using TableRead = std::function<DWORD(void* block, ULONG* size, BOOL order)>;
inline constexpr int kTableReadTries = 8;
std::unique_ptr<TableBlock> ReadSizedTable(const TableRead& read, BOOL order, std::size_t rowBytes,
                                           ULONG& needed);
// The room a read of a table that needed `needed` bytes asks for.
ULONG TableRoom(ULONG needed, std::size_t rowBytes);

DWORD ReadExtendedTcp(void* block, ULONG* size, BOOL order);
DWORD ReadExtendedUdp(void* block, ULONG* size, BOOL order);
DWORD ReadTcpTable2(void* block, ULONG* size, BOOL order);

// The IPv6 tables with their owners (the owner-PID classes of
// GetExtendedTcpTable and GetExtendedUdpTable, sorted rows where `order`),
// bound by name in `iphlpapi`, which must stay loaded while they are read;
// a table whose function is missing cannot be read.
class Ipv6Tables {
 public:
  Ipv6Tables(HMODULE iphlpapi, BOOL order);
  std::unique_ptr<TableBlock> ReadTcp();
  std::unique_ptr<TableBlock> ReadUdp();

 private:
  using ExtendedFunction = DWORD(WINAPI*)(void* table, DWORD* size, BOOL order, ULONG family, int tableClass,
                                          ULONG reserved);

  ExtendedFunction tcp_;
  ExtendedFunction udp_;
  BOOL order_;
  ULONG tcpNeeded_ = 0;
  ULONG udpNeeded_ = 0;
};

}  // namespace portolan::win32
