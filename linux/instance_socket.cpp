/*
 * The listener binds a non-blocking Unix stream socket at a path and records the bound file's
 * device and inode, so that its destructor unlinks only the socket it made. Accept takes one
 * queued connection per call, retrying interruptions and sorting other errors into outcomes the
 * caller can pause or give up on. ReadRequest reads a client until it would block, handing each
 * chunk to InstanceRequest, which gathers bytes until the activate line appears or too many have
 * come without it.
 */
#include "linux/instance_socket.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace portolan::linux {
namespace {

constexpr std::string_view kActivate = "activate\n";
constexpr int kBacklog = 16;

}  // namespace

InstanceListener::InstanceListener(const std::string& path) : path_(path) {
  sockaddr_un address{};
  // The path must leave room for the terminating NUL, which the zeroed address supplies.
  if (path.empty() || path.size() >= sizeof address.sun_path) {
    return;
  }
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd) {
    return;
  }
  ::unlink(path.c_str());  // left by an instance that ended
  // With umask 0077 during bind the socket file gets no permission bits for group or others; the
  // old mask comes back right after.
  const mode_t mask = ::umask(0077);
  const bool bound = ::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::umask(mask);
  struct stat info {};
  if (!bound || ::listen(fd.Get(), kBacklog) != 0 || ::lstat(path.c_str(), &info) != 0) {
    return;
  }
  device_ = info.st_dev;
  inode_ = info.st_ino;
  fd_ = std::move(fd);
}

InstanceListener::~InstanceListener() {
  struct stat info {};
  if (fd_ && ::lstat(path_.c_str(), &info) == 0 && info.st_dev == device_ && info.st_ino == inode_) {
    ::unlink(path_.c_str());
  }
}

InstanceListener::Outcome InstanceListener::Accept(UniqueFd& client) {
  for (;;) {
    client = UniqueFd(::accept4(fd_.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (client) {
      return Outcome::Client;
    }
    switch (errno) {
      case EINTR:
      case ECONNABORTED:
        continue;
      case EAGAIN:
        return Outcome::None;
      case EMFILE:
      case ENFILE:
      case ENOBUFS:
      case ENOMEM:
        return Outcome::NoDescriptors;
      default:
        return Outcome::Failed;
    }
  }
}

InstanceRequest::State InstanceRequest::Take(std::string_view bytes) {
  if (bytes.empty()) {
    return State::Drop;
  }
  received_ += bytes;
  if (received_.find(kActivate) != std::string::npos) {
    return State::Activate;
  }
  // More than a request holds, and still none in it.
  return received_.size() >= 4 * kActivate.size() ? State::Drop : State::Waiting;
}

InstanceRequest::State ReadRequest(int client, InstanceRequest& request) {
  std::array<char, 64> bytes{};
  for (;;) {
    const ssize_t got = ::recv(client, bytes.data(), bytes.size(), 0);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      // EAGAIN means all that was sent so far has been taken, so the client keeps waiting.
      return errno == EAGAIN ? InstanceRequest::State::Waiting : InstanceRequest::State::Drop;
    }
    const InstanceRequest::State state = request.Take(std::string_view(bytes.data(), static_cast<std::size_t>(got)));
    if (state != InstanceRequest::State::Waiting || got == 0) {
      return state;
    }
  }
}

}  // namespace portolan::linux
