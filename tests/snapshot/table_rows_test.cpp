// Decoding of the system's table blocks, on byte fixtures written out by
// hand.

#include "snapshot/table_rows.h"

#include <gtest/gtest.h>

#include "tests/param_name.h"

#include <initializer_list>

namespace portolan {
namespace {

// Each int is cast to a single byte, so the fixtures below use values from 0 to 255 only.
std::vector<std::byte> Bytes(std::initializer_list<int> values) {
  std::vector<std::byte> bytes;
  for (int v : values) {
    bytes.push_back(static_cast<std::byte>(v));
  }
  return bytes;
}

void Append(std::vector<std::byte>& to, const std::vector<std::byte>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// state 5, 192.168.1.20:49152 -> 93.184.216.34:443, PID 0x80000001
const std::vector<std::byte> kTcpRow = Bytes({
    0x05, 0x00, 0x00, 0x00,  // state
    192, 168, 1, 20,         // local address
    0xC0, 0x00, 0xAB, 0xCD,  // local port 49152; upper bytes are noise
    93, 184, 216, 34,        // remote address
    0x01, 0xBB, 0x00, 0x00,  // remote port 443
    0x01, 0x00, 0x00, 0x80,  // PID
});
// The port bytes are read high byte first, so C0 00 gives 49152 and 01 BB gives 443; the PID bytes
// 01 00 00 80 are read low byte first, giving 0x80000001.
const TcpRow kTcpRowDecoded{5, {192, 168, 1, 20}, 49152, {93, 184, 216, 34}, 443, 0x80000001U};

struct LayoutCase {
  const char* name;
  TcpRowLayout layout;
  // Empty for the 24-byte owner-PID rows and four filler bytes for the 28-byte Row2 rows; the
  // filler must not change the decoded row.
  std::vector<std::byte> rowTail;  // bytes after the six words
};

class TcpLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TcpLayoutTest, DecodesEveryRowOfAFullBlock) {
  // The row count, stored low byte first.
  std::vector<std::byte> block = Bytes({2, 0, 0, 0});
  for (int i = 0; i < 2; ++i) {
    Append(block, kTcpRow);
    Append(block, GetParam().rowTail);
  }
  const std::vector<TcpRow> rows = DecodeTcpTable(block, GetParam().layout);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0], kTcpRowDecoded);
  EXPECT_EQ(rows[1], kTcpRowDecoded);
}

TEST_P(TcpLayoutTest, StopsAtTheLastWholeRowOfATruncatedBlock) {
  std::vector<std::byte> block = Bytes({3, 0, 0, 0});
  Append(block, kTcpRow);
  Append(block, GetParam().rowTail);
  Append(block, kTcpRow);
  Append(block, GetParam().rowTail);
  // Zero-padding to one byte short of a row leaves the third row incomplete, so decoding stops at
  // two even though the count says three.
  block.resize(block.size() + TcpRowBytes(GetParam().layout) - 1);  // the third row lacks one byte
  EXPECT_EQ(DecodeTcpTable(block, GetParam().layout).size(), 2U);
}

TEST_P(TcpLayoutTest, EncodingReadsBackTheSameRows) {
  const std::vector<TcpRow> rows{kTcpRowDecoded, TcpRow{2, {0, 0, 0, 0}, 80, {0, 0, 0, 0}, 0, 4}};
  const std::vector<std::byte> block = EncodeTcpTable(rows, GetParam().layout);
  // The block is the header plus two rows of the layout's size, for example 4 + 2 × 24 = 52 for
  // OwnerPid.
  EXPECT_EQ(block.size(), kTableHeaderBytes + 2 * TcpRowBytes(GetParam().layout));
  EXPECT_EQ(DecodeTcpTable(block, GetParam().layout), rows);
}

INSTANTIATE_TEST_SUITE_P(Layouts, TcpLayoutTest,
                         ::testing::Values(LayoutCase{"OwnerPid24", TcpRowLayout::OwnerPid, {}},
                                           LayoutCase{"Row2_28", TcpRowLayout::Row2, Bytes({9, 9, 9, 9})}),
                         testing::ParamName());

// Each 12-byte row holds an address, a port word and a PID; 00 35 gives port 53, the FF FF after
// it is ignored, and 10 00 00 00 gives PID 16.
TEST(UdpTableTest, DecodesRowsOfTwelveBytes) {
  std::vector<std::byte> block = Bytes({2, 0, 0, 0});
  Append(block, Bytes({127, 0, 0, 1, 0x00, 0x35, 0xFF, 0xFF, 0x10, 0x00, 0x00, 0x00}));
  Append(block, Bytes({0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}));
  const std::vector<UdpRow> rows = DecodeUdpTable(block);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0], (UdpRow{{127, 0, 0, 1}, 53, 16}));
  // All-FF port bytes give 65535 and an all-FF PID gives 0xFFFFFFFF, and encoding these rows then
  // decoding them returns the same rows.
  EXPECT_EQ(rows[1], (UdpRow{{0, 0, 0, 0}, 65535, 0xFFFFFFFFU}));
  EXPECT_EQ(DecodeUdpTable(EncodeUdpTable(rows)), rows);
}

struct BlockCase {
  const char* name;
  std::vector<std::byte> block;
  std::size_t tcpRows;
  std::size_t udpRows;
};

class ShortBlockTest : public ::testing::TestWithParam<BlockCase> {};

TEST_P(ShortBlockTest, GivesOnlyTheRowsThatAreThere) {
  EXPECT_EQ(DecodeTcpTable(GetParam().block, TcpRowLayout::OwnerPid).size(), GetParam().tcpRows);
  EXPECT_EQ(DecodeUdpTable(GetParam().block).size(), GetParam().udpRows);
}

// A count followed by `bytes` filler bytes, so the count and the bytes actually present can be set
// independently.
std::vector<std::byte> CountThenBytes(int count, std::size_t bytes) {
  std::vector<std::byte> block = Bytes({count, 0, 0, 0});
  block.resize(kTableHeaderBytes + bytes, std::byte{0x41});
  return block;
}

// The smaller of the count and the number of whole rows present sets the row count: 24 bytes under
// a huge count hold one TCP row or two UDP rows, while a count of 1 over 48 bytes gives one row of
// each.
INSTANTIATE_TEST_SUITE_P(
    Blocks, ShortBlockTest,
    ::testing::Values(BlockCase{"NoBytes", {}, 0, 0}, BlockCase{"ShorterThanTheCount", Bytes({1, 0, 0}), 0, 0},
                      BlockCase{"NoRows", Bytes({0, 0, 0, 0}), 0, 0},
                      BlockCase{"NoRowsButBytesAfter", CountThenBytes(0, 48), 0, 0},
                      BlockCase{"CountWithoutRows", Bytes({5, 0, 0, 0}), 0, 0},
                      BlockCase{"HugeCountOneRowEach", Bytes({0xFF, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                                              12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}),
                                1, 2},
                      BlockCase{"CountBelowTheRowsHeld", CountThenBytes(1, 48), 1, 1}),
    testing::ParamName());

// Ports 0x00 0x50 (80) whatever the two bytes after them hold.
TEST(PortWordTest, OnlyTheFirstTwoBytesCountInNetworkOrder) {
  for (const auto& upper : {Bytes({0x00, 0x00}), Bytes({0xFF, 0xFF}), Bytes({0x12, 0x34})}) {
    std::vector<std::byte> block = Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x50});
    Append(block, upper);
    Append(block, Bytes({1, 0, 0, 0}));
    const std::vector<UdpRow> rows = DecodeUdpTable(block);
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].LocalPort, 80);
  }
}

// The IPv6 owner-PID rows: a TCP row of 56 bytes, a UDP row of 28.
TEST(Ipv6RowsTest, DecodeTheDocumentedLayouts) {
  const Ipv6Address local{0xfe, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  const Ipv6Address remote{0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5};
  std::vector<std::byte> tcp = Bytes({1, 0, 0, 0});
  for (const std::uint8_t b : local) {
    tcp.push_back(std::byte{b});
  }
  // Scope 7 is read low byte first, the port 01 BB is read high byte first as 443, and the EE EE
  // bytes after it are ignored.
  Append(tcp, Bytes({7, 0, 0, 0, 0x01, 0xBB, 0xEE, 0xEE}));  // scope 7, port 443
  for (const std::uint8_t b : remote) {
    tcp.push_back(std::byte{b});
  }
  // Remote scope 0, port C0 00 (49152), state 5, then the PID read low byte first as 0x80000001.
  Append(tcp, Bytes({0, 0, 0, 0, 0xC0, 0x00, 0, 0, 5, 0, 0, 0, 0x01, 0, 0, 0x80}));  // port 49152, state 5, PID
  ASSERT_EQ(tcp.size(), 4 + kTcp6RowBytes);
  const std::vector<Tcp6Row> tcpRows = DecodeTcp6Table(tcp);
  ASSERT_EQ(tcpRows.size(), 1U);
  EXPECT_EQ(tcpRows[0], (Tcp6Row{local, 7, 443, remote, 0, 49152, 5, 0x80000001U}));
  EXPECT_EQ(EncodeTcp6Table(tcpRows).size(), tcp.size());
  // One byte short of a full row, the block yields no rows.
  EXPECT_EQ(DecodeTcp6Table(std::span(tcp).first(tcp.size() - 1)).size(), 0U) << "a cut row is left out";

  std::vector<std::byte> udp = Bytes({1, 0, 0, 0});
  for (const std::uint8_t b : local) {
    udp.push_back(std::byte{b});
  }
  // Scope 2, port 00 35 (53) with filler AA AA ignored, then PID 9.
  Append(udp, Bytes({2, 0, 0, 0, 0x00, 0x35, 0xAA, 0xAA, 9, 0, 0, 0}));  // scope 2, port 53, PID 9
  ASSERT_EQ(udp.size(), 4 + kUdp6RowBytes);
  EXPECT_EQ(DecodeUdp6Table(udp), (std::vector<Udp6Row>{{local, 2, 53, 9}}));
}

}  // namespace
}  // namespace portolan
