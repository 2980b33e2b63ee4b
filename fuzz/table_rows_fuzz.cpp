// Endpoint table blocks of any bytes, in every row layout of both families:
// the rows read back as written, and the snapshot turns them into as many
// records, whose addresses have texts of bounded length.

#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "snapshot/address_text.h"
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
  system.Tables->Tcp6 = bytes;
  system.Tables->Udp6 = bytes;
  SystemSnapshot snapshot(system.Sources);
  snapshot.GetTcpUdpTable();
  Require(snapshot.TcpTable.size() == DecodeTcpTable(block, layout).size() + DecodeTcp6Table(block).size());
  Require(snapshot.UdpTable.size() == DecodeUdpTable(block).size() + DecodeUdp6Table(block).size());
  // The longest text: eight groups of four digits and a zone of ten digits.
  constexpr std::size_t kLongestAddress = 39 + 11;
  for (const FileTable* table : {&snapshot.TcpTable, &snapshot.UdpTable}) {
    for (const File_Rec& record : *table) {
      Require(record.LocalIP.size() <= kLongestAddress && record.RemoteIP.size() <= kLongestAddress);
      Require(record.Ipv6 == (record.LocalIP.find(':') != std::string::npos));
    }
  }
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
  const std::vector<Tcp6Row> tcp6 = DecodeTcp6Table(block);
  fuzz::Require(DecodeTcp6Table(EncodeTcp6Table(tcp6)) == tcp6);
  const std::vector<Udp6Row> udp6 = DecodeUdp6Table(block);
  fuzz::Require(DecodeUdp6Table(EncodeUdp6Table(udp6)) == udp6);
  fuzz::CheckSnapshot(block, size % 2 == 0 ? TcpRowLayout::OwnerPid : TcpRowLayout::Row2);
  return 0;
}
