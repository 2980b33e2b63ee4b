// Package index files of any bytes, read in place: an index that opens
// answers every lookup with packages it holds, and one that does not is
// empty.

#include <cstdint>

#include "fuzz/dpkg_index_key.h"
#include "fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace portolan;
  linux::PackageIndex index;
  const bool opened = index.Open(fuzz::Text(data, size), fuzz::FuzzIndexKey());
  fuzz::Require(opened || index.Packages().empty());
  for (const std::size_t hash :
       {std::size_t{0}, std::size_t{1}, linux::ListedPathHash("/usr/bin/tool"), ~std::size_t{0}}) {
    index.ForEachListing(
        hash, [&](const linux::ListedPackage& package) { fuzz::Require(opened && !package.List.empty()); });
  }
  return 0;
}
