// Version information blocks of any bytes, read by the version rules
// through the version seam as the tests' block of named values. No value is
// read past the block, which the rules allocate at the size the seam tells.

#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_input.h"
#include "snapshot/process_identity.h"
#include "tests/snapshot/fake_sources.h"

namespace portolan::fuzz {
namespace {

// Serves the input as every file's block and leaves its reading to a
// source's own QueryValue.
class InputBlock final : public VersionSource {
 public:
  InputBlock(std::span<const std::byte> block, VersionSource& reader) : block_(block), reader_(reader) {}

  std::uint32_t InfoSize(const std::string& /*path*/) override {
    return static_cast<std::uint32_t>(block_.size());
  }
  bool ReadInfo(const std::string& /*path*/, std::span<std::byte> block) override {
    if (block.size() != block_.size()) {
      return false;
    }
    if (!block_.empty()) {
      std::memcpy(block.data(), block_.data(), block_.size());
    }
    return true;
  }
  bool QueryValue(std::span<const std::byte> block, const std::string& subBlock,
                  VersionValue& value) override {
    return reader_.QueryValue(block, subBlock, value);
  }

 private:
  std::span<const std::byte> block_;
  VersionSource& reader_;
};

void Check(std::span<const std::byte> bytes, VersionSource& reader) {
  InputBlock versions(bytes, reader);
  const VersionStrings strings = GetFileVersionStrings(versions, "C:\\any.exe");
  Require(strings.FileDescription.size() + strings.Company.size() <= bytes.size());
}

}  // namespace
}  // namespace portolan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace portolan;
  const auto bytes = fuzz::Bytes(data, size);
  testing::Ledger ledger;
  testing::FakeVersions named(ledger);
  fuzz::Check(bytes, named);
  return 0;
}
