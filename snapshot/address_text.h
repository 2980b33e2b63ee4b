#pragma once
// Addresses as the list shows them: IPv4 in dotted decimal, IPv6 in the
// standard compressed form (RFC 5952) with the zone of a scoped address.

#include <optional>
#include <string>
#include <string_view>

#include "snapshot/sources.h"

namespace portolan {

// "a.b.c.d", each number without leading zeros.
std::string Ipv4Text(const Ipv4Address& address);

// Lower-case groups without leading zeros; the longest run of two or more
// zero groups (the first of equal runs) written "::". An IPv4-mapped
// address ends in its dotted IPv4 text ("::ffff:192.0.2.1").
std::string Ipv6Text(const Ipv6Address& address);

// ::ffff:a.b.c.d, an IPv4 endpoint of an IPv6 socket.
bool IsIpv4Mapped(const Ipv6Address& address);
// The last four bytes of an IPv4-mapped address.
Ipv4Address MappedIpv4(const Ipv6Address& address);
bool IsUnspecified(const IpAddress& address);

// Whether an address is only meaningful on one interface (link-local
// unicast, interface- and link-local multicast), so that its text names it.
bool IsScoped(const Ipv6Address& address);

// The address of an IPv6 text as Ipv6Text writes it, or any other valid
// form of one (upper-case or leading-zero groups, no compression, an IPv4
// tail); none for a text that is no IPv6 address. A zone is no part of it.
std::optional<Ipv6Address> ParseIpv6Text(std::string_view text);
// The same for dotted IPv4 texts of four numbers 0 to 255, one to three
// digits each.
std::optional<Ipv4Address> ParseIpv4Text(std::string_view text);

// The address's text; a scoped IPv6 address with a scope ID is followed by
// "%" and `zone`.
std::string AddressText(const IpAddress& address, std::string_view zone);

}  // namespace portolan
