/*
 * Assembles the Linux snapshot sources: an endpoint source over the proc root, the dpkg root and
 * the package index file, and a privilege source over the proc root. By default the index file is
 * placed in the user's cache folder.
 */
#include "linux/system_sources.h"

#include <cstdlib>

#include "linux/endpoint_source.h"
#include "linux/places.h"
#include "linux/privilege_source.h"

namespace portolan {

SnapshotSources linux::MakeLinuxSources(const SystemRoots& roots, DiagConnector connect) {
  return {MakeEndpointSource({roots.Proc, roots.Dpkg, "/", roots.PackageIndexFile}, std::move(connect)),
          MakePrivilegeSource(roots.Proc)};
}

std::string linux::UserPackageIndexFile() {
  constexpr const char* kIndex = "/portolan/dpkg-index";
  // The user's cache folder where the desktop names one, as every program
  // of the desktop keeps it.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
    // A relative XDG_CACHE_HOME is ignored, and the home folder is used in its place.
    return std::string(cache) + kIndex;
  }
  const std::string home = AccountHomeDirectory();
  // With no home folder the path is empty, so the package index is kept nowhere.
  return home.empty() ? std::string() : home + "/.cache" + kIndex;
}

SnapshotSources MakeSystemSources() {
  linux::SystemRoots roots;
  roots.PackageIndexFile = linux::UserPackageIndexFile();
  return linux::MakeLinuxSources(roots, linux::ConnectKernelDiag);
}

}  // namespace portolan
