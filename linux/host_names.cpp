/*
 * Reverse lookup of one numeric address: getaddrinfo with AI_NUMERICHOST only parses the text,
 * then getnameinfo with NI_NAMEREQD fails rather than handing back the address as its own name.
 */
#include "linux/host_names.h"

#include <netdb.h>
#include <sys/socket.h>

#include <memory>

namespace portolan::linux {
namespace {

struct AddressListFree {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

}  // namespace

std::optional<std::string> SystemHostLookup::NameOf(const std::string& address) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_flags = AI_NUMERICHOST;
  addrinfo* found = nullptr;
  if (getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  // From here the address list is freed on every return.
  const std::unique_ptr<addrinfo, AddressListFree> list(found);
  char host[NI_MAXHOST] = {};
  if (getnameinfo(list->ai_addr, list->ai_addrlen, host, sizeof host, nullptr, 0, NI_NAMEREQD) != 0) {
    return std::nullopt;
  }
  return std::string(host);
}

}  // namespace portolan::linux
