/*
 * Locates, reads and replaces whole a file of the user's, walking each path one component at a
 * time from an open root descriptor so that every directory is checked by owner and mode before it
 * is entered. OwnedDirectory::Open follows symbolic links by splicing their targets into the
 * components still to walk; Locate resolves the final name and follows links the user owns.
 * ReplaceOwnedFile writes a randomly named temporary beside the file, syncs it and renames it over
 * the name, while DirectoryLock keeps writers apart with flock on the directory.
 */
#include "linux/owned_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <deque>
#include <random>
#include <thread>
#include <vector>

#include "linux/proc_files.h"

namespace portolan::linux {
namespace {

// More links than this in a row are taken for a loop.
constexpr int kMostLinks = 40;
// A temporary file this old is no other writer's work in progress.
constexpr std::time_t kStaleSeconds = 60;
// Six characters out of 62 give about 5.7e10 names, so an O_EXCL collision seldom costs one of the
// 100 attempts.
constexpr std::size_t kTemporarySuffix = 6;
constexpr int kTemporaryAttempts = 100;
// Up to 2 seconds of waiting at 5 ms a try comes to about 400 lock attempts.
constexpr auto kLockWait = std::chrono::seconds(2);
constexpr auto kLockRetry = std::chrono::milliseconds(5);

bool OwnedByUserOrRoot(const struct stat& info) { return info.st_uid == ::geteuid() || info.st_uid == 0; }

// A directory in which nobody but its owner and root can put or replace an
// entry: others may write to it only where the sticky bit keeps each
// entry its owner's.
bool TrustedDirectory(const struct stat& info) {
  // A root-owned 1777 directory passes through its sticky bit; a 0777 directory without it fails.
  return S_ISDIR(info.st_mode) && OwnedByUserOrRoot(info) &&
         ((info.st_mode & S_IWOTH) == 0 || (info.st_mode & S_ISVTX) != 0);
}

// Splits on '/', keeping empty parts: "/a//b" gives "", "a", "", "b"; a trailing slash adds no
// empty last part.
std::deque<std::string> Components(std::string_view path) {
  std::deque<std::string> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    parts.emplace_back(path.substr(0, slash));
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return parts;
}

// A directory below an open one, opened without following a link and kept
// only where it is trusted. One the user may not read is opened as a path.
UniqueFd OpenTrustedDirectory(int at, const char* name) {
  UniqueFd fd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // A directory without read permission can still serve as the base of *at calls and of fstat
  // through an O_PATH descriptor.
  if (!fd && errno == EACCES) {
    fd = UniqueFd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  }
  struct stat info {};
  if (!fd || ::fstat(fd.Get(), &info) != 0 || !TrustedDirectory(info)) {
    return {};
  }
  return fd;
}

std::string JoinPath(const std::string& directory, std::string_view name) {
  return directory.ends_with('/') ? directory + std::string(name) : directory + "/" + std::string(name);
}

std::optional<OwnedFile> Locate(const std::string& path, bool makeDirectories, int linksLeft) {
  // A path without '/' is refused; linksLeft drops by one per link followed, so a loop ends after
  // 40.
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || linksLeft < 0) {
    return std::nullopt;
  }
  std::string name = path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") {
    return std::nullopt;
  }
  std::optional<OwnedDirectory> directory = OwnedDirectory::Open(slash == 0 ? "/" : path.substr(0, slash),
                                                                 makeDirectories);
  if (!directory) {
    return std::nullopt;
  }
  struct stat info {};
  // ENOENT gives a missing file in an open directory, with Exists false; any other failure
  // refuses.
  if (::fstatat(directory->Fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) {
      return std::nullopt;
    }
    return OwnedFile{std::move(*directory), std::move(name)};
  }
  // A file or link owned by anyone else, root included, is never written through.
  if (info.st_uid != ::geteuid()) {
    return std::nullopt;
  }
  if (S_ISLNK(info.st_mode)) {
    const std::optional<std::string> target = ReadLinkAt(directory->Fd(), name.c_str());
    if (!target || target->empty()) {
      return std::nullopt;
    }
    // A relative target is joined to the directory's path string, so the new Locate walks it again
    // from the root.
    return Locate(target->front() == '/' ? *target : JoinPath(directory->Path(), *target), makeDirectories,
                  linksLeft - 1);
  }
  if (!S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  // Only the permission, setuid, setgid and sticky bits are kept, for reuse as the replacement's
  // mode.
  return OwnedFile{std::move(*directory), std::move(name), true, static_cast<mode_t>(info.st_mode & 07777)};
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    // A write of zero bytes with bytes still left counts as failure instead of looping forever.
    if (written <= 0) {
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool LetterOrDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string TemporaryName(std::string_view name) {
  static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device device;
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::string temporary = "." + std::string(name) + ".";
  for (std::size_t i = 0; i < kTemporarySuffix; ++i) {
    temporary += kLetters[pick(device)];
  }
  return temporary;
}

// What a writer killed in the middle left behind: the user's own files of
// the temporary naming, untouched for a minute.
void RemoveStaleTemporaries(const OwnedDirectory& directory, std::string_view name) {
  // Entries are checked with AT_SYMLINK_NOFOLLOW, so a link of the temporary naming is never
  // removed.
  OpenDirectory entries(directory.Fd(), ".");
  const std::time_t now = std::time(nullptr);
  while (const char* entry = entries.Next()) {
    struct stat info {};
    if (IsTemporaryOf(entry, name) && ::fstatat(directory.Fd(), entry, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(info.st_mode) && info.st_uid == ::geteuid() && now - info.st_mtime > kStaleSeconds) {
      ::unlinkat(directory.Fd(), entry, 0);
    }
  }
}

}  // namespace

std::optional<OwnedDirectory> OwnedDirectory::Open(const std::string& path, bool make) {
  if (path.empty() || path.front() != '/') {
    return std::nullopt;
  }
  // One descriptor per level lets ".." pop back without reopening anything, and the root entry is
  // never popped.
  std::vector<UniqueFd> chain;  // from the root to where the walk stands
  chain.push_back(OpenTrustedDirectory(AT_FDCWD, "/"));
  if (!chain.back()) {
    return std::nullopt;
  }
  std::deque<std::string> rest = Components(path);
  int links = 0;
  while (!rest.empty()) {
    const std::string name = std::move(rest.front());
    rest.pop_front();
    if (name.empty() || name == ".") {
      continue;
    }
    if (name == "..") {
      if (chain.size() > 1) {
        chain.pop_back();
      }
      continue;
    }
    const int at = chain.back().Get();
    struct stat info {};
    if (::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      // A missing component is made with mode 0700 when asked; EEXIST from a concurrent creator
      // counts as made, and the entry is checked again.
      const bool made = errno == ENOENT && make && (::mkdirat(at, name.c_str(), 0700) == 0 || errno == EEXIST);
      if (!made || ::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return std::nullopt;
      }
    }
    if (S_ISLNK(info.st_mode)) {
      const std::optional<std::string> target =
          OwnedByUserOrRoot(info) && ++links <= kMostLinks ? ReadLinkAt(at, name.c_str()) : std::nullopt;
      if (!target || target->empty()) {
        return std::nullopt;
      }
      // An absolute target restarts the walk at the root descriptor; a relative one continues from
      // the current directory.
      if (target->front() == '/') {
        chain.resize(1);
      }
      const std::deque<std::string> parts = Components(*target);
      // For /a/l/c with l pointing to x/y, the remaining components become x, y, c.
      rest.insert(rest.begin(), parts.begin(), parts.end());
      continue;
    }
    UniqueFd next = OpenTrustedDirectory(at, name.c_str());
    if (!next) {
      return std::nullopt;
    }
    chain.push_back(std::move(next));
  }
  // The directory is given the path as it was passed in, not as links resolved it.
  return OwnedDirectory(std::move(chain.back()), path);
}

std::optional<OwnedFile> LocateOwnedFile(const std::string& path, bool makeDirectories) {
  return Locate(path, makeDirectories, kMostLinks);
}

std::optional<std::string> ReadOwnedFile(const OwnedFile& file, std::size_t limit) {
  if (!file.Exists) {
    return std::nullopt;
  }
  const UniqueFd fd(::openat(file.Directory.Fd(), file.Name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat info {};
  // Checked again on the opened descriptor, since the entry may have changed after Locate;
  // O_NONBLOCK stops a FIFO put in its place from blocking the open.
  if (!fd || ::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    return std::nullopt;
  }
  std::string text;
  std::vector<char> chunk(kReadChunk);
  // Text longer than limit yields nullopt: with limit 10 a 10-byte file is returned and an 11-byte
  // one fails.
  while (text.size() <= limit) {
    const ssize_t got = ReadSome(fd.Get(), chunk.data(), chunk.size());
    if (got < 0) {
      return std::nullopt;
    }
    if (got == 0) {
      return text;
    }
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return std::nullopt;
}

std::optional<std::string> ReadOwnedFile(const std::string& path, std::size_t limit) {
  const std::optional<OwnedFile> file = LocateOwnedFile(path, false);
  return file ? ReadOwnedFile(*file, limit) : std::nullopt;
}

DirectoryLock::DirectoryLock(const OwnedDirectory& directory)
    : fd_(::openat(directory.Fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  const auto until = std::chrono::steady_clock::now() + kLockWait;
  // Non-blocking flock is retried until kLockWait runs out; on timeout or any other error the
  // descriptor is closed and fd_ set to -1.
  while (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
      ::close(std::exchange(fd_, -1));
      break;
    }
    std::this_thread::sleep_for(kLockRetry);
  }
}

DirectoryLock::~DirectoryLock() {
  if (fd_ >= 0) {
    ::close(fd_);  // lets the lock go
  }
}

bool ReplaceOwnedFile(const OwnedFile& file, std::string_view bytes, mode_t mode) {
  const int directory = file.Directory.Fd();
  // Stale temporaries are cleared before this call makes its own, so its own is never among them.
  RemoveStaleTemporaries(file.Directory, file.Name);
  std::string temporary;
  UniqueFd fd;
  // A fresh random name each try: EEXIST means a collision and tries again, any other error ends
  // at once.
  for (int attempt = 0; attempt < kTemporaryAttempts && !fd; ++attempt) {
    temporary = TemporaryName(file.Name);
    fd = UniqueFd(::openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0600));
    if (!fd && errno != EEXIST) {
      return false;
    }
  }
  if (!fd) {
    return false;
  }
  // The data is written, the mode set and the file synced before the rename, so the name leads
  // either to the old file or to a complete new one; on any failure the temporary is removed.
  const bool replaced = WriteAll(fd.Get(), bytes) && ::fchmod(fd.Get(), mode) == 0 && ::fsync(fd.Get()) == 0 &&
                        ::renameat(directory, temporary.c_str(), directory, file.Name.c_str()) == 0;
  if (!replaced) {
    ::unlinkat(directory, temporary.c_str(), 0);
  }
  return replaced;
}

bool IsTemporaryOf(std::string_view entry, std::string_view name) {
  // The name matches with or without a leading dot: ".s.ini.Ab12Cd" and "s.ini.Ab12Cd" both belong
  // to "s.ini".
  if (entry.starts_with('.') && entry.substr(1).starts_with(name)) {
    entry.remove_prefix(1);
  }
  if (!entry.starts_with(name) || entry.size() != name.size() + 1 + kTemporarySuffix ||
      entry[name.size()] != '.') {
    return false;
  }
  const std::string_view suffix = entry.substr(name.size() + 1);
  return std::all_of(suffix.begin(), suffix.end(), LetterOrDigit);
}

}  // namespace portolan::linux
