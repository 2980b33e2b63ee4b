// The package lookup on fixture dpkg databases, read as a snapshot names a
// process's owner: the description is the package's summary, the company
// its maintainer's name.

#include <gtest/gtest.h>

#include "linux/package_database.h"
#include "linux/proc_files.h"
#include "tests/linux/fixture_tree.h"
#include "tests/linux/owner_lookup.h"
#include "tests/linux/second_user.h"

namespace portolan::linux {
namespace {

using testing::FixtureTree;
using testing::OwnerLookup;

// The two owner fields these tests compare.
struct VersionStrings {
  std::string FileDescription;
  std::string Company;
};

VersionStrings Strings(const OwnerIdentity& owner) { return {owner.FileDescription, owner.Company}; }

// Builds one dpkg status paragraph. The description's continuation lines include a lone " ." line
// and a colon, so a reader taking "Key: value" pairs must keep them as extended description text
// and not as fields. A blank line ends the paragraph.
std::string Stanza(const std::string& package, const std::string& status, const std::string& maintainer,
                   const std::string& description, const std::string& architecture = "amd64") {
  return "Package: " + package + "\nStatus: " + status +
         "\nPriority: optional\nArchitecture: " + architecture + "\nMaintainer: " + maintainer +
         "\nVersion: 1.0-1\nDescription: " + description +
         "\n a longer text\n .\n over lines: with colons\n\n";
}

// A database whose lists name files of a files tree, so that some of them
// exist and one is reached through a linked directory.
class PackagesTest : public ::testing::Test {
 protected:
  // tool is listed both by tool and by zeta. libthing's list carries an architecture suffix.
  // aliased is listed through the relative bin link. stray is listed only by a package in
  // deinstall state. held's list ends without a newline.
  PackagesTest() {
    files_.Write("usr/bin/tool", "");
    files_.Write("usr/bin/aliased", "");
    files_.Write("usr/bin/stray", "");
    files_.Link("bin", "usr/bin");
    dpkg_.Write("status",
                Stanza("tool", "install ok installed", "Jane Doe <jane@example.org>", "does the work") +
                    Stanza("libthing", "install ok installed", "Thing Team <team@example.org>", "a library") +
                    Stanza("aliased", "install ok installed", "Al Ias", "found through /bin", "all") +
                    Stanza("removed", "deinstall ok config-files", "Gone Away <g@example.org>", "was here") +
                    Stanza("held", "hold ok installed", "<only@mail.example.org>", "kept back") +
                    Stanza("zeta", "install ok installed", "Zed <z@example.org>", "also lists the tool"));
    dpkg_.Write("info/tool.list", "/.\n/usr\n/usr/bin\n" + File("usr/bin/tool") + "\n");
    dpkg_.Write("info/libthing:amd64.list", File("usr/lib/libthing.so.1") + "\n");
    dpkg_.Write("info/aliased.list", File("bin/aliased") + "\n");
    dpkg_.Write("info/removed.list", File("usr/bin/stray") + "\n");
    dpkg_.Write("info/held.list", File("usr/bin/held"));  // the last line without its newline
    dpkg_.Write("info/zeta.list", File("usr/bin/tool") + "\n" + File("usr/bin/zeta") + "\n");
    // An md5sums file naming a file that no list names; the lookup expects nothing for it, so only
    // .list files count.
    dpkg_.Write("info/tool.md5sums", "0123 " + File("usr/bin/nothing") + "\n");
  }

  std::string File(const std::string& relative) const { return files_.Path(relative); }

  // Each lookup adds a process with a new pid. Outside a Snapshot, it also takes a fresh reading
  // of the database.
  VersionStrings Lookup(const std::string& path) { return Strings(owners_.Of(path)); }

  FixtureTree files_;
  FixtureTree dpkg_;
  // Declared after files_ and dpkg_, since members are built in declaration order and the lookup
  // needs their roots.
  OwnerLookup owners_{dpkg_.Root(), files_.Root()};
};

TEST_F(PackagesTest, PackagedFilesGiveSummaryAndMaintainerName) {
  // tool.list and zeta.list both name the tool. "tool" sorts before "zeta", so tool's summary and
  // maintainer are given.
  EXPECT_EQ(Lookup(File("usr/bin/tool")).FileDescription, "does the work") << "the first list by name wins";
  EXPECT_EQ(Lookup(File("usr/bin/tool")).Company, "Jane Doe");
  EXPECT_EQ(Lookup(File("usr/bin/zeta")).FileDescription, "also lists the tool");
  EXPECT_EQ(Lookup(File("usr/lib/libthing.so.1")).FileDescription, "a library") << "a multi-arch list name";
  EXPECT_EQ(Lookup(File("usr/lib/libthing.so.1")).Company, "Thing Team");
  EXPECT_EQ(Lookup(File("usr/bin/aliased")).FileDescription, "found through /bin")
      << "listed under the linked directory's name";
  EXPECT_EQ(Lookup(File("usr/bin/aliased")).Company, "Al Ias");
  EXPECT_EQ(Lookup(File("usr/bin/held")).FileDescription, "kept back");
  // The company is the maintainer's name before the mail address, and here that name is empty.
  EXPECT_EQ(Lookup(File("usr/bin/held")).Company, "") << "a maintainer that is only a mail address";
}

TEST_F(PackagesTest, OtherFilesGiveNothing) {
  // Paths the lookup must not name: a deinstalled package's file, one named only in md5sums, an
  // unlisted file, an unlisted directory, the files root, the same path outside the fixture tree,
  // a relative path, and an empty image with no process at all.
  for (const std::string& path :
       {File("usr/bin/stray"), File("usr/bin/nothing"), File("usr/bin/missing"), File("usr/bin"), File(""),
        std::string("/usr/bin/tool"), std::string("relative/usr/bin/tool"), std::string()}) {
    EXPECT_EQ(Lookup(path).FileDescription, "") << path;
    EXPECT_EQ(Lookup(path).Company, "") << path;
  }
}

TEST_F(PackagesTest, AChangedDatabaseIsReadAgainAtTheNextSnapshot) {
  const std::string tool = File("usr/bin/tool");
  const std::string stray = File("usr/bin/stray");
  {
    const OwnerLookup::Snapshot snapshot(owners_);
    EXPECT_EQ(Lookup(tool).FileDescription, "does the work");
    // The status is replaced and a new package added while the same snapshot stays open.
    dpkg_.Replace("status", Stanza("tool", "install ok installed", "New Hand <n@example.org>", "does more") +
                                Stanza("stray", "install ok installed", "Stray Cat", "now packaged"));
    dpkg_.Write("info/stray.list", stray + "\n");
    // One snapshot keeps the reading it began with, so neither the new summary nor the new package
    // shows yet.
    EXPECT_EQ(Lookup(tool).FileDescription, "does the work") << "one snapshot reads the database once";
    EXPECT_EQ(Lookup(stray).FileDescription, "");
  }
  {
    const OwnerLookup::Snapshot snapshot(owners_);
    // A new snapshot takes a new reading and sees both changes.
    EXPECT_EQ(Lookup(tool).FileDescription, "does more");
    EXPECT_EQ(Lookup(tool).Company, "New Hand");
    EXPECT_EQ(Lookup(stray).FileDescription, "now packaged");
  }
  // dpkg rewrites its status file whenever it removes a package.
  dpkg_.Remove("info/stray.list");
  dpkg_.Replace("status", Stanza("tool", "install ok installed", "New Hand <n@example.org>", "does more"));
  // Outside a snapshot, each lookup reads afresh, so the removal shows at once.
  EXPECT_EQ(Lookup(stray).FileDescription, "") << "a removed package, outside a snapshot";
  dpkg_.Remove("status");
  // With no status file, nothing is known about any file.
  EXPECT_EQ(Lookup(tool).FileDescription, "") << "no database at all";
}

// ---- Database texts that are not plain ---------------------------------------

struct TextCase {
  const char* Name;
  // The status text the case writes as the database.
  std::string Status;  // "$FILE" stands for the tool's path
  // The text of the tool's list, with "$FILE" expanded the same way.
  std::string List;
  VersionStrings Expected;
};

// Turns every LF into CRLF, leaving other characters as they are.
std::string WithCrLf(std::string_view text) {
  std::string crlf;
  for (const char c : text) {
    crlf += c == '\n' ? "\r\n" : std::string(1, c);
  }
  return crlf;
}

const std::string kToolStanza =
    Stanza("tool", "install ok installed", "Jane Doe <jane@example.org>", "does the work");

// A zero byte ends a description or maintainer at that point, and one at the start leaves both
// empty. A CR before an LF, or at the very end of the last line, is dropped. A CR elsewhere stays
// part of the path, so no listed path matches.
std::vector<TextCase> TextCases() {
  using namespace std::string_literals;
  return {
      {"Plain", kToolStanza, "$FILE\n", {"does the work", "Jane Doe"}},
      {"ZeroByteEndsTheDescription",
       Stanza("tool", "install ok installed", "Jane Doe <jane@example.org>", "does\0 the work"s),
       "$FILE\n",
       {"does", "Jane Doe"}},
      {"ZeroByteEndsTheMaintainer",
       Stanza("tool", "install ok installed", "Jane\0 Doe <jane@example.org>"s, "does the work"),
       "$FILE\n",
       {"does the work", "Jane"}},
      {"ZeroByteFirst", Stanza("tool", "install ok installed", "\0Jane"s, "\0does"s), "$FILE\n", {"", ""}},
      {"CrLfStatus", WithCrLf(kToolStanza), "$FILE\n", {"does the work", "Jane Doe"}},
      {"CrLfList", kToolStanza, "/usr\r\n$FILE\r\n/usr/share\r\n", {"does the work", "Jane Doe"}},
      {"CrLfListLastLine", kToolStanza, "/usr\r\n$FILE\r", {"does the work", "Jane Doe"}},
      {"CrInsideALineIsPartOfIt", kToolStanza, "$FILE\rmore\n", {"", ""}},
  };
}

class PackageTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(PackageTextTest, TextsEndAtAZeroByteAndLinesAtLfOrCrLf) {
  FixtureTree files;
  FixtureTree dpkg;
  files.Write("usr/bin/tool", "");
  // Replaces the first "$FILE" (5 characters) with the tool's path. A text without it is returned
  // unchanged.
  const auto expand = [&](std::string text) {
    const std::size_t at = text.find("$FILE");
    return at == std::string::npos ? text : text.replace(at, 5, files.Path("usr/bin/tool"));
  };
  dpkg.Write("status", GetParam().Status);
  dpkg.Write("info/tool.list", expand(GetParam().List));
  OwnerLookup owners(dpkg.Root(), files.Root());
  const VersionStrings strings = Strings(owners.Of(files.Path("usr/bin/tool")));
  EXPECT_EQ(strings.FileDescription, GetParam().Expected.FileDescription);
  EXPECT_EQ(strings.Company, GetParam().Expected.Company);
}

INSTANTIATE_TEST_SUITE_P(Texts, PackageTextTest, ::testing::ValuesIn(TextCases()), testing::CaseName());

// A FIFO no one writes stands in place of the status file. The lookup must come back with nothing,
// and Done staying false is what the message ties to the FIFO not having been waited on.
TEST(PackageOwnerTest, AFifoInPlaceOfTheDatabaseIsNotWaitedOn) {
  FixtureTree files;
  FixtureTree dpkg;
  files.Write("usr/bin/tool", "");
  dpkg.Write("info/tool.list", files.Path("usr/bin/tool") + "\n");
  testing::UnwrittenFifo status(dpkg, "status");
  OwnerLookup owners(dpkg.Root(), files.Root());
  EXPECT_EQ(owners.Of(files.Path("usr/bin/tool")).FileDescription, "");
  EXPECT_FALSE(status.Done()) << "the status FIFO was waited on";

  // Here the status is real and the list is the unwritten FIFO. A new OwnerLookup gives a source
  // that has not read anything yet.
  dpkg.Remove("status");
  dpkg.Write("status", kToolStanza);
  dpkg.Remove("info/tool.list");
  testing::UnwrittenFifo list(dpkg, "info/tool.list");
  OwnerLookup again(dpkg.Root(), files.Root());
  EXPECT_EQ(again.Of(files.Path("usr/bin/tool")).FileDescription, "");
  EXPECT_FALSE(list.Done()) << "the list FIFO was waited on";
}

// ---- The index kept between starts ---------------------------------------------

class PackageIndexTest : public ::testing::Test {
 protected:
  // One package, tool, lists usr/bin/tool. usr/bin/other exists but is listed by nothing, until
  // the tests change the list.
  PackageIndexTest() {
    files_.Write("usr/bin/tool", "");
    files_.Write("usr/bin/other", "");
    dpkg_.Write("status", kToolStanza);
    dpkg_.Write("info/tool.list", Tool() + "\n");
  }

  std::string Tool() const { return files_.Path("usr/bin/tool"); }
  std::string Other() const { return files_.Path("usr/bin/other"); }
  // The index sits in a portolan folder of the cache tree, which the database makes when it writes
  // the index.
  std::string IndexFile() const { return cache_.Path("portolan/dpkg-index"); }

  // The summary of the package a new start finds for the path, or "-".
  std::string Found(const std::string& path, bool withIndex = true) const {
    // Each call builds a new PackageDatabase, as a new start would. An empty index path makes it
    // read the lists without any index.
    PackageDatabase database(dpkg_.Root(), files_.Root(), withIndex ? IndexFile() : std::string());
    const PackageInfo* package = database.Find(path);
    return package != nullptr ? package->Summary : "-";
  }

  FixtureTree files_;
  FixtureTree dpkg_;
  FixtureTree cache_;
};

TEST_F(PackageIndexTest, TheIndexServesTheNextStartsWhileTheDatabaseIsUnchanged) {
  // The first start reads the lists and keeps the index file, which the next line checks.
  EXPECT_EQ(Found(Tool()), "does the work");
  ASSERT_TRUE(std::filesystem::is_regular_file(IndexFile()));

  // A list changed in place, which dpkg never does, shows which start read
  // the lists: one from the index still takes the tool for listed, and finds
  // it no longer in the list.
  dpkg_.Write("info/tool.list", Other() + "\n");
  // The list now names Other, but the index still points at the tool, so Other is not found. This
  // shows the index served this start.
  EXPECT_EQ(Found(Other()), "-") << "read from the index";
  // The index names the tool, but the hit is checked against the list, which no longer holds it.
  EXPECT_EQ(Found(Tool()), "-") << "a hit of the index is still read in the list";
  EXPECT_EQ(Found(Other(), false), "does the work") << "read from the lists";

  // dpkg replaces its status file whenever it installs or removes a package.
  dpkg_.Replace("status", kToolStanza);
  EXPECT_EQ(Found(Other()), "does the work") << "a changed database is read again";
  // Writing the list in place keeps the key, so the index kept by the previous start is used. It
  // names Other, whose check in the list now fails.
  dpkg_.Write("info/tool.list", Tool() + "\n");
  EXPECT_EQ(Found(Other()), "-") << "and its index kept again";
}

// An index written for another database's root sits at the same path. The next start must not use
// it, and the lists give the tool and not Other.
TEST_F(PackageIndexTest, AnIndexOfAnotherDatabaseIsNotUsed) {
  FixtureTree elsewhere;
  elsewhere.Write("status", Stanza("other", "install ok installed", "Al Other", "another database"));
  elsewhere.Write("info/other.list", Other() + "\n");
  PackageDatabase(elsewhere.Root(), files_.Root(), IndexFile()).Find(Other());
  EXPECT_EQ(Found(Tool()), "does the work");
  EXPECT_EQ(Found(Other()), "-");
}

// Run by root with a user's cache directory, the index the user could craft
// is not used, and nothing is written where the user's link points.
TEST_F(PackageIndexTest, AnIndexOfAnotherUsersIsNeitherUsedNorWritten) {
  const testing::SecondUser user;
  if (!user.Missing().empty()) {
    GTEST_SKIP() << user.Missing();
  }
  ASSERT_EQ(Found(Tool()), "does the work");
  // The bytes of the index root kept, to show later that they were not overwritten.
  const std::string kept = ReadFile(IndexFile()).value_or("");
  // With the index made over to the user, the next start must neither use it nor write over it.
  user.Own(IndexFile());
  dpkg_.Write("info/tool.list", Other() + "\n");  // the lists are read only without an index
  // Other is found, so the lists were read and the user's index was passed over.
  EXPECT_EQ(Found(Other()), "does the work") << "read from the lists";
  EXPECT_EQ(ReadFile(IndexFile()), kept);

  // The user's link in the place of the index's folder.
  FixtureTree elsewhere;
  // The index folder becomes the user's link to an empty tree. The start still answers, and
  // nothing is written into the link's target.
  cache_.Remove("portolan");
  cache_.Link("portolan", elsewhere.Root());
  user.Own(cache_.Path("portolan"));
  EXPECT_EQ(Found(Other()), "does the work");
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Root()));
}

TEST_F(PackageIndexTest, AnIndexThatCannotBeKeptIsNoHindrance) {
  // A file stands where the folder would be, so no index can be kept, yet both starts still answer
  // from the lists.
  cache_.Write("portolan", "a file where the index's folder would be");
  EXPECT_EQ(Found(Tool()), "does the work");
  EXPECT_EQ(Found(Tool()), "does the work");
}

// A file in the index's place that is no index of this database: each is
// passed over, the lists read and the index written anew.
struct DamageCase {
  const char* Name;
  std::size_t Cut;        // the bytes kept (or cut off, from the end); npos keeps them all
  std::size_t Flip;       // the byte changed; npos changes none
  bool FromEnd = false;  // Cut and Flip count from the end
};

// A Cut of 10 keeps the first ten bytes. Cut 8 from the end on a 200-byte index keeps 192. Flip 1
// from the end changes the last byte.
const DamageCase kDamages[] = {
    {"Empty", 0, std::string::npos},
    {"CutInTheMagic", 10, std::string::npos},
    {"CutInTheKey", 60, std::string::npos},
    {"CutBeforeTheSum", 8, std::string::npos, true},
    {"CutInTheSum", 3, std::string::npos, true},
    {"FlippedMagic", std::string::npos, 9},
    {"FlippedInTheHashProbe", std::string::npos, 40},
    {"FlippedInTheRoot", std::string::npos, 64},
    {"FlippedInTheLastPath", std::string::npos, 12, true},
    {"FlippedSum", std::string::npos, 1, true},
};

// Shares the index fixture and takes one damage case as its parameter.
class PackageIndexDamageTest : public PackageIndexTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(PackageIndexDamageTest, ADamagedIndexIsNotUsed) {
  ASSERT_EQ(Found(Tool()), "does the work");
  const std::string whole = ReadFile(IndexFile()).value_or("");
  // At over 100 bytes, each offset, up to 64 from the start and 12 from the end, falls inside the
  // file.
  ASSERT_GT(whole.size(), 100U);
  std::string damaged = whole;
  const DamageCase& c = GetParam();
  if (c.Cut != std::string::npos) {
    damaged.resize(c.FromEnd ? whole.size() - c.Cut : c.Cut);
  }
  if (c.Flip != std::string::npos) {
    // XOR with 0x20 flips one bit, so the byte always changes.
    damaged[c.FromEnd ? whole.size() - c.Flip : c.Flip] ^= 0x20;
  }
  cache_.Write("portolan/dpkg-index", damaged);
  dpkg_.Write("info/tool.list", Other() + "\n");  // as above: the lists are read only without an index

  // Other is found only when the lists are read, so the damaged index was passed over.
  EXPECT_EQ(Found(Other()), "does the work");
  PackageIndex index;
  // Opened directly with this database's key, the damaged bytes are rejected and leave no
  // packages.
  EXPECT_FALSE(index.Open(damaged, {dpkg_.Root(), StampOf(dpkg_.Path("status")), StampOf(dpkg_.Path("info"))}));
  EXPECT_TRUE(index.Packages().empty());
  EXPECT_NE(ReadFile(IndexFile()), damaged) << "written anew";
}

INSTANTIATE_TEST_SUITE_P(Damages, PackageIndexDamageTest, ::testing::ValuesIn(kDamages), testing::CaseName());

TEST_F(PackageIndexTest, AFifoInTheIndexsPlaceIsNotWaitedOn) {
  testing::UnwrittenFifo fifo(cache_, "portolan/dpkg-index");
  EXPECT_EQ(Found(Tool()), "does the work");
  EXPECT_FALSE(fifo.Done()) << "the FIFO was waited on";
}

// The packages that list each hash, as the index gives them.
std::vector<std::vector<std::string>> Listings(const PackageIndex& index, const std::vector<std::size_t>& hashes) {
  // For each hash, this gives one inner list of the package list names, in the order
  // ForEachListing yields them.
  std::vector<std::vector<std::string>> listings;
  for (const std::size_t hash : hashes) {
    listings.emplace_back();
    index.ForEachListing(hash, [&](const ListedPackage& package) { listings.back().push_back(package.List); });
  }
  return listings;
}

TEST(PackageIndexFileTest, WhatIsWrittenReadsBackForItsKeyOnly) {
  const IndexKey key{"/var/lib/dpkg", {true, 1, 2, 3, 4, 5}, {true, 6, 7, 8, 9, 10}};
  // Paths refer to these packages by position. The second package has no list name and the third
  // has an empty summary. No path refers to the second.
  const std::vector<ListedPackage> packages{
      {{"does the work", "Jane Doe"}, "a.list"}, {{"no list", ""}, ""}, {{"", "Zed"}, "z:amd64.list"}};
  // Hashes that share a bucket, paths listed by two packages, a path listed twice.
  const auto hash = [](std::size_t n) -> std::size_t { return n * 0x9E3779B97F4A7C15U; };
  // hash(7) lists package 0, then 2 twice, and the duplicate is kept. hash(3) gives 2 before 0,
  // the order written. hash(11) and 0 are listed by no path and give nothing.
  const std::vector<ListedPath> paths{{hash(1), 0}, {hash(7), 0}, {hash(3), 2}, {hash(7), 2},
                                      {hash(3), 0}, {hash(7), 2}, {hash(4), 2}};
  const std::string bytes = EncodeIndex(key, packages, paths);
  PackageIndex index;
  ASSERT_TRUE(index.Open(bytes, key));
  EXPECT_EQ(index.Packages(), packages);
  using Lists = std::vector<std::vector<std::string>>;
  EXPECT_EQ(Listings(index, {hash(1), hash(7), hash(3), hash(4), hash(11), 0}),
            (Lists{{"a.list"}, {"a.list", "z:amd64.list", "z:amd64.list"}, {"z:amd64.list", "a.list"}, {"z:amd64.list"}, {}, {}}));

  // A trailing slash on the root, a changed status stamp, or an empty lists stamp each make a
  // different key. Each must be refused, even after a successful Open, with nothing left from it.
  IndexKey otherRoot = key;
  otherRoot.Root += "/";
  IndexKey newerStatus = key;
  newerStatus.Status.ModifiedNanoseconds = 6;
  IndexKey noLists = key;
  noLists.Lists = {};
  for (const IndexKey& other : {otherRoot, newerStatus, noLists}) {
    EXPECT_FALSE(index.Open(bytes, other));
    EXPECT_TRUE(index.Packages().empty());
    EXPECT_EQ(Listings(index, {hash(7)}), (Lists{{}}));
  }
  // An index with no packages or paths still opens, and gives nothing for any hash, zero included.
  const std::string empty = EncodeIndex(key, {}, {});
  ASSERT_TRUE(index.Open(empty, key));
  EXPECT_EQ(Listings(index, {0, hash(7)}), (Lists{{}, {}}));
}

TEST(PackageOwnerTest, NoDatabaseGivesNothing) {
  FixtureTree files;
  files.Write("usr/bin/env", "");
  OwnerLookup owners("/nonexistent/dpkg", files.Root());
  const OwnerIdentity owner = owners.Of(files.Path("usr/bin/env"));
  // The path is still given as the owner's, but without a database there is no description or
  // company.
  EXPECT_EQ(owner.FilePath, files.Path("usr/bin/env"));
  EXPECT_EQ(owner.FileDescription, "");
  EXPECT_EQ(owner.Company, "");
}

}  // namespace
}  // namespace portolan::linux
