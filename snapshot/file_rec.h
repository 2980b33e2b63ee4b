#pragma once
// One endpoint of a snapshot, as text.

#include <cstdint>
#include <string>
#include <vector>

#include "text/shared_text.h"

namespace portolan {

// Texts are 8-bit, in the system's ANSI code page. The texts of the owning
// process (PID to Company) are made once per process in a snapshot and
// shared by all its records. UDP records have State 0
// and empty remote fields. An IPv6 socket's IPv4-mapped endpoint is an IPv4
// record with the IPv4 texts.
struct File_Rec {
  std::int32_t State = 0;
  std::string LocalIP;
  std::string LocalPort;
  std::string RemoteIP;
  std::string RemotePort;
  SharedText PID;
  SharedText ProcessName;
  SharedText FilePath;
  SharedText FileDescription;
  SharedText Company;
  SharedText Mark;  // empty after every snapshot; "ok" once the merge matched it
  bool Ipv6 = false;
  // An IPv6 endpoint that takes no IPv4 traffic, unlike a socket bound to
  // the unspecified address that also accepts IPv4 (dual-stack).
  bool Ipv6Only = false;

  bool operator==(const File_Rec&) const = default;
};

using FileTable = std::vector<File_Rec>;

}  // namespace portolan
