/*
 * Converts the system's endpoint tables between byte blocks and row structs. Each block is a
 * little-endian count header followed by fixed-size rows. DecodeRows sizes the result with
 * WholeRows and hands each row's slice to a per-table lambda, which reads fields at fixed offsets
 * through WordReader. The Encode functions append the same fields in the same order through
 * WordWriter. A port sits in network byte order in the first two bytes of a four-byte word, and an
 * address is written as its raw bytes.
 */
#include "snapshot/table_rows.h"

#include <algorithm>

namespace portolan {
namespace {

// Row2 rows carry one more word after the owner PID: decoding never reads it, and encoding writes
// it as zero.
constexpr std::size_t kTcpOwnerPidRowBytes = 24;
constexpr std::size_t kTcpRow2RowBytes = 28;

// Reads the little-endian words of one row or header; the caller has checked
// that the bytes are there.
class WordReader {
 public:
  explicit WordReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

  std::uint8_t Byte(std::size_t offset) const { return std::to_integer<std::uint8_t>(bytes_[offset]); }

  std::uint32_t Word(std::size_t offset) const {
    // Little-endian: bytes 01 00 00 00 give 1, and bytes 00 01 00 00 give 256.
    return static_cast<std::uint32_t>(Byte(offset)) | static_cast<std::uint32_t>(Byte(offset + 1)) << 8U |
           static_cast<std::uint32_t>(Byte(offset + 2)) << 16U |
           static_cast<std::uint32_t>(Byte(offset + 3)) << 24U;
  }

  Ipv4Address Address(std::size_t offset) const {
    return {Byte(offset), Byte(offset + 1), Byte(offset + 2), Byte(offset + 3)};
  }

  Ipv6Address Address6(std::size_t offset) const {
    Ipv6Address address;
    for (std::size_t i = 0; i < address.size(); ++i) {
      address[i] = Byte(offset + i);
    }
    return address;
  }

  // Network byte order in the word's first two bytes.
  std::uint16_t Port(std::size_t offset) const {
    // Bytes 1F 90 give port 8080; the word's last two bytes are ignored.
    return static_cast<std::uint16_t>(Byte(offset) << 8U | Byte(offset + 1));
  }

 private:
  std::span<const std::byte> bytes_;
};

class WordWriter {
 public:
  explicit WordWriter(std::vector<std::byte>& bytes) : bytes_(bytes) {}

  void Word(std::uint32_t value) {
    for (unsigned shift = 0; shift < 32; shift += 8) {
      bytes_.push_back(static_cast<std::byte>(value >> shift));
    }
  }

  template <std::size_t N>
  void Address(const std::array<std::uint8_t, N>& address) {
    for (std::uint8_t part : address) {
      bytes_.push_back(std::byte{part});
    }
  }

  void Port(std::uint16_t port) {
    bytes_.push_back(static_cast<std::byte>(port >> 8U));
    bytes_.push_back(static_cast<std::byte>(port));
    // Pads the port to a whole word, so the next field lands on the offset the decoder reads it
    // from.
    bytes_.push_back(std::byte{0});
    bytes_.push_back(std::byte{0});
  }

 private:
  std::vector<std::byte>& bytes_;
};

// The rows that are whole inside the block, at most as many as it claims.
std::size_t WholeRows(std::span<const std::byte> block, std::size_t rowBytes) {
  // A block too short for its header decodes to no rows, not to an error.
  if (block.size() < kTableHeaderBytes) {
    return 0;
  }
  const std::size_t claimed = WordReader(block).Word(0);
  // A count that claims more rows than fit is cut to the whole rows present: a claim of 10 with
  // room for 3 rows and part of a fourth gives 3.
  return std::min(claimed, (block.size() - kTableHeaderBytes) / rowBytes);
}

template <typename Row, typename Decode>
std::vector<Row> DecodeRows(std::span<const std::byte> block, std::size_t rowBytes, Decode decode) {
  // Rows are default-made first, then each is overwritten from its slice, which starts at the
  // header size plus i row sizes.
  std::vector<Row> rows(WholeRows(block, rowBytes));
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i] = decode(WordReader(block.subspan(kTableHeaderBytes + i * rowBytes, rowBytes)));
  }
  return rows;
}

void WriteCount(WordWriter& out, std::size_t count) { out.Word(static_cast<std::uint32_t>(count)); }

}  // namespace

std::size_t TcpRowBytes(TcpRowLayout layout) {
  return layout == TcpRowLayout::Row2 ? kTcpRow2RowBytes : kTcpOwnerPidRowBytes;
}

std::vector<TcpRow> DecodeTcpTable(std::span<const std::byte> block, TcpRowLayout layout) {
  return DecodeRows<TcpRow>(block, TcpRowBytes(layout), [](const WordReader& row) {
    // State at offset 0, local address 4, local port 8, remote address 12, remote port 16, owner
    // PID 20.
    return TcpRow{row.Word(0), row.Address(4), row.Port(8), row.Address(12), row.Port(16), row.Word(20)};
  });
}

std::vector<UdpRow> DecodeUdpTable(std::span<const std::byte> block) {
  // Local address at offset 0, port 4, owner PID 8.
  return DecodeRows<UdpRow>(block, kUdpRowBytes, [](const WordReader& row) {
    return UdpRow{row.Address(0), row.Port(4), row.Word(8)};
  });
}

std::vector<Tcp6Row> DecodeTcp6Table(std::span<const std::byte> block) {
  return DecodeRows<Tcp6Row>(block, kTcp6RowBytes, [](const WordReader& row) {
    // Unlike IPv4 TCP, the state follows the addresses: local address 0, scope 16, port 20, remote
    // address 24, scope 40, port 44, state 48, PID 52.
    return Tcp6Row{row.Address6(0),  row.Word(16),  row.Port(20), row.Address6(24),
                   row.Word(40),     row.Port(44),  row.Word(48), row.Word(52)};
  });
}

std::vector<Udp6Row> DecodeUdp6Table(std::span<const std::byte> block) {
  return DecodeRows<Udp6Row>(block, kUdp6RowBytes, [](const WordReader& row) {
    return Udp6Row{row.Address6(0), row.Word(16), row.Port(20), row.Word(24)};
  });
}

std::vector<std::byte> EncodeTcpTable(std::span<const TcpRow> rows, TcpRowLayout layout) {
  std::vector<std::byte> bytes;
  // Reserves exactly what the loop appends: the header, then one row size for each row.
  bytes.reserve(kTableHeaderBytes + rows.size() * TcpRowBytes(layout));
  WordWriter out(bytes);
  WriteCount(out, rows.size());
  for (const TcpRow& row : rows) {
    out.Word(row.State);
    out.Address(row.LocalAddress);
    out.Port(row.LocalPort);
    out.Address(row.RemoteAddress);
    out.Port(row.RemotePort);
    out.Word(row.OwningPid);
    // Only Row2 gets the extra word, which keeps each row at TcpRowBytes(layout) bytes.
    if (layout == TcpRowLayout::Row2) {
      out.Word(0);
    }
  }
  return bytes;
}

std::vector<std::byte> EncodeUdpTable(std::span<const UdpRow> rows) {
  std::vector<std::byte> bytes;
  bytes.reserve(kTableHeaderBytes + rows.size() * kUdpRowBytes);
  WordWriter out(bytes);
  WriteCount(out, rows.size());
  for (const UdpRow& row : rows) {
    out.Address(row.LocalAddress);
    out.Port(row.LocalPort);
    out.Word(row.OwningPid);
  }
  return bytes;
}

std::vector<std::byte> EncodeTcp6Table(std::span<const Tcp6Row> rows) {
  std::vector<std::byte> bytes;
  bytes.reserve(kTableHeaderBytes + rows.size() * kTcp6RowBytes);
  WordWriter out(bytes);
  WriteCount(out, rows.size());
  for (const Tcp6Row& row : rows) {
    // The field order mirrors the offsets DecodeTcp6Table reads, so a block encoded here decodes
    // back to the same rows.
    out.Address(row.LocalAddress);
    out.Word(row.LocalScopeId);
    out.Port(row.LocalPort);
    out.Address(row.RemoteAddress);
    out.Word(row.RemoteScopeId);
    out.Port(row.RemotePort);
    out.Word(row.State);
    out.Word(row.OwningPid);
  }
  return bytes;
}

std::vector<std::byte> EncodeUdp6Table(std::span<const Udp6Row> rows) {
  std::vector<std::byte> bytes;
  bytes.reserve(kTableHeaderBytes + rows.size() * kUdp6RowBytes);
  WordWriter out(bytes);
  WriteCount(out, rows.size());
  for (const Udp6Row& row : rows) {
    out.Address(row.LocalAddress);
    out.Word(row.LocalScopeId);
    out.Port(row.LocalPort);
    out.Word(row.OwningPid);
  }
  return bytes;
}

}  // namespace portolan
