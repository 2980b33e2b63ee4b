/*
 * Low-level readers for /proc and the package database: regular files opened without blocking,
 * symbolic links read until their whole target fits, process IDs listed from numeric directory
 * names, and strict number parsing. Failures come back as an empty result, never as an error.
 */
#include "linux/proc_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

namespace portolan::linux {
namespace {

constexpr std::size_t kFirstLinkBuffer = 256;
constexpr std::size_t kLongestLink = 65536;

}  // namespace

UniqueFd OpenRegularFile(int directoryFd, const char* name, std::size_t& told) {
  // O_NONBLOCK keeps a FIFO in the file's place from blocking the open.
  UniqueFd file(::openat(directoryFd, name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  struct stat info {};
  if (!file || ::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return {};
  }
  // A negative size claim is taken as 0; the size only sizes the reservation.
  told = info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
  return file;
}

ssize_t ReadSome(int fd, char* into, std::size_t room) {
  ssize_t got = 0;
  do {
    // Retried only when a signal interrupted the read; other errors go back to the caller.
    got = ::read(fd, into, room);
  } while (got < 0 && errno == EINTR);
  return got;
}

std::optional<std::string> ReadFileAt(int directoryFd, const char* name, std::size_t limit) {
  std::string text;
  if (!ReadFileAt(directoryFd, name, limit, text)) {
    return std::nullopt;
  }
  return text;
}

std::optional<std::string> ReadFile(const std::string& path, std::size_t limit) {
  return ReadFileAt(AT_FDCWD, path.c_str(), limit);
}

std::optional<std::string> ReadLinkAt(int directoryFd, const char* name) {
  // readlink cuts a target that fills the buffer; read again with more room.
  for (std::size_t size = kFirstLinkBuffer; size <= kLongestLink; size *= 2) {
    std::string target(size, '\0');
    const ssize_t got = ::readlinkat(directoryFd, name, target.data(), target.size());
    if (got < 0) {
      return std::nullopt;
    }
    // A target shorter than the buffer was not cut. Sizes run 256, 512 and so on up to 65536; a
    // longer target gives nullopt.
    if (static_cast<std::size_t>(got) < size) {
      target.resize(static_cast<std::size_t>(got));
      return target;
    }
  }
  return std::nullopt;
}

std::optional<std::string> ReadLink(const std::string& path) { return ReadLinkAt(AT_FDCWD, path.c_str()); }

std::vector<std::uint32_t> ListProcessIds(const std::string& procRoot) {
  std::vector<std::uint32_t> ids;
  OpenDirectory directory(procRoot);
  while (const char* name = directory.Next()) {
    // Names that are not plain decimal numbers, or too big for 32 bits, are skipped.
    const auto id = ParseNumber(name);
    if (id && *id <= UINT32_MAX) {
      ids.push_back(static_cast<std::uint32_t>(*id));
    }
  }
  std::sort(ids.begin(), ids.end());
  // Sorted, with duplicates removed.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

std::optional<std::uint64_t> ParseNumber(std::string_view text, int base) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  // The whole text must be the number: "12x" is refused, and so is "0x1f" in base 16, since
  // from_chars stops at the x.
  if (text.empty() || error != std::errc{} || stop != end) {
    return std::nullopt;
  }
  return value;
}

}  // namespace portolan::linux
