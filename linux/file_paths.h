#pragma once
// Files as the desktop's file manager is told of them: whether a path names
// a file, the file: URI of a path, and the folder that holds a file. Paths
// are the bytes the kernel names a file by, whatever their encoding.

#include <string>
#include <string_view>

namespace portolan::linux {

// Whether the path names something that exists and is not a directory (a
// link counts as what it leads to).
bool IsFile(const std::string& path);

// The file: URI of an absolute path: "file://" and the path with every byte
// but the letters, the digits, "-", ".", "_", "~" and "/" written as %XX;
// empty for a path that is not absolute.
std::string FileUri(std::string_view path);

// The folder that holds the file of an absolute path: the path up to its
// last "/", "/" for a file in the root; empty for a path that is not
// absolute.
std::string ContainingFolder(std::string_view path);

}  // namespace portolan::linux
