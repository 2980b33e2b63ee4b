/*
 * Builds a small version block for a file from the installed package that the package database
 * lists it under, and answers queries on that block. InfoSize gives the block's size, ReadInfo
 * fills a buffer of exactly that size, and QueryValue reads the translation entry, the description
 * or the company back out of the filled bytes. Both InfoSize and ReadInfo go through Find, which
 * keeps each snapshot's results, so the two calls for one file see the same package.
 */
#include "linux/package_versions.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#include "snapshot/process_identity.h"

namespace portolan::linux {
namespace {

constexpr std::byte kTranslation[4] = {std::byte{0x09}, std::byte{0x04}, std::byte{0xE9}, std::byte{0xFD}};
constexpr std::size_t kTranslationBytes = sizeof kTranslation;

// The translation bytes, then each text with its zero byte: a summary "ab" and a maintainer "xyz"
// give 4 + 2 + 1 + 3 + 1 = 11.
std::uint32_t BlockSize(const PackageInfo& package) {
  return static_cast<std::uint32_t>(kTranslationBytes + package.Summary.size() + 1 +
                                    package.Maintainer.size() + 1);
}

// Copies the text and a zero byte after it, moving `at` past both. The caller must have checked
// the room.
void Put(const std::string& text, std::span<std::byte> block, std::size_t& at) {
  std::memcpy(block.data() + at, text.data(), text.size());
  at += text.size();
  block[at++] = std::byte{0};
}

// The files looked up during one snapshot; null where no package lists one.
struct Lookups {
  // Whether the database was refreshed for this record, so it is refreshed once per record.
  bool Refreshed = false;
  // Misses are kept as null too, so a file that no package lists is not searched for again.
  std::unordered_map<std::string, const PackageInfo*> Files;
};

class PackageVersions final : public VersionSource {
 public:
  PackageVersions(std::string dpkgRoot, std::shared_ptr<SnapshotScope> scope, std::string linkRoot,
                  std::string indexFile)
      : database_(std::move(dpkgRoot), std::move(linkRoot), std::move(indexFile)), scope_(std::move(scope)) {}

  std::uint32_t InfoSize(const std::string& path) override {
    const PackageInfo* package = Find(path);
    return package != nullptr ? BlockSize(*package) : 0;
  }

  bool ReadInfo(const std::string& path, std::span<std::byte> block) override {
    const PackageInfo* package = Find(path);
    // The exact size is needed so both Put calls stay inside the block.
    if (package == nullptr || block.size() != BlockSize(*package)) {
      return false;
    }
    std::memcpy(block.data(), kTranslation, kTranslationBytes);
    std::size_t at = kTranslationBytes;
    Put(package->Summary, block, at);
    Put(package->Maintainer, block, at);
    return true;
  }

  // Reads only the block's bytes. For the block of summary "ab" and maintainer "xyz", the
  // description starts at byte 4 and ends at the zero at byte 6 (length 2). The company starts
  // just after that zero, with length 3.
  bool QueryValue(std::span<const std::byte> block, const std::string& subBlock, VersionValue& value) override {
    if (block.size() <= kTranslationBytes) {
      return false;
    }
    if (subBlock == "\\VarFileInfo\\Translation") {
      value = {block, kTranslationBytes};
      return true;
    }
    const auto description = block.subspan(kTranslationBytes);
    const auto end = std::find(description.begin(), description.end(), std::byte{0});
    if (subBlock == strings_ + "FileDescription") {
      value = {description, static_cast<std::size_t>(end - description.begin())};
      return true;
    }
    // Without a zero after the description there is no company to return.
    if (subBlock == strings_ + "CompanyName" && end != description.end()) {
      const auto company = description.subspan(static_cast<std::size_t>(end - description.begin()) + 1);
      value = {company, static_cast<std::size_t>(std::find(company.begin(), company.end(), std::byte{0}) -
                                                 company.begin())};
      return true;
    }
    return false;
  }

 private:
  const PackageInfo* Find(const std::string& path) {
    Lookups& lookups = lookups_.For(*scope_);
    if (!lookups.Refreshed) {
      database_.Refresh();
      lookups.Refreshed = true;
    }
    // The null placed first marks the path as looked up, so the database is asked only when the
    // path is new.
    const auto [found, added] = lookups.Files.try_emplace(path, nullptr);
    if (added) {
      found->second = database_.Find(path);
    }
    return found->second;
  }

  // Built once; the string queries must start with this prefix.
  const std::string strings_ = "\\StringFileInfo\\" + TranslationKey(kTranslation) + "\\";
  PackageDatabase database_;
  std::shared_ptr<SnapshotScope> scope_;
  PerSnapshot<Lookups> lookups_;
};

}  // namespace

std::unique_ptr<VersionSource> MakePackageVersions(std::string dpkgRoot, std::shared_ptr<SnapshotScope> scope,
                                                   std::string linkRoot, std::string indexFile) {
  return std::make_unique<PackageVersions>(std::move(dpkgRoot), std::move(scope), std::move(linkRoot),
                                           std::move(indexFile));
}

}  // namespace portolan::linux
