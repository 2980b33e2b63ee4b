/*
 * Small helpers over raw path bytes: a stat check that counts anything but a directory as a file,
 * percent-encoding of an absolute path into a file: URI, and the parent folder of an absolute
 * path.
 */
#include "linux/file_paths.h"

#include <sys/stat.h>

namespace portolan::linux {
namespace {

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~' || c == '/';
}

}  // namespace

bool IsFile(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

std::string FileUri(std::string_view path) {
  if (path.empty() || path.front() != '/') {
    return {};
  }
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string uri = "file://";
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    if (Unreserved(byte)) {
      uri += c;
    } else {
      uri += '%';
      // The high four bits pick the first hex digit and the low four the second: byte 0x20 becomes
      // %20, byte 0xC3 becomes %C3.
      uri += kHex[byte >> 4];
      uri += kHex[byte & 0xF];
    }
  }
  return uri;
}

std::string ContainingFolder(std::string_view path) {
  if (path.empty() || path.front() != '/') {
    return {};
  }
  const std::size_t slash = path.rfind('/');
  // For "/a" the last slash is at 0, so "/" is kept rather than an empty string; "/a/b" gives
  // "/a".
  return std::string(slash == 0 ? path.substr(0, 1) : path.substr(0, slash));
}

}  // namespace portolan::linux
