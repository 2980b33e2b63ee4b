#pragma once
// The record of one row of the connection list, and the marker texts that
// the refresh leaves on rows and on snapshot entries.

#include <string>
#include <string_view>

#include "text/shared_text.h"

namespace portolan {

// Texts are 8-bit, in the system's ANSI code page. The texts of the owning
// process (PID to Company) are shared with the snapshot entry the row was
// made from and with the other rows of that process: copying a row copies
// pointers, and a row keeps them as long as it lives. The protocol, state and
// mark are each one of a few texts, shared by the rows that hold it (see
// RowTexts). A UDP row has State, RemoteIP and RemotePort empty.
struct TMyRec {
  SharedText Protocol;  // "TCP" or "UDP", "TCPv6" or "UDPv6" for IPv6 endpoints
  SharedText State;
  std::string LocalIP;
  std::string LocalPort;
  std::string RemoteIP;
  std::string RemotePort;
  SharedText PID;
  SharedText ProcessName;
  SharedText FilePath;
  SharedText FileDescription;
  SharedText Company;
  SharedText Mark;  // empty, kMarkAdded or kMarkChanged

  bool operator==(const TMyRec&) const = default;
};

inline constexpr std::string_view kProtocolTcp = "TCP";
inline constexpr std::string_view kProtocolUdp = "UDP";
inline constexpr std::string_view kProtocolTcp6 = "TCPv6";
inline constexpr std::string_view kProtocolUdp6 = "UDPv6";

inline bool IsTcpProtocol(std::string_view protocol) {
  return protocol == kProtocolTcp || protocol == kProtocolTcp6;
}
inline bool IsIpv6Protocol(std::string_view protocol) {
  return protocol == kProtocolTcp6 || protocol == kProtocolUdp6;
}

inline constexpr std::string_view kMarkMatched = "ok";  // on an entry a kept row stands for
inline constexpr std::string_view kMarkAdded = "add";   // on a row a refresh created
inline constexpr std::string_view kMarkChanged = "md";  // on a TCP row whose state changed

}  // namespace portolan
