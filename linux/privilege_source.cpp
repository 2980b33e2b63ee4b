/*
 * Reports the debug privilege as held when the effective capability mask in the status file under
 * the given proc root has the ptrace bit set. The root is configurable.
 */
#include "linux/privilege_source.h"

#include <algorithm>

#include "linux/proc_files.h"

namespace portolan::linux {
namespace {

constexpr std::uint64_t kPtraceCapability = std::uint64_t{1} << 19U;  // CAP_SYS_PTRACE
constexpr std::size_t kStatusBytes = 16384;

class CapabilityPrivilege final : public PrivilegeSource {
 public:
  explicit CapabilityPrivilege(std::string procRoot) : root_(std::move(procRoot)) {}

  bool EnableDebugPrivilege() override {
    // An unreadable status file means no privilege.
    const auto status = ReadFile(root_ + "/self/status", kStatusBytes);
    return status && HoldsPtraceCapability(*status);
  }

 private:
  std::string root_;
};

}  // namespace

// The key begins with a newline so it matches only at a line's start. The value, without leading
// blanks, must be all hex: "CapEff:\t0000000000080000" gives 0x80000, which has bit 19 set. Any
// trailing character makes the parse fail, and the result is false.
bool HoldsPtraceCapability(std::string_view status) {
  constexpr std::string_view kKey = "\nCapEff:";
  const std::size_t key = status.find(kKey);
  if (key == std::string_view::npos) {
    return false;
  }
  std::string_view value = status.substr(key + kKey.size());
  value = value.substr(0, value.find('\n'));
  value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
  const auto capabilities = ParseNumber(value, 16);
  return capabilities && (*capabilities & kPtraceCapability) != 0;
}

std::unique_ptr<PrivilegeSource> MakePrivilegeSource(std::string procRoot) {
  return std::make_unique<CapabilityPrivilege>(std::move(procRoot));
}

}  // namespace portolan::linux
