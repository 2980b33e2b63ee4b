/*
 * Lists TCP or UDP sockets through the kernel's socket diagnostics over netlink. DumpSockets sends
 * the request built by DumpRequest through a DiagTransport, then receives datagrams and hands each
 * one to ParseDumpDatagram. ParseDumpDatagram walks the netlink messages, turns each socket
 * message into a KernelEndpoint through AddSocket, and says whether the dump goes on, ended or was
 * refused. KernelDiag is the transport over a real netlink socket; it reuses one receive buffer,
 * so each received span holds only until the next Receive. Every kernel structure is copied out
 * with memcpy instead of being read in place.
 */
#include "linux/diag_dump.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "linux/handles.h"

namespace portolan::linux {
namespace {

constexpr std::size_t kReceiveBuffer = 65536;  // the kernel fills at most 32 KiB a datagram
constexpr time_t kReceiveTimeoutSeconds = 5;

std::size_t Aligned(std::size_t length) {
  // Rounds up to the netlink alignment of 4 bytes: 13 becomes 16 and 16 stays 16.
  return (length + NLMSG_ALIGNTO - 1) & ~std::size_t{NLMSG_ALIGNTO - 1};
}

class KernelDiag final : public DiagTransport {
 public:
  explicit KernelDiag(UniqueFd socket) : socket_(std::move(socket)) {}

  bool Send(std::span<const std::byte> request) override {
    // A zeroed netlink address, with port id 0, addresses the kernel.
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const ssize_t sent = ::sendto(socket_.Get(), request.data(), request.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
    // A partial send counts as failure.
    return sent == static_cast<ssize_t>(request.size());
  }

  std::optional<std::span<const std::byte>> Receive() override {
    ssize_t got = 0;
    do {
      // recv is retried when a signal interrupts it; a timeout or other error gives nullopt, and a
      // zero-length datagram gives an empty span, which DumpSockets takes as the end.
      got = ::recv(socket_.Get(), buffer_.data(), buffer_.size(), 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
      return std::nullopt;
    }
    return std::span<const std::byte>(buffer_.data(), static_cast<std::size_t>(got));
  }

 private:
  UniqueFd socket_;
  std::vector<std::byte> buffer_ = std::vector<std::byte>(kReceiveBuffer);
};

template <typename T>
T Read(std::span<const std::byte> bytes) {
  // Copying avoids unaligned and aliasing reads; every caller checks that at least sizeof(T) bytes
  // remain.
  T value{};
  std::memcpy(&value, bytes.data(), sizeof value);
  return value;
}

std::uint16_t NetworkPort(std::uint16_t field) {
  std::uint8_t bytes[2];
  std::memcpy(bytes, &field, sizeof bytes);
  // The field holds the port in network byte order, so taking its first byte as the high byte
  // gives the value on any host: bytes 0x1F 0x90 give 8080.
  return static_cast<std::uint16_t>(bytes[0] << 8U | bytes[1]);
}

int SystemFamily(AddressFamily family) { return family == AddressFamily::Ipv6 ? AF_INET6 : AF_INET; }

IpAddress NetworkAddress(const std::uint32_t (&field)[4], AddressFamily family, std::uint32_t scopeId) {
  if (family == AddressFamily::Ipv4) {
    Ipv4Address address;
    // An IPv4 address fills only the first bytes of the four-word field; IPv6 uses as many bytes
    // as its address type holds and carries the scope.
    std::memcpy(address.data(), &field[0], address.size());
    return address;
  }
  Ipv6Address address;
  std::memcpy(address.data(), &field[0], address.size());
  return {address, scopeId};
}

// The v6-only flag among the attributes that follow the message; false
// where it is not there.
bool V6OnlyAttribute(std::span<const std::byte> attributes) {
  std::size_t offset = 0;
  while (attributes.size() - offset >= sizeof(rtattr)) {
    const auto attribute = Read<rtattr>(attributes.subspan(offset));
    // An attribute shorter than its header or running past the end stops the walk, answering
    // false.
    if (attribute.rta_len < sizeof(rtattr) || attribute.rta_len > attributes.size() - offset) {
      return false;
    }
    if (attribute.rta_type == INET_DIAG_SKV6ONLY && attribute.rta_len > RTA_LENGTH(0)) {
      // The flag is the first byte after the attribute header.
      return std::to_integer<std::uint8_t>(attributes[offset + RTA_LENGTH(0)]) != 0;
    }
    // Lengths are padded to 4 bytes (5 becomes 8) but clamped to what remains, so the loop always
    // ends.
    offset += std::min<std::size_t>(RTA_ALIGN(attribute.rta_len), attributes.size() - offset);
  }
  return false;
}

void AddSocket(std::span<const std::byte> payload, AddressFamily family, std::vector<KernelEndpoint>& sockets) {
  // A message too short for inet_diag_msg is skipped.
  if (payload.size() < sizeof(inet_diag_msg)) {
    return;
  }
  const auto message = Read<inet_diag_msg>(payload);
  if (message.idiag_family != SystemFamily(family)) {
    return;
  }
  const bool ipv6 = family == AddressFamily::Ipv6;
  // Only IPv6 addresses get the interface index as scope; IPv4 gets 0.
  const std::uint32_t scope = ipv6 ? message.id.idiag_if : 0;
  // Attributes begin at the aligned end of the message; the clamp keeps the subspan in range when
  // the payload ends there.
  const std::size_t attributes = std::min(Aligned(sizeof(inet_diag_msg)), payload.size());
  sockets.push_back({message.idiag_state, NetworkAddress(message.id.idiag_src, family, scope),
                     NetworkPort(message.id.idiag_sport), NetworkAddress(message.id.idiag_dst, family, scope),
                     NetworkPort(message.id.idiag_dport), message.idiag_inode,
                     ipv6 && V6OnlyAttribute(payload.subspan(attributes))});
}

}  // namespace

std::unique_ptr<DiagTransport> ConnectKernelDiag(DiagProtocol /*protocol*/) {
  // SOCK_CLOEXEC keeps the socket out of programs that this process starts.
  UniqueFd socket(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
  if (!socket) {
    return nullptr;
  }
  // A dump that never ends must not hold the snapshot.
  const timeval timeout{kReceiveTimeoutSeconds, 0};
  ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  return std::make_unique<KernelDiag>(std::move(socket));
}

std::vector<std::byte> DumpRequest(DiagProtocol protocol, AddressFamily family) {
  // Header and body form one message whose length covers both.
  struct {
    nlmsghdr header;
    inet_diag_req_v2 body;
  } request{};
  request.header.nlmsg_len = sizeof request;
  request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
  request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
  request.header.nlmsg_seq = 1;
  request.body.sdiag_family = static_cast<std::uint8_t>(SystemFamily(family));
  request.body.sdiag_protocol = protocol == DiagProtocol::Tcp ? IPPROTO_TCP : IPPROTO_UDP;
  // UDP asks for every state bit; TCP only for the states the table numbers.
  request.body.idiag_states = protocol == DiagProtocol::Tcp ? kListedKernelTcpStates : ~0U;
  std::vector<std::byte> bytes(sizeof request);
  std::memcpy(bytes.data(), &request, sizeof request);
  return bytes;
}

DumpProgress ParseDumpDatagram(std::span<const std::byte> datagram, AddressFamily family,
                               std::vector<KernelEndpoint>& sockets) {
  std::size_t offset = 0;
  // Fewer bytes than a header at the end are left unread.
  while (datagram.size() - offset >= sizeof(nlmsghdr)) {
    const auto header = Read<nlmsghdr>(datagram.subspan(offset));
    // A bad length abandons the rest of this datagram, and More lets DumpSockets read the next
    // one.
    if (header.nlmsg_len < sizeof(nlmsghdr) || header.nlmsg_len > datagram.size() - offset) {
      break;
    }
    const auto payload = datagram.subspan(offset + sizeof(nlmsghdr), header.nlmsg_len - sizeof(nlmsghdr));
    switch (header.nlmsg_type) {
      case NLMSG_DONE:
        // "Done" carries the error that ended the dump, 0 when it is whole.
        return payload.size() >= sizeof(int) && Read<int>(payload) < 0 ? DumpProgress::Refused
                                                                       : DumpProgress::Done;
      case NLMSG_ERROR:
        // An acknowledgement carries error 0; anything else refuses the dump.
        if (payload.size() < sizeof(int) || Read<int>(payload) != 0) {
          return DumpProgress::Refused;
        }
        break;
      case SOCK_DIAG_BY_FAMILY:
        AddSocket(payload, family, sockets);
        break;
      default:
        break;
    }
    // Advances by the padded length, clamped: a message of 90 bytes moves the offset by 92.
    offset += std::min(Aligned(header.nlmsg_len), datagram.size() - offset);
  }
  // No "done" or error appeared in this datagram.
  return DumpProgress::More;
}

std::optional<std::vector<KernelEndpoint>> DumpSockets(DiagTransport& transport, DiagProtocol protocol,
                                                       AddressFamily family) {
  if (!transport.Send(DumpRequest(protocol, family))) {
    return std::nullopt;
  }
  std::vector<KernelEndpoint> sockets;
  for (;;) {
    const auto datagram = transport.Receive();
    if (!datagram) {
      return std::nullopt;
    }
    // An empty datagram ends the dump with what has been gathered; only a recorded answer or a
    // zero-length recv gives one.
    if (datagram->empty()) {
      return sockets;
    }
    switch (ParseDumpDatagram(*datagram, family, sockets)) {
      case DumpProgress::Done:
        return sockets;
      case DumpProgress::Refused:
        // Sockets from earlier datagrams are discarded when the kernel refuses.
        return std::nullopt;
      case DumpProgress::More:
        break;
    }
  }
}

}  // namespace portolan::linux
