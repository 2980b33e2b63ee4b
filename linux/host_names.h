#pragma once
// The host names of addresses as the system's resolver gives them: the
// hosts file, then whatever the name service configuration names.

#include <optional>
#include <string>

#include "desktop/seams.h"

namespace portolan::linux {

class SystemHostLookup final : public HostLookup {
 public:
  // Waits for the system's answer, which may take the resolver's whole
  // timeout.
  std::optional<std::string> NameOf(const std::string& address) override;
};

}  // namespace portolan::linux
