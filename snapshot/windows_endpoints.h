#pragma once
// The snapshot's sources over the Windows shapes: each reading takes one
// process list, decodes the tables' row blocks (each block released before
// its rows go out) and looks an owner up by the process identity rules.

#include <memory>

#include "snapshot/sources.h"
#include "snapshot/windows_sources.h"

namespace portolan {

struct WindowsShapes {
  std::unique_ptr<EndpointTableSource> Tables;
  std::unique_ptr<ProcessSource> Processes;
  std::unique_ptr<VersionSource> Versions;
};

std::unique_ptr<EndpointSource> MakeWindowsEndpoints(WindowsShapes shapes);

// The debug privilege through the own access token.
std::unique_ptr<PrivilegeSource> MakeTokenPrivilege(std::unique_ptr<TokenSource> tokens);

}  // namespace portolan
