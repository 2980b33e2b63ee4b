// Endpoint table blocks of any bytes, in every row layout: the rows read
// back as written, and the snapshot turns them into as many records.

#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "snapshot/system_snapshot.h"
#include "snapshot/table_rows.h"
#include "tests/snapshot/fake_sources.h"

namespace portolan::fuzz {
namespace {

void CheckTcp(std::span<const std::byte> block, TcpRowLayout layout) {
  const std::vector<TcpRow> rows = DecodeTcpTable(block, layout);
  Require(rows.size() <= block.size() / TcpRowBytes(layout));
  Require(DecodeTcpTable(EncodeTcpTable(rows, layout), layout) == rows);
  for (const TcpRow& row : rows) {
    Require(Ipv4Text(row.LocalAddress).size() <= 15 && Ipv4Text(row.RemoteAddress).size() <= 15);
  }
}

void CheckSnapshot(std::span<const std::byte> block, TcpRowLayout layout) {
  testing::FakeSystem system(layout);
  system.Processes->Entries = {testing::Entry(0, "[System Process]"), testing::Entry(4, "System")};
  system.Processes->Processes[4] = {true, true, "C:\\Windows\\system.exe", true, {}};
  const std::vector<std::byte> bytes(block.begin(), block.end());
  system.Tables->Tcp = bytes;
  system.Tables->Udp = bytes;
  SystemSnapshot snapshot(system.Sources);
  snapshot.GetTcpUdpTable();
  Require(snapshot.TcpTable.size() == DecodeTcpTable(block, layout).size());
  Require(snapshot.UdpTable.size() == DecodeUdpTable(block).size());
  Require(system.Log.Live == 0);
}

}  // namespace
}  // namespace portolan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace portolan;
  const auto block = fuzz::Bytes(data, size);
  for (const TcpRowLayout layout : {TcpRowLayout::OwnerPid, TcpRowLayout::Row2}) {
    fuzz::CheckTcp(block, layout);
  }
  const std::vector<UdpRow> udp = DecodeUdpTable(block);
  fuzz::Require(DecodeUdpTable(EncodeUdpTable(udp)) == udp);
  fuzz::CheckSnapshot(block, size % 2 == 0 ? TcpRowLayout::OwnerPid : TcpRowLayout::Row2);
  return 0;
}
