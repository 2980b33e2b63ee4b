#pragma once
// The files the program keeps for the user (the settings file, the package
// index cache), read and written only where no other user can have put or
// changed anything: every directory on the way belongs to the effective
// user or is a system directory of root's (one that others may write to
// only with the sticky bit), and the file belongs to the effective user. A
// symbolic link on the way counts only where root or the effective user
// made it. A program run by root with a user's environment so never writes
// through a link the user planted, nor uses a file the user crafted.
//
// A file is written whole or not at all: a new file beside it, made and
// renamed within the checked directory (never following a link at the last
// component), while the directory is locked against the program's other
// writers. Temporary files of this naming that a killed writer left behind
// go with the next write.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "linux/handles.h"

namespace portolan::linux {

// A directory opened after every step to it was checked.
class OwnedDirectory {
 public:
  // Opens it; with `make`, makes the missing directories (readable by the
  // user alone). None where a step is missing or belongs to another user.
  static std::optional<OwnedDirectory> Open(const std::string& path, bool make);

  int Fd() const { return fd_.Get(); }
  const std::string& Path() const { return path_; }

 private:
  OwnedDirectory(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}
  UniqueFd fd_;
  std::string path_;
};

// A file of the user's own and the checked directory it lies in: the path
// itself, or the target of the user's own link in its place.
struct OwnedFile {
  OwnedDirectory Directory;
  std::string Name;
  bool Exists = false;
  mode_t Mode = 0600;  // of the file where it exists
};

// Where a path's file stands. None where the directories or the file belong
// to another user, or something other than a file (or the user's own link
// to one) stands in its place.
std::optional<OwnedFile> LocateOwnedFile(const std::string& path, bool makeDirectories);

// The file's bytes; none where it is missing, is not the user's own as
// above, is no regular file or holds more than `limit` bytes.
std::optional<std::string> ReadOwnedFile(const OwnedFile& file, std::size_t limit);
std::optional<std::string> ReadOwnedFile(const std::string& path, std::size_t limit);

// The program's other writers wait for the lock's release; the lock is on
// the directory, as its files are replaced whole.
class DirectoryLock {
 public:
  // Waits a short while at most; Held() false where it is not had by then.
  explicit DirectoryLock(const OwnedDirectory& directory);
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Puts a new file with `bytes` and `mode` in the file's place, within its
// directory, and removes the temporary files of this file's name that are
// older than a minute. False where it cannot be written; the old file then
// stays as it was.
bool ReplaceOwnedFile(const OwnedFile& file, std::string_view bytes, mode_t mode);

// Whether a directory entry is a temporary file the writer makes for `name`:
// "." + name + "." or name + "." followed by six letters or digits.
bool IsTemporaryOf(std::string_view entry, std::string_view name);

}  // namespace portolan::linux
