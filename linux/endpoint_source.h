#pragma once
// The machine's endpoints on Linux, read directly: the TCP and UDP sockets
// of both families from a netlink dump, or from `<procRoot>/net/tcp`, `udp`,
// `tcp6` and `udp6` where netlink is refused, each with its owner from one
// walk over the processes' open files; and each owner's identity from its
// `exe` link and the package that installed that file.

#include <memory>
#include <string>
#include <string_view>

#include "linux/diag_dump.h"
#include "snapshot/sources.h"

namespace portolan::linux {

struct EndpointRoots {
  std::string Proc = "/proc";
  std::string Dpkg = "/var/lib/dpkg";
  std::string Links = "/";         // whose linked directories give files a second name
  std::string PackageIndexFile;    // where the package database's index is kept; nowhere if empty
};

// Each reading walks the processes' open files once, at its first table,
// and checks the package database for change once, at its first owner with
// an image. A TCP socket in a state the table has no number for is left
// out. An owner's name is the last part of its `exe` link's target, without
// the " (deleted)" the kernel adds for a removed file, or, where the link
// cannot be read, the `comm` file's text, cut to 260 bytes; its image path
// is the link's target, cut to 1024 bytes; its description and company are
// the summary and maintainer of the package that lists the image. ID 0, the
// owner of the sockets no visible process holds, has no identity.
std::unique_ptr<EndpointSource> MakeEndpointSource(EndpointRoots roots, DiagConnector connect);

// The executable name in an `exe` link's target.
std::string_view ExecutableName(std::string_view target);

}  // namespace portolan::linux
