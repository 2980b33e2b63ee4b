#pragma once
// The database an index of the dpkg_index target's inputs was read from.

#include "linux/package_index_file.h"

namespace portolan::fuzz {

inline linux::IndexKey FuzzIndexKey() {
  return {
      "/var/lib/dpkg", {true, 2049, 1234, 884000, 1700000000, 5}, {true, 2049, 1235, 4096, 1700000001, 6}};
}

}  // namespace portolan::fuzz
