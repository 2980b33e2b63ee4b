/*
 * Builds the bytes of a socket diagnostics dump answer, one netlink message at a time: a socket's,
 * the done message and an error. Message puts a multipart header before any body and pads to
 * netlink alignment, SocketMessage fills an inet_diag_msg from a KernelEndpoint, and Joined lays
 * finished messages end to end in one buffer.
 */
#pragma once
// Netlink messages of a socket diagnostics answer, built for recorded dumps.

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <vector>

#include "linux/kernel_endpoint.h"

namespace portolan::linux::testing {

using Bytes = std::vector<std::byte>;

// nlmsg_len counts the header and bodyBytes without padding, while the buffer is rounded up by
// NLMSG_ALIGN and zero-filled. A 16-byte header and a 5-byte body give length 21 in 24 bytes. Only
// min(bodyBytes, sizeof(Body)) body bytes are copied.
template <typename Body>
Bytes Message(std::uint16_t type, const Body& body, std::size_t bodyBytes = sizeof(Body)) {
  nlmsghdr header{};
  header.nlmsg_len = static_cast<std::uint32_t>(sizeof header + bodyBytes);
  header.nlmsg_type = type;
  header.nlmsg_flags = NLM_F_MULTI;
  Bytes bytes(NLMSG_ALIGN(sizeof header + bodyBytes));
  std::memcpy(bytes.data(), &header, sizeof header);
  std::memcpy(bytes.data() + sizeof header, &body, std::min(bodyBytes, sizeof(Body)));
  return bytes;
}

// The message of one socket, of its own family unless another is named. An
// IPv6 socket's message carries its interface and its v6-only attribute,
// as the kernel sends them.
inline Bytes SocketMessage(const KernelEndpoint& socket, int family = 0) {
  const bool ipv6 = socket.LocalAddress.Family == AddressFamily::Ipv6;
  inet_diag_msg body{};
  body.idiag_family = static_cast<std::uint8_t>(family != 0 ? family : ipv6 ? AF_INET6 : AF_INET);
  body.idiag_state = socket.State;
  // Ports go in network order, high byte first: 443 becomes 0x01, 0xBB.
  const std::uint8_t localPort[2] = {static_cast<std::uint8_t>(socket.LocalPort >> 8U),
                                     static_cast<std::uint8_t>(socket.LocalPort)};
  const std::uint8_t remotePort[2] = {static_cast<std::uint8_t>(socket.RemotePort >> 8U),
                                      static_cast<std::uint8_t>(socket.RemotePort)};
  std::memcpy(&body.id.idiag_sport, localPort, 2);
  std::memcpy(&body.id.idiag_dport, remotePort, 2);
  // IPv4 fills only the first 4 of the 16 address bytes; the rest stay zero.
  const std::size_t addressBytes = ipv6 ? 16 : 4;
  std::memcpy(&body.id.idiag_src[0], socket.LocalAddress.Bytes.data(), addressBytes);
  std::memcpy(&body.id.idiag_dst[0], socket.RemoteAddress.Bytes.data(), addressBytes);
  body.id.idiag_if = socket.LocalAddress.ScopeId;
  body.idiag_inode = static_cast<std::uint32_t>(socket.Inode);
  if (!ipv6) {
    return Message(SOCK_DIAG_BY_FAMILY, body);
  }
  struct {
    inet_diag_msg message;
    rtattr attribute;
    std::uint8_t v6Only;
  } withFlag{};
  withFlag.message = body;
  withFlag.attribute.rta_len = RTA_LENGTH(1);
  withFlag.attribute.rta_type = INET_DIAG_SKV6ONLY;
  withFlag.v6Only = socket.V6Only ? 1 : 0;
  // The length ends at the one-byte attribute, 5 bytes past the message, leaving out the struct's
  // padding after v6Only.
  return Message(SOCK_DIAG_BY_FAMILY, withFlag, sizeof(inet_diag_msg) + RTA_LENGTH(1));
}

inline Bytes DoneMessage(int error = 0) { return Message(NLMSG_DONE, error); }

inline Bytes ErrorMessage(int error) {
  nlmsgerr body{};
  body.error = error;
  return Message(NLMSG_ERROR, body);
}

// Each part is already padded, so the parts are joined without gaps.
inline Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes joined;
  for (const Bytes& part : parts) {
    joined.insert(joined.end(), part.begin(), part.end());
  }
  return joined;
}

}  // namespace portolan::linux::testing
