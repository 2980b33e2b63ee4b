// dpkg status texts of any bytes: every name found points at a package, and
// no text kept holds a zero byte or a line end.

#include <cstdint>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "linux/package_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace portolan;
  std::vector<linux::PackageInfo> packages;
  const auto names = linux::ParseStatus(fuzz::Text(data, size), packages);
  for (const auto& [name, index] : names) {
    fuzz::Require(index < packages.size());
  }
  for (const linux::PackageInfo& package : packages) {
    for (const std::string* text : {&package.Summary, &package.Maintainer}) {
      fuzz::Require(text->find('\0') == std::string::npos && text->find('\n') == std::string::npos);
    }
  }
  return 0;
}
