#pragma once
// The index of a dpkg database in the form the program keeps it, on disk
// between starts and in memory while it runs: the installed packages, and
// every listed path's package with half of the path's hash, in buckets by
// the low bits of the hash, each bucket in the order of the list names. It
// is read in place, so that a start reads one file instead of every
// package's list. A path found in the index is therefore only likely to be
// listed: a lookup reads the list again.
//
// The file also holds the root and the stamps of the database it was read
// from, and a hash of it all. A file that is not the index of the database
// as it stands now (another root, a changed status file or list directory,
// another path hash, bytes that do not make an index or do not match their
// hash) is not used.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace portolan::linux {

struct PackageInfo {
  std::string Summary;     // the first line of the description
  std::string Maintainer;  // the maintainer's name, without the mail address

  bool operator==(const PackageInfo&) const = default;
};

// An installed package and the name of its list file in `info/` (empty where
// it has none).
struct ListedPackage {
  PackageInfo Info;
  std::string List;

  bool operator==(const ListedPackage&) const = default;
};

// One path of a list: its hash (ListedPathHash) and the package.
struct ListedPath {
  std::size_t Hash = 0;
  std::uint32_t Package = 0;
};

std::size_t ListedPathHash(std::string_view path);

// The state of a file as far as change goes.
struct FileStamp {
  bool Exists = false;
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  std::int64_t ModifiedSeconds = 0;
  std::int64_t ModifiedNanoseconds = 0;

  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// Which database, as it stood, an index was read from.
struct IndexKey {
  std::string Root;
  FileStamp Status;
  FileStamp Lists;

  bool operator==(const IndexKey&) const = default;
};

// The index's bytes for the packages and their listed paths, the paths in
// the order of the list names.
std::string EncodeIndex(const IndexKey& key, const std::vector<ListedPackage>& packages,
                        const std::vector<ListedPath>& paths);

// Reads an index in place; the bytes must stay as they are while it is open.
class PackageIndex {
 public:
  // False where the bytes are no index of that key; the index is then empty.
  bool Open(std::string_view bytes, const IndexKey& key);
  void Close();

  const std::vector<ListedPackage>& Packages() const { return packages_; }

  // The packages that may list a path of that hash, in the order of their
  // list names (with repeats where a list names it twice).
  template <typename Visit>
  void ForEachListing(std::size_t hash, Visit visit) const {
    if (buckets_ == 0) {
      return;
    }
    const std::size_t bucket = hash & (buckets_ - 1);
    for (std::uint32_t at = Start(bucket); at < Start(bucket + 1); ++at) {
      if (SameKeptHash(at, hash)) {
        visit(packages_[Package(at)]);
      }
    }
  }

 private:
  std::uint32_t Start(std::size_t bucket) const;
  std::uint32_t KeptHash(std::uint32_t at) const;
  std::uint32_t Package(std::uint32_t at) const;
  bool SameKeptHash(std::uint32_t at, std::size_t hash) const;

  std::vector<ListedPackage> packages_;
  std::size_t buckets_ = 0;
  const char* starts_ = nullptr;  // buckets_ + 1 32-bit starts
  const char* paths_ = nullptr;   // 8 bytes a path: the upper half of its hash, its package
};

// Writes the file whole or not at all: a new file renamed over the old one,
// in a folder made where missing, by the rules of linux/owned_files.h. False
// where it cannot be written, also where another user owns the file or a
// directory on the way.
bool WriteFileWhole(const std::string& path, std::string_view bytes);

}  // namespace portolan::linux
