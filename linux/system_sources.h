#pragma once
// The Linux sources of the snapshot over a proc root and a dpkg database
// root.

#include <string>

#include "linux/diag_dump.h"
#include "snapshot/sources.h"

namespace portolan::linux {

struct SystemRoots {
  std::string Proc = "/proc";
  std::string Dpkg = "/var/lib/dpkg";
  std::string PackageIndexFile;  // where the package database's index is kept; nowhere if empty
};

SnapshotSources MakeLinuxSources(const SystemRoots& roots, DiagConnector connect);

// Where the program keeps the package database's index for the user it runs
// as: `portolan/dpkg-index` in $XDG_CACHE_HOME where that is an absolute
// path, else in `.cache` of the home folder the password database names.
// Empty where it names none.
std::string UserPackageIndexFile();

}  // namespace portolan::linux
