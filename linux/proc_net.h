#pragma once
// The socket lists of /proc/net/tcp, /proc/net/udp and their IPv6 forms
// tcp6 and udp6, read where the kernel refuses a netlink dump. A line gives
// its slot, the local and remote address and port as hexadecimal
// "AAAAAAAA:PPPP" (the address word as the machine holds it, the port as a
// number; an IPv6 address is four such words, 32 digits), the state in
// hexadecimal and, in its tenth field, the socket's inode; every line holds
// at least twelve fields. The lists say nothing of a socket's interface or
// of its v6-only flag.

#include <string_view>
#include <vector>

#include "linux/kernel_endpoint.h"

namespace portolan::linux {

// The sockets of the text, whose addresses are of `family`. The heading and
// every line that does not parse (addresses of the other family among them)
// or lacks a field are left out.
std::vector<KernelEndpoint> ParseProcNetTable(std::string_view text, AddressFamily family = AddressFamily::Ipv4);

}  // namespace portolan::linux
