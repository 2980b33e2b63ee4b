#include "linux/socket_owners.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <system_error>
#include <vector>

#include "linux/handles.h"
#include "linux/proc_files.h"

namespace portolan::linux {
namespace {

constexpr std::size_t kStatBytes = 4096;
constexpr std::size_t kStartTimeField = 19;  // counted from the state, the first field after the name
// "socket:[" and 20 digits and "]" fit; a longer target is no socket.
constexpr std::size_t kSocketLinkBytes = 64;

// A holder's rank: earlier start first, then lower ID. A process whose start
// cannot be read ranks after those whose start is known.
struct HolderRank {
  std::uint64_t Start = std::numeric_limits<std::uint64_t>::max();
  std::uint32_t Pid = 0;
  bool operator<(const HolderRank& other) const {
    return Start != other.Start ? Start < other.Start : Pid < other.Pid;
  }
};

// A process whose files cannot be read for lack of descriptors (or memory)
// would show its sockets without an owner, as if they had none: the walk
// says so instead. One that has ended or is another user's is passed over.
void ThrowWhereOutOfDescriptors() {
  const int error = errno;
  if (error == EMFILE || error == ENFILE || error == ENOMEM) {
    throw std::system_error(error, std::generic_category(), "Unable to read the processes' open files");
  }
}

class Walker {
 public:
  explicit Walker(int rootFd) : rootFd_(rootFd) {}

  void Process(std::uint32_t pid, std::unordered_map<std::uint64_t, std::uint32_t>& owners) {
    const std::string fdPath = std::to_string(pid) + "/fd";
    OpenDirectory fds(rootFd_, fdPath.c_str());
    if (!fds) {
      ThrowWhereOutOfDescriptors();
    }
    char target[kSocketLinkBytes];
    while (const char* name = fds.Next()) {
      const ssize_t got = ::readlinkat(fds.Fd(), name, target, sizeof target);
      if (got <= 0 || static_cast<std::size_t>(got) == sizeof target) {
        continue;
      }
      const auto inode = SocketInode(std::string_view(target, static_cast<std::size_t>(got)));
      if (!inode) {
        continue;
      }
      const auto [found, added] = owners.try_emplace(*inode, pid);
      if (!added && found->second != pid && Rank(pid) < Rank(found->second)) {
        found->second = pid;
      }
    }
  }

 private:
  // Read once per process, only for processes that share a socket.
  HolderRank Rank(std::uint32_t pid) {
    const auto [found, added] = ranks_.try_emplace(pid, HolderRank{.Pid = pid});
    if (added) {
      const std::string statPath = std::to_string(pid) + "/stat";
      if (const auto stat = ReadFileAt(rootFd_, statPath.c_str(), kStatBytes)) {
        found->second.Start = StartTime(*stat).value_or(found->second.Start);
      }
    }
    return found->second;
  }

  int rootFd_;
  std::unordered_map<std::uint32_t, HolderRank> ranks_;
};

}  // namespace

SocketOwners SocketOwners::Walk(const std::string& procRoot) {
  SocketOwners result;
  OpenDirectory root(procRoot);
  if (!root) {
    ThrowWhereOutOfDescriptors();
    return result;
  }
  // The processes as the open directory lists them: a second opening could
  // fail for lack of descriptors.
  std::vector<std::uint32_t> pids;
  while (const char* name = root.Next()) {
    if (const auto pid = ParseNumber(name); pid && *pid <= std::numeric_limits<std::uint32_t>::max()) {
      pids.push_back(static_cast<std::uint32_t>(*pid));
    }
  }
  std::sort(pids.begin(), pids.end());
  Walker walker(root.Fd());
  for (const std::uint32_t pid : pids) {
    walker.Process(pid, result.owners_);
  }
  return result;
}

std::uint32_t SocketOwners::Owner(std::uint64_t inode) const {
  const auto found = owners_.find(inode);
  return found == owners_.end() ? 0 : found->second;
}

std::optional<std::uint64_t> SocketInode(std::string_view target) {
  constexpr std::string_view kPrefix = "socket:[";
  if (!target.starts_with(kPrefix) || !target.ends_with(']')) {
    return std::nullopt;
  }
  return ParseNumber(target.substr(kPrefix.size(), target.size() - kPrefix.size() - 1));
}

std::optional<std::uint64_t> StartTime(std::string_view stat) {
  const std::size_t nameEnd = stat.rfind(')');
  if (nameEnd == std::string_view::npos) {
    return std::nullopt;
  }
  std::string_view rest = stat.substr(nameEnd + 1);
  for (std::size_t field = 0;; ++field) {
    const std::size_t start = rest.find_first_not_of(" \n");
    if (start == std::string_view::npos) {
      return std::nullopt;
    }
    rest.remove_prefix(start);
    const std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
    if (field == kStartTimeField) {
      return ParseNumber(rest.substr(0, end));
    }
    rest.remove_prefix(end);
  }
}

}  // namespace portolan::linux
