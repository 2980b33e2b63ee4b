#pragma once
// The host names of addresses as Windows sockets give them: the hosts file,
// then the name services. ws2_32.dll is loaded by name when the object is
// made, so the program links against nothing more; where it cannot be
// loaded or started, every address has no name.

#include <optional>
#include <string>

#include "desktop/seams.h"
#include "win32/handles.h"

#include <winsock2.h>
#include <ws2tcpip.h>

namespace portolan::win32 {

class SystemHostLookup final : public HostLookup {
 public:
  SystemHostLookup();
  ~SystemHostLookup() override;
  std::optional<std::string> NameOf(const std::string& address) override;

 private:
  using StartupFunction = int(WSAAPI*)(WORD, LPWSADATA);
  using CleanupFunction = int(WSAAPI*)();
  using GetAddrInfoFunction = int(WSAAPI*)(PCSTR, PCSTR, const ADDRINFOA*, PADDRINFOA*);
  using FreeAddrInfoFunction = void(WSAAPI*)(PADDRINFOA);
  using GetNameInfoFunction = int(WSAAPI*)(const SOCKADDR*, socklen_t, PCHAR, DWORD, PCHAR, DWORD, INT);

  LoadedLibrary ws2_{"ws2_32.dll"};
  CleanupFunction cleanup_ = nullptr;  // set once started
  GetAddrInfoFunction getAddrInfo_ = nullptr;
  FreeAddrInfoFunction freeAddrInfo_ = nullptr;
  GetNameInfoFunction getNameInfo_ = nullptr;
};

}  // namespace portolan::win32
