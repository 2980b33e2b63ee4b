/*
 * Reads the system's connection tables into process-heap blocks sized from what the previous read
 * needed. ReadSizedTable asks TableRoom for a size, allocates a zeroed block and lets the read
 * fill it. On ERROR_INSUFFICIENT_BUFFER it retries with the reported size, up to kTableReadTries
 * times, and the caller's needed value carries the size from one read to the next. HeapTable owns
 * one such block. Ipv6Tables binds the extended functions at run time and reads the IPv6 TCP and
 * UDP tables through the same loop.
 */
#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "snapshot/table_rows.h"
#include "win32/endpoint_tables.h"
#include "win32/handles.h"

namespace portolan::win32 {
namespace {

// A read asks for room for an eighth more than the table needed last time,
// and some rows more; never for less than a busy desktop's table.
constexpr ULONG kHeadroomDivisor = 8;
constexpr std::uint64_t kHeadroomRows = 256;
constexpr std::uint64_t kLeastRoomRows = 4096;

// The bytes a table's header and rows take, as its row count tells them.
ULONG TableBytes(std::span<const std::byte> block, std::size_t rowBytes) {
  // Fewer than four bytes hold no row count, so the table counts as empty.
  if (block.size() < sizeof(DWORD)) {
    return 0;
  }
  DWORD rows = 0;
  std::memcpy(&rows, block.data(), sizeof rows);
  // Counted in 64 bits so that the product cannot wrap. For example, 10 rows of 24 bytes give 4 +
  // 240 = 244. Clamping to the block keeps a count that is too large inside the allocation.
  const std::uint64_t bytes = sizeof rows + std::uint64_t{rows} * rowBytes;
  return static_cast<ULONG>(std::min<std::uint64_t>(bytes, block.size()));
}

class HeapTable final : public TableBlock {
 public:
  explicit HeapTable(void* block) : block_(block) {}
  ~HeapTable() override { HeapFree(GetProcessHeap(), 0, block_); }

  // The whole allocation, so that no row is read past it.
  std::span<const std::byte> Bytes() const override {
    const SIZE_T size = HeapSize(GetProcessHeap(), 0, block_);
    // HeapSize answers (SIZE_T)-1 on failure, and the empty span then lets no row be read.
    if (size == static_cast<SIZE_T>(-1)) {
      return {};
    }
    return {static_cast<const std::byte*>(block_), size};
  }

 private:
  void* block_;
};

}  // namespace

std::unique_ptr<TableBlock> AdoptHeapTable(void* block) {
  // A null block, as from a failed allocate-and-get call, gives no table at all.
  return block == nullptr ? nullptr : std::make_unique<HeapTable>(block);
}

ULONG TableRoom(ULONG needed, std::size_t rowBytes) {
  // For 24-byte rows, needing 8000 bytes gives 8000 + 1000 + 6144 = 15144, while the floor is 4 +
  // 4096 * 24 = 98308, so 98308 is asked. The first read, with needed 0, asks the floor too.
  const std::uint64_t room = std::max(std::uint64_t{needed} + needed / kHeadroomDivisor + kHeadroomRows * rowBytes,
                                      sizeof(DWORD) + kLeastRoomRows * rowBytes);
  // The size parameter is a ULONG, so the room is clamped to ULONG's maximum.
  return static_cast<ULONG>(std::min<std::uint64_t>(room, std::numeric_limits<ULONG>::max()));
}

std::unique_ptr<TableBlock> ReadSizedTable(const TableRead& read, BOOL order, std::size_t rowBytes,
                                           ULONG& needed) {
  for (int attempt = 0; attempt < kTableReadTries; ++attempt) {
    const ULONG room = TableRoom(needed, rowBytes);
    void* block = HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, room);
    if (block == nullptr) {
      return nullptr;
    }
    // Adopted before the read, so each return path frees the block.
    auto table = AdoptHeapTable(block);
    ULONG size = room;
    const DWORD result = read(block, &size, order);
    if (result == NO_ERROR) {
      // Needed becomes the bytes the rows fill rather than the block's size, so the next room
      // grows from the real table.
      needed = TableBytes(table->Bytes(), rowBytes);
      return table;
    }
    if (result != ERROR_INSUFFICIENT_BUFFER) {
      return nullptr;
    }
    // A short buffer makes the read set size to what it needs. Taking the larger of that and the
    // room means the next try never asks for less, and TableRoom adds headroom to it.
    needed = std::max(size, room);
  }
  // When every try was short, no table is returned, but needed keeps the last size for the next
  // call.
  return nullptr;
}

DWORD ReadExtendedTcp(void* block, ULONG* size, BOOL order) {
  return GetExtendedTcpTable(block, size, order, AF_INET, TCP_TABLE_OWNER_PID_ALL, 0);
}

DWORD ReadExtendedUdp(void* block, ULONG* size, BOOL order) {
  return GetExtendedUdpTable(block, size, order, AF_INET, UDP_TABLE_OWNER_PID, 0);
}

DWORD ReadTcpTable2(void* block, ULONG* size, BOOL order) {
  return GetTcpTable2(static_cast<PMIB_TCPTABLE2>(block), size, order);
}

Ipv6Tables::Ipv6Tables(HMODULE iphlpapi, BOOL order)
    : tcp_(BindExport<ExtendedFunction>(iphlpapi, "GetExtendedTcpTable")),
      udp_(BindExport<ExtendedFunction>(iphlpapi, "GetExtendedUdpTable")),
      order_(order) {}

std::unique_ptr<TableBlock> Ipv6Tables::ReadTcp() {
  // Ties kTcp6RowBytes to the system's row struct, so that TableBytes counts the rows right.
  static_assert(sizeof(MIB_TCP6ROW_OWNER_PID) == kTcp6RowBytes);
  // The export was not found in the library, so there is no IPv6 table.
  if (tcp_ == nullptr) {
    return nullptr;
  }
  // Binds AF_INET6 and the table class into the three-argument shape ReadSizedTable calls.
  const auto read = [this](void* block, ULONG* size, BOOL order) {
    return tcp_(block, size, order, AF_INET6, TCP_TABLE_OWNER_PID_ALL, 0);
  };
  return ReadSizedTable(read, order_, kTcp6RowBytes, tcpNeeded_);
}

std::unique_ptr<TableBlock> Ipv6Tables::ReadUdp() {
  static_assert(sizeof(MIB_UDP6ROW_OWNER_PID) == kUdp6RowBytes);
  if (udp_ == nullptr) {
    return nullptr;
  }
  const auto read = [this](void* block, ULONG* size, BOOL order) {
    return udp_(block, size, order, AF_INET6, UDP_TABLE_OWNER_PID, 0);
  };
  return ReadSizedTable(read, order_, kUdp6RowBytes, udpNeeded_);
}

}  // namespace portolan::win32
