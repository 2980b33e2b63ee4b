// A dpkg database on disk made of one input: its status text, the list
// `info/tool.list` and a path to look up, the three divided by kPartBreak.
// The lookup finds the same whether the database is read from its lists or
// from the index it left.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "linux/package_database.h"

namespace {

// A directory for one input, removed after it.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "portolan-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) {
      root_ = pattern;
    }
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  const std::filesystem::path& Root() const { return root_; }

  void Write(const std::string& relative, std::string_view text) const {
    const std::filesystem::path path = root_ / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }

 private:
  std::filesystem::path root_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace portolan;
  const auto parts = fuzz::Parts(fuzz::Text(data, size), 3);
  const Scratch scratch;
  if (scratch.Root().empty()) {
    return 0;
  }
  scratch.Write("dpkg/status", parts[0]);
  scratch.Write("dpkg/info/tool.list", parts[1]);
  std::filesystem::create_directories(scratch.Root() / "links");
  // Read from the lists, then with the index they left, then from the index.
  std::vector<linux::PackageInfo> found;
  for (const std::string& indexFile :
       {std::string(), (scratch.Root() / "index").string(), (scratch.Root() / "index").string()}) {
    linux::PackageDatabase database((scratch.Root() / "dpkg").string(), (scratch.Root() / "links").string(),
                                    indexFile);
    database.Refresh();
    const linux::PackageInfo* package = database.Find(std::string(parts[2]));
    found.push_back(package != nullptr ? *package : linux::PackageInfo{});
  }
  const linux::PackageInfo& first = found.front();
  fuzz::Require(first.Summary.size() + first.Maintainer.size() <= size);
  for (const linux::PackageInfo& other : found) {
    fuzz::Require(other.Summary == first.Summary && other.Maintainer == first.Maintainer);
  }
  return 0;
}
