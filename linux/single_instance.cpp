/*
 * Works out where the single-instance lock file and socket go and takes the lock.
 * UserInstancePlaces uses the runtime directory where there is one. Otherwise it makes, or reuses,
 * a per-user directory under the shared one, and returns a reason in place of paths when that
 * directory fails its ownership and permission checks. InstanceLock then opens the lock file,
 * checks that it is a regular file of this user, and tries a non-blocking exclusive flock. Any
 * failure other than finding the lock taken leaves the state Unavailable.
 */
#include "linux/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "linux/places.h"

namespace portolan::linux {

InstancePlaces UserInstancePlaces(const std::string& shared) {
  const std::string runtime = RuntimeDirectory();
  if (!runtime.empty()) {
    return {runtime + "/portolan.lock", runtime + "/portolan.socket", {}};
  }
  const std::string directory = shared + "/portolan-" + std::to_string(::geteuid());
  struct stat info {};
  // EEXIST counts as made because an earlier run may have created the directory; the lstat checks
  // that follow then decide whether it may be used.
  const bool made = ::mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST;
  if (!made || ::lstat(directory.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() ||
      (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    return {{}, {}, directory + " is not a private directory of this user"};
  }
  return {directory + "/portolan.lock", directory + "/portolan.socket", {}};
}

// O_NOFOLLOW refuses a symbolic link at the lock's name, and O_NONBLOCK keeps the open from
// waiting on a special file. Mode 0600 applies only where the file is created here.
InstanceLock::InstanceLock(const std::string& path)
    : file_(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600)) {
  struct stat info {};
  // In a shared directory the file must be the user's own.
  if (!file_ || ::fstat(file_.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    return;
  }
  int locked = 0;
  // A signal may interrupt flock; EINTR retries the call, while any other failure ends the loop
  // with errno still set by it.
  do {
    locked = ::flock(file_.Get(), LOCK_EX | LOCK_NB);
  } while (locked != 0 && errno == EINTR);
  if (locked == 0) {
    state_ = State::Held;
  } else if (errno == EWOULDBLOCK) {
    // Any error other than EWOULDBLOCK leaves the state at its default, Unavailable.
    state_ = State::HeldElsewhere;
  }
}

}  // namespace portolan::linux
