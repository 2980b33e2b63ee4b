// Netlink socket-diagnostics answers of any bytes: as one datagram, and cut
// into datagrams whose size the first byte picks, through the whole dump.

#include <linux/inet_diag.h>
#include <linux/netlink.h>

#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "linux/diag_dump.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace portolan;
  const auto bytes = fuzz::Bytes(data, size);
  // Each family parses the whole input as one datagram, and every socket it keeps must carry that
  // family on both its addresses.
  for (const auto family : {AddressFamily::Ipv4, AddressFamily::Ipv6}) {
    std::vector<linux::KernelEndpoint> sockets;
    linux::ParseDumpDatagram(bytes, family, sockets);
    for (const linux::KernelEndpoint& socket : sockets) {
      fuzz::Require(socket.LocalAddress.Family == family && socket.RemoteAddress.Family == family);
    }
  }

  std::vector<std::vector<std::byte>> datagrams;
  if (size > 1) {
    // The first byte sets the datagram size and belongs to no datagram. A first byte of 0x0A gives
    // 8 * 11 = 88-byte datagrams, and the last datagram takes whatever remains.
    const std::size_t cut = 8 * (std::size_t{data[0]} + 1);
    for (std::size_t at = 1; at < size; at += cut) {
      const auto datagram = bytes.subspan(at, std::min(cut, size - at));
      datagrams.emplace_back(datagram.begin(), datagram.end());
    }
  }
  for (const auto protocol : {linux::DiagProtocol::Tcp, linux::DiagProtocol::Udp}) {
    for (const auto family : {AddressFamily::Ipv4, AddressFamily::Ipv6}) {
      // Built anew from the same datagrams for each of the four protocol and family runs.
      linux::RecordedDump dump(datagrams);
      if (const auto dumped = linux::DumpSockets(dump, protocol, family)) {
        // Each socket needs at least a netlink header and an inet_diag_msg of input, so the count
        // can never exceed size divided by their sum.
        fuzz::Require(dumped->size() <= size / (sizeof(nlmsghdr) + sizeof(inet_diag_msg)));
      }
    }
  }
  return 0;
}
