// /proc/net/tcp, udp, tcp6 and udp6 texts of any bytes: at most one socket
// a line, each with addresses of the family asked for.

#include <algorithm>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "linux/proc_net.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace portolan;
  const std::string_view text = fuzz::Text(data, size);
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  for (const auto family : {AddressFamily::Ipv4, AddressFamily::Ipv6}) {
    const auto sockets = linux::ParseProcNetTable(text, family);
    fuzz::Require(sockets.size() <= lines);
    for (const linux::KernelEndpoint& socket : sockets) {
      fuzz::Require(socket.LocalAddress.Family == family && socket.RemoteAddress.Family == family);
    }
  }
  return 0;
}
