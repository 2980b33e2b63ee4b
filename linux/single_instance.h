#pragma once
// One running program per user: the first to start holds a lock on a file
// in the user's runtime directory for as long as it runs (the kernel lets
// it go when the process ends, however it ends), and listens on a socket
// beside it; a second start finds the lock held and asks the first, through
// that socket, to come to the front.

#include <string>

#include "linux/handles.h"

namespace portolan::linux {

// The lock file and the socket of the user's running program: portolan.lock
// and portolan.socket in $XDG_RUNTIME_DIR, or where it is not set in the
// user's private directory portolan-<uid> in the shared one (/tmp), made
// with mode 0700. Another user could have put anything at a name in /tmp:
// the directory counts only as a directory of the effective user's (not a
// link) that no one else may write to. Where it does not count, there is
// no lock and no socket: the program runs unguarded, one window per start,
// and `Unguarded` says why.
struct InstancePlaces {
  std::string Lock;
  std::string Socket;
  std::string Unguarded;
};
InstancePlaces UserInstancePlaces(const std::string& shared = "/tmp");

class InstanceLock {
 public:
  enum class State {
    Held,           // this process is the first
    HeldElsewhere,  // another process of the user runs
    Unavailable,    // no lock could be made: the program runs unguarded
  };

  // Takes the lock at once, or finds it taken; never waits.
  explicit InstanceLock(const std::string& path);

  State Current() const { return state_; }

 private:
  UniqueFd file_;
  State state_ = State::Unavailable;
};

}  // namespace portolan::linux
