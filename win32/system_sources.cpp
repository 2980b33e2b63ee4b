/*
 * Puts together the snapshot's Windows sources: the endpoint reader over the tables, process and
 * version sources, and the privilege from this process's own token.
 */
#include "win32/system_sources.h"

#include "snapshot/windows_endpoints.h"
#include "win32/endpoint_tables.h"

namespace portolan {

SnapshotSources MakeSystemSources() {
  return {MakeWindowsEndpoints({win32::MakeEndpointTables(), win32::MakeProcessSource(), win32::MakeVersionSource()}),
          MakeTokenPrivilege(win32::MakeTokenSource())};
}

}  // namespace portolan
