/*
 * Lays out the package index as bytes and reads it back in place. Writer appends 8-byte native
 * words and length-prefixed texts padded to 8 bytes, and Reader reads them back, failing rather
 * than passing the end. EncodeIndex writes a header (magic, order mark, hash probe, root and
 * stamps), the packages, a table of 32-bit bucket starts, and 8-byte path records. It closes with
 * a hash of everything before it. PackageIndex::Open checks each part in that order and keeps
 * pointers into the caller's bytes, which the Start, KeptHash and Package accessors read.
 * WriteFileWhole stores the bytes under the directory lock.
 */
#include "linux/package_index_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>

#include "linux/handles.h"
#include "linux/owned_files.h"

namespace portolan::linux {
namespace {

// Words are in the machine's own byte order, as the index never leaves it;
// the order mark tells a file of another machine.
constexpr std::string_view kMagic = "Portolan dpkg index 2\n";
// On a machine of the other byte order, this word reads back reversed and so fails to match.
constexpr std::uint64_t kOrderMark = 0x0102030405060708U;
// A path whose hash tells whether the index was written with the same hash.
constexpr std::string_view kHashProbe = "/usr/bin/portolan";
constexpr std::string_view kListSuffix = ".list";
constexpr std::size_t kWordBytes = 8;
constexpr std::size_t kStartBytes = 4;
// A path is kept as the upper half of its hash (the lower bits pick its
// bucket) and its package; a hit is read again in the list anyway.
constexpr std::size_t kPathBytes = 8;
// KeptHash keeps bits 32 to 63 of the hash.
constexpr unsigned kKeptHashShift = 32;
// Four paths a bucket, on the average.
constexpr std::size_t kPathsPerBucket = 4;

std::uint32_t KeptHash(std::size_t hash) {
  return static_cast<std::uint32_t>(std::uint64_t{hash} >> kKeptHashShift);
}

// Rounds up to a multiple of 8: 13 gives 16, 16 gives 16, 0 gives 0.
std::size_t Padded(std::size_t bytes) { return (bytes + kWordBytes - 1) / kWordBytes * kWordBytes; }

template <typename Word>
Word Load(const char* at) {
  // memcpy permits reads at any alignment within the bytes.
  Word word{};
  std::memcpy(&word, at, sizeof word);
  return word;
}

class Writer {
 public:
  void Word(std::uint64_t value) { Put(value); }
  void Text(std::string_view text) {
    // "ab" takes a size word of 2, the two bytes and six zeros: 16 bytes in all.
    Word(text.size());
    bytes_ += text;
    Pad();
  }
  void Stamp(const FileStamp& stamp) {
    for (const std::uint64_t word :
         {std::uint64_t{stamp.Exists}, stamp.Device, stamp.Inode, static_cast<std::uint64_t>(stamp.Size),
          static_cast<std::uint64_t>(stamp.ModifiedSeconds),
          static_cast<std::uint64_t>(stamp.ModifiedNanoseconds)}) {
      Word(word);
    }
  }
  template <typename Value>
  void Put(Value value) {
    // Raw native bytes; the 32-bit bucket starts are written this way, unpadded.
    bytes_.append(reinterpret_cast<const char*>(&value), sizeof value);
  }
  void Pad() { bytes_.resize(Padded(bytes_.size()), '\0'); }
  std::string& Bytes() { return bytes_; }

 private:
  std::string bytes_;
};

// Reads what Writer wrote; every read fails once one would run past the end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  bool Word(std::uint64_t& value) {
    if (Left() < kWordBytes) {
      return false;
    }
    value = Load<std::uint64_t>(bytes_.data() + at_);
    at_ += kWordBytes;
    return true;
  }
  bool Text(std::string& text) {
    std::uint64_t size = 0;
    // Checking `size > Left()` first keeps Padded from overflowing on a size near 2^64.
    if (!Word(size) || size > Left() || Padded(size) > Left()) {
      return false;
    }
    text.assign(bytes_.substr(at_, size));
    at_ += Padded(size);
    return true;
  }
  bool Stamp(FileStamp& stamp) {
    std::uint64_t words[6] = {};
    for (std::uint64_t& word : words) {
      if (!Word(word)) {
        return false;
      }
    }
    stamp = {words[0] == 1,
             words[1],
             words[2],
             static_cast<std::int64_t>(words[3]),
             static_cast<std::int64_t>(words[4]),
             static_cast<std::int64_t>(words[5])};
    // Any first word other than 0 or 1 is refused, so that a stamp reads back only as it was
    // written.
    return words[0] <= 1;
  }
  // The next `bytes` bytes, passed over; null where there are fewer.
  const char* Take(std::uint64_t bytes) {
    if (bytes > Left()) {
      return nullptr;
    }
    const char* first = bytes_.data() + at_;
    at_ += bytes;
    return first;
  }
  std::size_t Left() const { return bytes_.size() - at_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// A list file's name as the database's `info/` folder holds it.
bool IsListName(std::string_view name) {
  // Rejecting '/', NUL and a leading dot keeps a name read from the file to a plain entry of
  // info/, as FindListed appends it to that path. ".list" alone fails the size test.
  return name.size() > kListSuffix.size() && name.ends_with(kListSuffix) &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos && name.front() != '.';
}

bool ReadPackages(Reader& in, std::vector<ListedPackage>& packages) {
  std::uint64_t count = 0;
  // Each package takes at least three size words (24 bytes), so a larger count cannot be genuine;
  // this also bounds the resize.
  if (!in.Word(count) || count > in.Left() / (3 * kWordBytes)) {
    return false;
  }
  packages.resize(count);
  for (ListedPackage& package : packages) {
    if (!in.Text(package.Info.Summary) || !in.Text(package.Info.Maintainer) || !in.Text(package.List) ||
        package.Info.Summary.find('\0') != std::string::npos ||
        package.Info.Maintainer.find('\0') != std::string::npos ||
        (!package.List.empty() && !IsListName(package.List))) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::size_t ListedPathHash(std::string_view path) { return std::hash<std::string_view>{}(path); }

FileStamp StampOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    return {};
  }
  return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// The paths go into their buckets by a counting sort, which keeps the
// order of the list names within each.
std::string EncodeIndex(const IndexKey& key, const std::vector<ListedPackage>& packages,
                        const std::vector<ListedPath>& paths) {
  Writer out;
  out.Text(kMagic);
  out.Word(kOrderMark);
  out.Word(ListedPathHash(kHashProbe));
  out.Text(key.Root);
  out.Stamp(key.Status);
  out.Stamp(key.Lists);
  out.Word(packages.size());
  for (const ListedPackage& package : packages) {
    out.Text(package.Info.Summary);
    out.Text(package.Info.Maintainer);
    out.Text(package.List);
  }
  // Bucket starts are 32-bit, so at most 2^32 - 1 paths are stored.
  const std::size_t count = std::min<std::size_t>(paths.size(), std::numeric_limits<std::uint32_t>::max());
  // A power of two near count / 4: 20 paths give 5, rounded up to 8 buckets (mask 7). No paths
  // still give one bucket.
  const std::size_t buckets = std::bit_ceil(std::max<std::size_t>(count / kPathsPerBucket, 1));
  std::vector<std::uint32_t> starts(buckets + 1, 0);
  for (std::size_t i = 0; i < count; ++i) {
    // Counting into bucket + 1 lets the prefix sum turn starts[b] into bucket b's first slot, with
    // starts[0] = 0 and starts[buckets] = count.
    ++starts[(paths[i].Hash & (buckets - 1)) + 1];
  }
  for (std::size_t bucket = 0; bucket < buckets; ++bucket) {
    starts[bucket + 1] += starts[bucket];
  }
  out.Word(buckets);
  for (const std::uint32_t start : starts) {
    // The table is written before the loop below advances each start to its bucket's end.
    out.Put(start);
  }
  out.Pad();
  std::string& bytes = out.Bytes();
  const std::size_t first = bytes.size();
  bytes.resize(first + count * kPathBytes, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    // Paths fill their bucket in input order, which keeps the list-name order within each bucket.
    const std::size_t slot = starts[paths[i].Hash & (buckets - 1)]++;
    char* at = bytes.data() + first + slot * kPathBytes;
    const std::uint32_t hash = KeptHash(paths[i].Hash);
    std::memcpy(at, &hash, sizeof hash);
    std::memcpy(at + sizeof hash, &paths[i].Package, sizeof paths[i].Package);
  }
  out.Pad();
  // Hashes every byte before it; Open compares this word last.
  out.Word(ListedPathHash(bytes));
  return std::move(bytes);
}

bool PackageIndex::Open(std::string_view bytes, const IndexKey& key) {
  Close();
  // The last 8 bytes hold the hash. With fewer than 8 bytes, the body is empty and reading the sum
  // fails.
  const std::string_view body = bytes.substr(0, bytes.size() - std::min(bytes.size(), kWordBytes));
  Reader in(body);
  Reader sum(bytes.substr(body.size()));
  std::string magic;
  std::uint64_t order = 0;
  std::uint64_t probe = 0;
  std::uint64_t buckets = 0;
  std::uint64_t written = 0;
  IndexKey found;
  const bool head = in.Text(magic) && magic == kMagic && in.Word(order) && order == kOrderMark &&
                    in.Word(probe) && probe == ListedPathHash(kHashProbe) && in.Text(found.Root) &&
                    in.Stamp(found.Status) && in.Stamp(found.Lists) && found == key &&
                    ReadPackages(in, packages_) && in.Word(buckets) && std::has_single_bit(buckets) &&
                    buckets <= in.Left() / kStartBytes;
  const char* starts = head ? in.Take(Padded((buckets + 1) * kStartBytes)) : nullptr;
  if (starts == nullptr || Load<std::uint32_t>(starts) != 0) {
    Close();
    return false;
  }
  buckets_ = buckets;
  starts_ = starts;
  // The last start is the number of path records.
  const std::uint32_t count = Start(buckets_);
  paths_ = in.Take(Padded(std::uint64_t{count} * kPathBytes));
  // Trailing bytes after the path records make the index invalid.
  bool valid = paths_ != nullptr && in.Left() == 0;
  for (std::size_t bucket = 0; valid && bucket < buckets_; ++bucket) {
    // Nondecreasing starts within `count` keep ForEachListing inside paths_.
    valid = Start(bucket) <= Start(bucket + 1) && Start(bucket + 1) <= count;
    for (std::uint32_t at = Start(bucket); valid && at < Start(bucket + 1); ++at) {
      const std::uint32_t package = Package(at);
      // Every record must name a package with a list, which FindListed then reads.
      valid = package < packages_.size() && !packages_[package].List.empty();
    }
  }
  valid = valid && sum.Word(written) && written == ListedPathHash(body);
  if (!valid) {
    // On failure, Close leaves an empty index, whose zero buckets make ForEachListing visit
    // nothing.
    Close();
  }
  return valid;
}

void PackageIndex::Close() {
  packages_.clear();
  buckets_ = 0;
  starts_ = nullptr;
  paths_ = nullptr;
}

std::uint32_t PackageIndex::Start(std::size_t bucket) const {
  return Load<std::uint32_t>(starts_ + bucket * kStartBytes);
}

std::uint32_t PackageIndex::KeptHash(std::uint32_t at) const {
  return Load<std::uint32_t>(paths_ + std::size_t{at} * kPathBytes);
}

std::uint32_t PackageIndex::Package(std::uint32_t at) const {
  return Load<std::uint32_t>(paths_ + std::size_t{at} * kPathBytes + sizeof(std::uint32_t));
}

bool PackageIndex::SameKeptHash(std::uint32_t at, std::size_t hash) const {
  // Only the upper halves are compared; the lower bits already chose the bucket.
  return KeptHash(at) == linux::KeptHash(hash);
}

bool WriteFileWhole(const std::string& path, std::string_view bytes) {
  // The true flag makes missing directories.
  const std::optional<OwnedFile> file = LocateOwnedFile(path, true);
  if (!file) {
    return false;
  }
  const DirectoryLock lock(file->Directory);
  // Without the lock, nothing is written and the old file stays.
  return lock.Held() && ReplaceOwnedFile(*file, bytes, 0600);
}

}  // namespace portolan::linux
