#include "linux/proc_net.h"

#include <algorithm>
#include <cstring>

#include "linux/proc_files.h"

namespace portolan::linux {
namespace {

constexpr std::size_t kInodeField = 9;
// Every line the kernel writes holds at least the slot, the two endpoints,
// the state, the queues, the timer, the retransmits, the user, the timeout,
// the inode, the reference count and the socket's address: a line with
// fewer was cut short, maybe inside its inode.
constexpr std::size_t kFieldsOfALine = 12;
constexpr std::size_t kAddressDigits = 8;
constexpr std::size_t kPortDigits = 4;

// The first `count` space-separated fields of a line; fewer where it has
// fewer.
std::vector<std::string_view> Fields(std::string_view line, std::size_t count) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (fields.size() < count) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string_view::npos) {
      break;
    }
    const std::size_t end = std::min(line.find(' ', at), line.size());
    fields.push_back(line.substr(at, end - at));
    at = end;
  }
  return fields;
}

bool IsHex(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

// "AAAAAAAA:PPPP", with four address words for IPv6. The kernel prints each
// address word as the machine holds it, so its bytes in memory are the
// address in network byte order.
bool ParseEndpoint(std::string_view text, AddressFamily family, IpAddress& address, std::uint16_t& port) {
  const std::size_t words = family == AddressFamily::Ipv6 ? 4 : 1;
  const std::size_t digits = words * kAddressDigits;
  if (text.size() != digits + 1 + kPortDigits || text[digits] != ':') {
    return false;
  }
  const std::string_view addressText = text.substr(0, digits);
  const std::string_view portText = text.substr(digits + 1);
  if (!IsHex(addressText) || !IsHex(portText)) {
    return false;
  }
  address = IpAddress();
  address.Family = family;
  for (std::size_t i = 0; i < words; ++i) {
    const auto word = static_cast<std::uint32_t>(*ParseNumber(addressText.substr(i * kAddressDigits, kAddressDigits), 16));
    std::memcpy(address.Bytes.data() + i * sizeof word, &word, sizeof word);
  }
  port = static_cast<std::uint16_t>(*ParseNumber(portText, 16));
  return true;
}

bool ParseLine(std::string_view line, AddressFamily family, KernelEndpoint& socket) {
  const std::vector<std::string_view> fields = Fields(line, kFieldsOfALine);
  if (fields.size() < kFieldsOfALine || fields[0].empty() || fields[0].back() != ':' ||
      !ParseNumber(fields[0].substr(0, fields[0].size() - 1))) {
    return false;
  }
  const auto state = fields[3].size() == 2 && IsHex(fields[3]) ? ParseNumber(fields[3], 16) : std::nullopt;
  const auto inode = ParseNumber(fields[kInodeField]);
  if (!state || !inode || !ParseEndpoint(fields[1], family, socket.LocalAddress, socket.LocalPort) ||
      !ParseEndpoint(fields[2], family, socket.RemoteAddress, socket.RemotePort)) {
    return false;
  }
  socket.State = static_cast<std::uint8_t>(*state);
  socket.Inode = *inode;
  return true;
}

}  // namespace

std::vector<KernelEndpoint> ParseProcNetTable(std::string_view text, AddressFamily family) {
  std::vector<KernelEndpoint> sockets;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    KernelEndpoint socket;
    if (ParseLine(text.substr(0, end), family, socket)) {
      sockets.push_back(socket);
    }
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return sockets;
}

}  // namespace portolan::linux
