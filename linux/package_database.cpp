/*
 * Builds and uses the index of a dpkg database. ParseStatus turns the status text into package
 * summaries and maintainers and maps each installed name to its position. ReadLists then reads
 * each such package's list into path hashes, and EncodeIndex packs both into bytes. Load first
 * tries the kept index file and otherwise reads the database, writing a usable result back. index_
 * points into indexBytes_, so the bytes are replaced only after the index is closed. Find asks the
 * index, confirms a hit by reading that list again, and then retries the path under each linked
 * directory's name.
 */
#include "linux/package_database.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <functional>
#include <memory>

#include "linux/handles.h"
#include "linux/owned_files.h"
#include "linux/proc_files.h"

namespace portolan::linux {
namespace {

constexpr std::string_view kListSuffix = ".list";
// Both limits are 64 MiB (64 << 20 = 67,108,864 bytes).
constexpr std::size_t kLongestList = std::size_t{64} << 20;
constexpr std::size_t kLongestIndex = std::size_t{64} << 20;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) {
    return {};
  }
  // Once `first` is found, find_last_not_of cannot be npos. For "  ab \t", first is 2 and last is
  // 3, which gives substr(2, 2) = "ab".
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A text of the database ends at its first zero byte, if it has one: the
// version information the texts go into holds each up to its zero.
std::string_view UpToZero(std::string_view text) { return text.substr(0, text.find('\0')); }

// "Name <mail>" gives "Name".
std::string_view MaintainerName(std::string_view maintainer) {
  maintainer = UpToZero(maintainer);
  // Without '<', find gives npos and the whole text is kept, trimmed.
  return Trimmed(maintainer.substr(0, maintainer.find('<')));
}

// The fields of one stanza that matter here.
struct Stanza {
  std::string_view Package;
  std::string_view Architecture;
  std::string_view Status;
  std::string_view Maintainer;
  std::string_view Description;

  // Keys other than the five are ignored; where a stanza repeats a key, the last value stays.
  void Set(std::string_view key, std::string_view value) {
    for (auto [name, field] : {std::pair{"Package", &Package}, std::pair{"Architecture", &Architecture},
                               std::pair{"Status", &Status}, std::pair{"Maintainer", &Maintainer},
                               std::pair{"Description", &Description}}) {
      if (key == name) {
        *field = value;
      }
    }
  }

  // The last word of "want flag state".
  bool Installed() const {
    const std::string_view status = Trimmed(Status);
    // Without a space, npos + 1 wraps to 0 and the whole status is compared. "install ok
    // installed" counts; "deinstall ok config-files" does not.
    return status.substr(status.find_last_of(' ') + 1) == "installed";
  }
};

void AddPackage(const Stanza& stanza, std::unordered_map<std::string, std::uint32_t>& names,
                std::vector<PackageInfo>& packages) {
  // Only installed packages take a slot, so the indexes in `names` run densely over `packages`.
  if (stanza.Package.empty() || !stanza.Installed()) {
    return;
  }
  const auto index = static_cast<std::uint32_t>(packages.size());
  packages.push_back(
      {std::string(Trimmed(UpToZero(stanza.Description))), std::string(MaintainerName(stanza.Maintainer))});
  // try_emplace keeps the first package's index where a name repeats.
  names.try_emplace(std::string(stanza.Package), index);
  if (!stanza.Architecture.empty()) {
    // The "name:arch" key matches list files named after the architecture-qualified package.
    names.try_emplace(std::string(stanza.Package) + ":" + std::string(stanza.Architecture), index);
  }
}

// Lines end with LF or CR LF.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    // Where there is no LF, npos is clamped to the size, so the last line counts even without one.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) {
      line.remove_suffix(1);
    }
    visit(line);
    // A final LF leaves the text empty, so it yields no extra empty line.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
}

bool HasLine(std::string_view text, std::string_view line) {
  bool found = false;
  ForEachLine(text, [&](std::string_view each) { found = found || each == line; });
  return found;
}

}  // namespace

std::unordered_map<std::string, std::uint32_t> ParseStatus(std::string_view status,
                                                           std::vector<PackageInfo>& packages) {
  std::unordered_map<std::string, std::uint32_t> names;
  Stanza stanza;
  ForEachLine(status, [&](std::string_view line) {
    // A blank or all-whitespace line ends a stanza. It also guarantees that `line` is not empty at
    // the front() check below.
    if (Trimmed(line).empty()) {
      AddPackage(stanza, names, packages);
      stanza = {};
      return;
    }
    const std::size_t colon = line.find(':');
    // Continuation lines (the long description) begin with a blank.
    if (line.front() != ' ' && line.front() != '\t' && colon != std::string_view::npos) {
      stanza.Set(line.substr(0, colon), Trimmed(line.substr(colon + 1)));
    }
  });
  // This adds the last stanza where the text does not end in a blank line; otherwise the stanza is
  // empty and AddPackage skips it.
  AddPackage(stanza, names, packages);
  return names;
}

void PackageDatabase::Refresh() {
  const FileStamp status = StampOf(root_ + "/status");
  const FileStamp lists = StampOf(root_ + "/info");
  // loaded_ forces the first read even where both stamps equal their defaults, as for a missing
  // database.
  if (!loaded_ || status != status_ || lists != lists_) {
    status_ = status;
    lists_ = lists;
    Load();
  }
}

void PackageDatabase::Load() {
  // Set before reading, so that a database that reads as empty is not read again by every Find.
  loaded_ = true;
  // The old index points into indexBytes_, so it is closed before those bytes are replaced.
  index_.Close();
  linkedDirectories_.clear();
  const IndexKey key{root_, status_, lists_};
  // With no status file, the kept file is neither read nor written.
  const bool keep = !indexFile_.empty() && status_.Exists;
  if (keep) {
    // Another user's file could be crafted to show wrong owners: only the
    // user's own is used.
    indexBytes_ = ReadOwnedFile(indexFile_, kLongestIndex).value_or("");
    // Open fails on a file written for other stamps, so a changed database falls through to a
    // fresh read.
    if (index_.Open(indexBytes_, key)) {
      LoadLinkedDirectories();
      return;
    }
  }
  indexBytes_ = ReadIndex(key);
  // An index with no packages is never written back. A failed write leaves the in-memory index in
  // use.
  if (index_.Open(indexBytes_, key) && keep && !index_.Packages().empty()) {
    WriteFileWhole(indexFile_, indexBytes_);
  }
  LoadLinkedDirectories();
}

std::string PackageDatabase::ReadIndex(const IndexKey& key) const {
  std::vector<ListedPackage> packages;
  std::vector<ListedPath> paths;
  if (const auto status = ReadFile(root_ + "/status")) {
    std::vector<PackageInfo> infos;
    const auto installed = ParseStatus(*status, infos);
    for (PackageInfo& info : infos) {
      packages.push_back({std::move(info), {}});
    }
    paths = ReadLists(installed, packages);
  }
  return EncodeIndex(key, packages, paths);
}

std::vector<ListedPath> PackageDatabase::ReadLists(const std::unordered_map<std::string, std::uint32_t>& installed,
                                                   std::vector<ListedPackage>& packages) const {
  std::vector<std::string> names;
  OpenDirectory lists(root_ + "/info");
  while (const char* name = lists.Next()) {
    if (std::string_view(name).ends_with(kListSuffix)) {
      names.emplace_back(name);
    }
  }
  // Sorting fixes the order of the paths and of claims. "foo.list" sorts before "foo:amd64.list"
  // ('.' < ':'), so it is the one that gives package foo its list.
  std::sort(names.begin(), names.end());
  std::string text;
  std::vector<ListedPath> listed;
  for (const std::string& name : names) {
    // This strips ".list", leaving "foo" or "foo:amd64" to look up.
    const auto package = installed.find(name.substr(0, name.size() - kListSuffix.size()));
    if (package == installed.end() || !packages[package->second].List.empty()) {
      continue;
    }
    // An unreadable list leaves List empty, so a later name may still claim the package.
    if (!ReadFileAt(lists.Fd(), name.c_str(), kLongestList, text)) {
      continue;
    }
    packages[package->second].List = name;
    ForEachLine(text, [&](std::string_view path) {
      if (!path.empty()) {
        // Empty lines are skipped; each path is stored only as its hash and its package's
        // position.
        listed.push_back({ListedPathHash(path), package->second});
      }
    });
  }
  return listed;
}

void PackageDatabase::LoadLinkedDirectories() {
  // With "/" as the root, the prefix is empty, so links come out as "/bin" rather than "//bin".
  const std::string prefix = linkRoot_ == "/" ? "" : linkRoot_;
  OpenDirectory root(linkRoot_);
  while (const char* name = root.Next()) {
    const std::string link = prefix + "/" + name;
    struct stat info {};
    // lstat sees the entry itself, so only symbolic links are taken.
    if (::lstat(link.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      continue;
    }
    // realpath resolves the whole chain and returns malloc'd memory, which the unique_ptr frees.
    const std::unique_ptr<char, decltype(&std::free)> target(::realpath(link.c_str(), nullptr), &std::free);
    if (target != nullptr && ::stat(target.get(), &info) == 0 && S_ISDIR(info.st_mode)) {
      // This stores, for example, ("/usr/bin", "/bin").
      linkedDirectories_.emplace_back(target.get(), link);
    }
  }
}

// A hit of the index is read again in its list, so that a lookup is exact.
const PackageInfo* PackageDatabase::FindListed(std::string_view path) const {
  const PackageInfo* found = nullptr;
  // Candidates come in list-name order; once one is confirmed, later ones are not read.
  index_.ForEachListing(ListedPathHash(path), [&](const ListedPackage& package) {
    if (found == nullptr) {
      const auto list = ReadFile(root_ + "/info/" + package.List);
      // The index keeps half of a hash, so only a line-exact match in the list confirms. An
      // unreadable list simply rejects the hit.
      found = list && HasLine(*list, path) ? &package.Info : nullptr;
    }
  });
  return found;
}

const PackageInfo* PackageDatabase::Find(const std::string& path) {
  if (!loaded_) {
    // Only the first Find loads the database; later changes are seen only after Refresh is called.
    Refresh();
  }
  if (path.empty()) {
    return nullptr;
  }
  if (const PackageInfo* package = FindListed(path)) {
    return package;
  }
  for (const auto& [target, link] : linkedDirectories_) {
    // Requiring '/' after the target keeps "/usr/binx" from matching "/usr/bin". "/usr/bin/sh"
    // under ("/usr/bin", "/bin") is retried as "/bin/sh".
    if (path.starts_with(target) && path.size() > target.size() && path[target.size()] == '/') {
      if (const PackageInfo* package = FindListed(link + path.substr(target.size()))) {
        return package;
      }
    }
  }
  return nullptr;
}

}  // namespace portolan::linux
