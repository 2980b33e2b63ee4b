#pragma once
// The installed Debian packages, read straight from the dpkg database: its
// `status` file (one stanza per package: Package, Architecture, Status,
// Maintainer, Description) and the file lists `info/<package>.list` or
// `info/<package>:<arch>.list`. It tells which installed package a file
// belongs to, with the package's one-line summary and maintainer name.
//
// The lists are indexed by a hash of each path; a hit is confirmed by
// reading that one list again, so a lookup is exact without keeping the
// lists' text. A file is also found under the name its package gives it
// through a linked directory of the root (Debian lists /bin/sh, which the
// kernel names /usr/bin/sh where /bin links to /usr/bin).
//
// Where it is given an index file, the index is kept there for the next
// start, which reads it instead of every list while the database is
// unchanged.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "linux/package_index_file.h"

namespace portolan::linux {

class PackageDatabase {
 public:
  // `linkRoot` is the directory whose links to directories give a file a
  // second name; `indexFile` is where the index is kept (nowhere if empty).
  explicit PackageDatabase(std::string root, std::string linkRoot = "/", std::string indexFile = {})
      : root_(std::move(root)), linkRoot_(std::move(linkRoot)), indexFile_(std::move(indexFile)) {}
  // The index reads the bytes the database holds in place.
  PackageDatabase(const PackageDatabase&) = delete;
  PackageDatabase& operator=(const PackageDatabase&) = delete;

  // Reads the database at the first call, and again whenever its status
  // file or its list directory changed since (dpkg replaces its status file
  // whenever it installs or removes a package). A missing database holds no
  // package.
  void Refresh();

  // The installed package that lists the file; null where none does. Valid
  // until the next Refresh.
  const PackageInfo* Find(const std::string& path);

 private:
  void Load();
  // The index as the database's files give it.
  std::string ReadIndex(const IndexKey& key) const;
  std::vector<ListedPath> ReadLists(const std::unordered_map<std::string, std::uint32_t>& installed,
                                    std::vector<ListedPackage>& packages) const;
  void LoadLinkedDirectories();
  const PackageInfo* FindListed(std::string_view path) const;

  std::string root_;
  std::string linkRoot_;
  std::string indexFile_;
  bool loaded_ = false;
  FileStamp status_;
  FileStamp lists_;
  std::string indexBytes_;
  PackageIndex index_;  // over indexBytes_
  std::vector<std::pair<std::string, std::string>> linkedDirectories_;  // target, link
};

// The installed packages of a status text as (summary, maintainer) in the
// order of the text, and their names ("name" and "name:arch") to indexes
// into `packages`.
std::unordered_map<std::string, std::uint32_t> ParseStatus(std::string_view status,
                                                           std::vector<PackageInfo>& packages);

}  // namespace portolan::linux
