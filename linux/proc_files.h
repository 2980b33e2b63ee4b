#pragma once
// Reading the small files and links of /proc and of the package database.
// A file or link that cannot be read gives nullopt, never an error. Only
// regular files are read (the files of /proc are regular too): a FIFO,
// device or directory in a file's place is refused at once, never waited
// on.

#include <sys/types.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/handles.h"

namespace portolan::linux {

// The bytes a read asks the kernel for at most; the end of a file is found
// by one more read of that size.
inline constexpr std::size_t kReadChunk = 16384;

// The whole file, or its first `limit` bytes. Sizes are not trusted: /proc
// files claim a size of 0.
std::optional<std::string> ReadFile(const std::string& path, std::size_t limit = std::size_t{64} << 20);
std::optional<std::string> ReadFileAt(int directoryFd, const char* name, std::size_t limit);

// Opens a file for reading without waiting (a FIFO in its place does not
// block the open) and keeps it only if it is a regular file; `told` is the
// size it claims. Not open where it cannot be opened or is no regular file.
UniqueFd OpenRegularFile(int directoryFd, const char* name, std::size_t& told);
// One read of at most `room` bytes, again where a signal cut it short.
ssize_t ReadSome(int fd, char* into, std::size_t room);

// Reads the file into `text` (a std::string or anything with its clear,
// reserve, size and append), whose room is used again from file to file:
// each read goes into a chunk of its own and only the bytes read are
// appended, so a file costs the bytes it holds, whatever `text` held
// before. False where the file cannot be read.
template <typename Text>
bool ReadFileAt(int directoryFd, const char* name, std::size_t limit, Text& text) {
  std::size_t told = 0;
  const UniqueFd file = OpenRegularFile(directoryFd, name, told);
  if (!file) {
    return false;
  }
  text.clear();
  text.reserve(std::min(limit, told));
  std::array<char, kReadChunk> chunk;
  while (text.size() < limit) {
    const ssize_t got = ReadSome(file.Get(), chunk.data(), std::min(chunk.size(), limit - text.size()));
    if (got < 0) {
      return false;
    }
    if (got == 0) {
      break;
    }
    text.append(chunk.data(), static_cast<std::size_t>(got));
  }
  return true;
}

// A symbolic link's target, whole.
std::optional<std::string> ReadLink(const std::string& path);
std::optional<std::string> ReadLinkAt(int directoryFd, const char* name);

// The entries of a directory whose names are decimal numbers: the process
// IDs under a proc root, in ascending order.
std::vector<std::uint32_t> ListProcessIds(const std::string& procRoot);

// A decimal or hexadecimal number that fills the whole text.
std::optional<std::uint64_t> ParseNumber(std::string_view text, int base = 10);

}  // namespace portolan::linux
