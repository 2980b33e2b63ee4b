#pragma once
// Sockets the test process opens on the loopback address, and what the
// snapshot should say about their owner: this process.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "linux/handles.h"
#include "linux/endpoint_source.h"
#include "linux/proc_files.h"
#include "snapshot/file_rec.h"

namespace portolan::linux::testing {

inline std::uint16_t PortOf(int socket) {
  sockaddr_storage address{};
  socklen_t size = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
  const in_port_t port = address.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6&>(address).sin6_port
                                                       : reinterpret_cast<const sockaddr_in&>(address).sin_port;
  return ntohs(port);
}

// The loopback address of a family, on `port`.
inline sockaddr_storage Loopback(int family, std::uint16_t port) {
  sockaddr_storage address{};
  if (family == AF_INET6) {
    auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
    in6.sin6_family = AF_INET6;
    in6.sin6_addr = in6addr_loopback;
    in6.sin6_port = htons(port);
  } else {
    auto& in4 = reinterpret_cast<sockaddr_in&>(address);
    in4.sin_family = AF_INET;
    in4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    in4.sin_port = htons(port);
  }
  return address;
}

inline socklen_t AddressSize(int family) { return family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in); }

// A socket bound to the loopback address of the family on a port the system
// picks; invalid where it cannot be made.
inline UniqueFd BoundSocket(int type, int family = AF_INET) {
  UniqueFd socket(::socket(family, type | SOCK_CLOEXEC, 0));
  const sockaddr_storage address = Loopback(family, 0);
  if (!socket || ::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&address), AddressSize(family)) != 0) {
    return UniqueFd();
  }
  return socket;
}

// A TCP listener, a connection to it (both ends) and a UDP socket on the
// loopback address of a family.
struct LocalSockets {
  explicit LocalSockets(int family = AF_INET)
      : Listener(BoundSocket(SOCK_STREAM, family)),
        Client(::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0)),
        Udp(BoundSocket(SOCK_DGRAM, family)) {
    if (family == AF_INET) {
      EXPECT_TRUE(Listener && Udp) << "no IPv4 loopback";
    }
    if (!Listener || !Udp || !Client) {
      return;
    }
    EXPECT_EQ(::listen(Listener.Get(), 4), 0);
    const sockaddr_storage address = Loopback(family, PortOf(Listener.Get()));
    EXPECT_EQ(::connect(Client.Get(), reinterpret_cast<const sockaddr*>(&address), AddressSize(family)), 0);
    Accepted = UniqueFd(::accept4(Listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
    EXPECT_TRUE(Accepted);
  }

  // Whether every socket could be made.
  bool Open() const { return Listener && Udp && Accepted; }
  std::string ListenPort() const { return std::to_string(PortOf(Listener.Get())); }
  std::string ClientPort() const { return std::to_string(PortOf(Client.Get())); }
  std::string UdpPort() const { return std::to_string(PortOf(Udp.Get())); }

  UniqueFd Listener;
  UniqueFd Client;
  UniqueFd Accepted;
  UniqueFd Udp;
};

// The owner fields of a record of this process's sockets.
struct OwnIdentity {
  std::string Pid = std::to_string(::getpid());
  std::string Path = ReadLink("/proc/self/exe").value_or("");
  std::string Name = std::string(ExecutableName(Path));
};

}  // namespace portolan::linux::testing
