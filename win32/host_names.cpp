/*
 * Turns a numeric address string into its host name through the ws2_32 functions bound when the
 * object is made. A non-null `cleanup_` marks a successful start. NameOf answers none unless that
 * holds and all three lookup functions were found.
 */
#include "win32/host_names.h"

#include <memory>

namespace portolan::win32 {

SystemHostLookup::SystemHostLookup() {
  const auto startup = BindExport<StartupFunction>(ws2_.Get(), "WSAStartup");
  const auto cleanup = BindExport<CleanupFunction>(ws2_.Get(), "WSACleanup");
  getAddrInfo_ = BindExport<GetAddrInfoFunction>(ws2_.Get(), "getaddrinfo");
  freeAddrInfo_ = BindExport<FreeAddrInfoFunction>(ws2_.Get(), "freeaddrinfo");
  getNameInfo_ = BindExport<GetNameInfoFunction>(ws2_.Get(), "getnameinfo");
  WSADATA data{};
  // `cleanup_` is kept only after WSAStartup succeeds, so the destructor's WSACleanup always
  // matches a successful start.
  if (startup != nullptr && cleanup != nullptr && startup(MAKEWORD(2, 2), &data) == 0) {
    cleanup_ = cleanup;
  }
}

SystemHostLookup::~SystemHostLookup() {
  if (cleanup_ != nullptr) {
    cleanup_();
  }
}

std::optional<std::string> SystemHostLookup::NameOf(const std::string& address) {
  if (cleanup_ == nullptr || getAddrInfo_ == nullptr || freeAddrInfo_ == nullptr || getNameInfo_ == nullptr) {
    return std::nullopt;
  }
  ADDRINFOA hints{};
  hints.ai_family = AF_UNSPEC;
  // The string is parsed as an address and never looked up, so a host name given here fails.
  hints.ai_flags = AI_NUMERICHOST;
  ADDRINFOA* found = nullptr;
  if (getAddrInfo_(address.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
    return std::nullopt;
  }
  const auto release = [this](ADDRINFOA* list) { freeAddrInfo_(list); };
  // The list is freed on every return below. Only its first entry is used.
  const std::unique_ptr<ADDRINFOA, decltype(release)> list(found, release);
  char host[NI_MAXHOST] = {};
  if (getNameInfo_(list->ai_addr, static_cast<socklen_t>(list->ai_addrlen), host, sizeof host, nullptr, 0,
                   NI_NAMEREQD) != 0) {
    return std::nullopt;
  }
  return std::string(host);
}

}  // namespace portolan::win32
