// The user's own files as root meets them when it runs with another user's
// environment: nothing is written through that user's links, into that
// user's directories or over that user's files, and a file that user could
// have crafted is not read as the program's own. Temporary files left by a
// killed writer go with the next write.

#include "linux/owned_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "linux/ini_file.h"
#include "linux/package_index_file.h"
#include "linux/proc_files.h"
#include "tests/linux/fixture_tree.h"
#include "tests/linux/second_user.h"

namespace portolan::linux {
namespace {

using testing::CaseName;
using testing::FixtureTree;
using testing::SecondUser;

// The text of root's victim file, which every hostile case must leave byte for byte as it was.
const std::string kVictimText = "root's own\n";

// Lists every path under root, recursively, sorted so that two listings compare equal whatever
// order the directory iteration takes. The iterator does not follow directory links, so a link
// appears as one entry and its target is not walked. Comparing the listings before and after a
// write shows whether any file, link or directory was made.
std::vector<std::string> Everything(const std::string& root) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    names.push_back(entry.path().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ---- Another user's places -----------------------------------------------------------

// A settings path in a tree that holds a file only root may touch,
// `victim`, and `rootdir/`, a directory of root's.
struct HostileCase {
  std::string Name;
  // Builds the case's arrangement in the tree, handing parts to the second user where the case
  // needs it, and returns the settings path that both writers are given.
  std::function<std::string(const FixtureTree&, const SecondUser&)> Make;
};

class HostilePlaceTest : public ::testing::TestWithParam<HostileCase> {
 protected:
  // Skips when no second user can be had, with the reason Missing gives. The victim is made 0600
  // so that only its owner may touch it. Home and home/.config are handed to the user, so every
  // case starts inside that user's directories.
  void SetUp() override {
    if (!user.Missing().empty()) {
      GTEST_SKIP() << user.Missing();
    }
    tree.Write("victim", kVictimText);
    ASSERT_EQ(::chmod(tree.Path("victim").c_str(), 0600), 0);
    std::filesystem::create_directories(tree.Path("rootdir"));
    // The user's home.
    std::filesystem::create_directories(tree.Path("home/.config"));
    user.Own(tree.Path("home"));
    user.Own(tree.Path("home/.config"));
  }

  SecondUser user;
  FixtureTree tree;
};

// Both writers must refuse the path, and the victim and the whole tree must be unchanged
// afterwards.
TEST_P(HostilePlaceTest, NothingIsWrittenAndTheOptionsStillRead) {
  const std::string path = GetParam().Make(tree, user);
  const std::vector<std::string> before = Everything(tree.Root());

  EXPECT_FALSE(WriteIniValue(path, "Set", "ShowLocal", "0"));
  EXPECT_FALSE(WriteFileWhole(path, "index"));

  EXPECT_EQ(ReadFile(tree.Path("victim")), kVictimText);
  EXPECT_EQ(Everything(tree.Root()), before) << "a file or directory was made";
  // What the user keeps there is read: only writing is refused.
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path))) {
    EXPECT_EQ(ReadIniValue(path, "Set", "ShowLocal"), "1");
    // ReadIniValue reads the user's file, but ReadOwnedFile must not take it as the program's own,
    // even well within its 1000-byte limit.
    EXPECT_EQ(ReadOwnedFile(path, 1000), std::nullopt) << "a file the user could craft";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, HostilePlaceTest,
    ::testing::ValuesIn(std::vector<HostileCase>{
        {"UsersLinkAtTheFileToRootsFile",
         [](const FixtureTree& tree, const SecondUser& user) {
           // The settings file is the user's link to root's victim, so writing through it would
           // overwrite the victim.
           tree.Link("home/.config/Portolan.ini", tree.Path("victim"));
           user.Own(tree.Path("home/.config/Portolan.ini"));
           return tree.Path("home/.config/Portolan.ini");
         }},
        {"UsersLinkAtTheFileToAMissingFile",
         [](const FixtureTree& tree, const SecondUser& user) {
           // A dangling link whose target would be a new file in root's directory. Following it
           // would create rootdir/new.ini, which the before and after listings would show.
           tree.Link("home/.config/Portolan.ini", tree.Path("rootdir/new.ini"));
           user.Own(tree.Path("home/.config/Portolan.ini"));
           return tree.Path("home/.config/Portolan.ini");
         }},
        {"UsersDirectoryWithoutOurs",
         [](const FixtureTree& tree, const SecondUser&) { return tree.Path("home/.config/portolan/Portolan.ini"); }},
        {"UsersDirectoryWithTheFileMissing",
         [](const FixtureTree& tree, const SecondUser&) { return tree.Path("home/.config/Portolan.ini"); }},
        {"UsersLinkedDirectoryToRootsDirectory",
         [](const FixtureTree& tree, const SecondUser& user) {
           // A link the user owns at the place of the program's directory, pointing into root's
           // directory. Writing through it would put a file in rootdir.
           tree.Link("home/.config/portolan", tree.Path("rootdir"));
           user.Own(tree.Path("home/.config/portolan"));
           return tree.Path("home/.config/portolan/Portolan.ini");
         }},
        {"UsersFileInRootsDirectory",
         [](const FixtureTree& tree, const SecondUser& user) {
           // A file the user owns inside root's directory; the directory is root's but the file is
           // not.
           tree.Write("rootdir/Portolan.ini", "[Set]\nShowLocal=1\n");
           user.Own(tree.Path("rootdir/Portolan.ini"));
           return tree.Path("rootdir/Portolan.ini");
         }},
        {"UsersFileInUsersDirectory",
         [](const FixtureTree& tree, const SecondUser& user) {
           // A file the user owns in the user's own directory, with ShowLocal=1 so the read check
           // has something to find.
           tree.Write("home/.config/Portolan.ini", "[Set]\nShowLocal=1\n");
           user.Own(tree.Path("home/.config/Portolan.ini"));
           return tree.Path("home/.config/Portolan.ini");
         }},
        {"RootsLinkIntoUsersDirectory",
         [](const FixtureTree& tree, const SecondUser&) {
           // Root owns this link, but the place it reaches is the user's directory, so writing
           // there is refused as well.
           tree.Link("rootdir/portolan", tree.Path("home/.config"));
           return tree.Path("rootdir/portolan/Portolan.ini");
         }},
        {"RootsDirectoryAllMayWriteWithoutStickyBit",
         [](const FixtureTree& tree, const SecondUser&) {
           // A root directory that every user may write and that lacks the sticky bit (0777), so
           // any user could replace its entries.
           std::filesystem::create_directories(tree.Path("open"));
           ::chmod(tree.Path("open").c_str(), 0777);
           return tree.Path("open/Portolan.ini");
         }},
    }),
    CaseName());

// The same places, made by root itself or the shared sticky directory: the
// user's own in every step.
TEST(OwnedFileTest, RootsOwnPlacesAreWritten) {
  // Every step here belongs to root or lies in a sticky directory, so both writers must succeed.
  const FixtureTree tree;
  tree.Write("dotfiles/portolan.ini", "[Set]\nShowLocal=1\n");
  // A relative link from config to dotfiles, reached through a second link from linked to config.
  // The write goes through both links and lands in dotfiles/portolan.ini.
  tree.Link("config/Portolan.ini", "../dotfiles/portolan.ini");
  tree.Link("linked", tree.Path("config"));
  std::filesystem::create_directories(tree.Path("shared"));
  // 01777 gives a sticky directory that every user may write, like /tmp. The cache directory under
  // it does not exist yet, and WriteFileWhole must make it.
  ASSERT_EQ(::chmod(tree.Path("shared").c_str(), 01777), 0);

  EXPECT_TRUE(WriteIniValue(tree.Path("linked/Portolan.ini"), "Set", "ShowLocal", "0"));
  EXPECT_EQ(ReadFile(tree.Path("dotfiles/portolan.ini")), "[Set]\nShowLocal=0\n");
  EXPECT_TRUE(WriteFileWhole(tree.Path("shared/cache/dpkg-index"), "index"));
  EXPECT_EQ(ReadOwnedFile(tree.Path("shared/cache/dpkg-index"), 1000), "index");
  // "index" is 5 bytes, which is over a limit of 4, so nothing is returned.
  EXPECT_EQ(ReadOwnedFile(tree.Path("shared/cache/dpkg-index"), 4), std::nullopt) << "larger than the limit";
}

// ---- Temporary files left behind ----------------------------------------------------

struct TemporaryNameCase {
  std::string Name;
  // A directory entry's name, checked as a possible temporary of Portolan.ini.
  std::string Entry;
  // Whether IsTemporaryOf should take the entry for a temporary of Portolan.ini.
  bool Ours;
};

class TemporaryNameTest : public ::testing::TestWithParam<TemporaryNameCase> {};

TEST_P(TemporaryNameTest, OnlyTheWritersOwnNamingCounts) {
  EXPECT_EQ(IsTemporaryOf(GetParam().Entry, "Portolan.ini"), GetParam().Ours);
}

// The accepted form, as these cases show, is an optional leading dot, the file's own name, a dot,
// then exactly six letters or digits. Five or seven characters, a '-', another base name, or a
// missing dot are all rejected.
INSTANTIATE_TEST_SUITE_P(Names, TemporaryNameTest,
                         ::testing::ValuesIn(std::vector<TemporaryNameCase>{
                             {"Hidden", ".Portolan.ini.a1B2c3", true},
                             {"Plain", "Portolan.ini.Zz9900", true},
                             {"TheFileItself", "Portolan.ini", false},
                             {"FiveLetters", ".Portolan.ini.a1B2c", false},
                             {"SevenLetters", ".Portolan.ini.a1B2c3d", false},
                             {"NotALetter", ".Portolan.ini.a1B2c-", false},
                             {"AnotherFile", ".Other.ini.a1B2c3", false},
                             {"NoDot", ".Portolan.inia1B2c3x", false},
                         }),
                         CaseName());

// Every leftover name has a six-character suffix and so matches the naming. The entries differ
// only in age, kind, owner and base file. Only an old regular file of root's named after the file
// being written may be removed.
TEST(OwnedFileTest, StaleTemporariesOfOurNameGoWithTheNextWrite) {
  const FixtureTree tree;
  tree.Write("Portolan.ini", "[Set]\nShowLocal=1\n");
  for (const char* name : {".Portolan.ini.stale1", "dpkg-index.stale2", ".Portolan.ini.fresh1",
                           ".Other.ini.stale3", ".Portolan.ini.ofuser"}) {
    tree.Write(name, "partial");
  }
  std::filesystem::create_directories(tree.Path(".Portolan.ini.subdir"));
  // Five minutes back counts as stale; the files written just now, like fresh1, count as recent.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
  for (const char* name : {".Portolan.ini.stale1", "dpkg-index.stale2", ".Other.ini.stale3",
                           ".Portolan.ini.ofuser", ".Portolan.ini.subdir"}) {
    std::filesystem::last_write_time(tree.Path(name), old);
  }
  const SecondUser user;
  // Without a second user, ofuser stays root's and stale and is removed, so its expected presence
  // follows whether a user exists.
  if (user.Missing().empty()) {
    user.Own(tree.Path(".Portolan.ini.ofuser"));
  }

  ASSERT_TRUE(WriteIniValue(tree.Path("Portolan.ini"), "Set", "ShowLocal", "0"));
  EXPECT_FALSE(std::filesystem::exists(tree.Path(".Portolan.ini.stale1")));
  EXPECT_TRUE(std::filesystem::exists(tree.Path(".Portolan.ini.fresh1"))) << "another writer's, at work";
  EXPECT_TRUE(std::filesystem::exists(tree.Path("dpkg-index.stale2"))) << "another file's";
  EXPECT_TRUE(std::filesystem::exists(tree.Path(".Other.ini.stale3")));
  EXPECT_TRUE(std::filesystem::exists(tree.Path(".Portolan.ini.subdir")));
  EXPECT_EQ(std::filesystem::exists(tree.Path(".Portolan.ini.ofuser")), user.Missing().empty())
      << "another user's file is left alone";

  // A write of dpkg-index removes the stale temporary of that name, which the ini write left
  // alone.
  ASSERT_TRUE(WriteFileWhole(tree.Path("dpkg-index"), "index"));
  EXPECT_FALSE(std::filesystem::exists(tree.Path("dpkg-index.stale2")));
}

// A writer killed while it writes leaves its temporary file and the old
// settings whole.
TEST(OwnedFileTest, AWriterKilledWhileWritingLeavesTheFileWhole) {
  const FixtureTree tree;
  const std::string path = tree.Path("Portolan.ini");
  tree.Write("Portolan.ini", "[Set]\nShowLocal=1\n");
  for (int round = 0; round < 20; ++round) {
    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
      for (int i = 0;; ++i) {
        // The child writes 64 KiB notes forever, cycling the letter each round, and never returns.
        // The parent kills it after 1 ms in the first round up to 14.3 ms in the last, so the kill
        // lands at different points of a write.
        WriteIniValue(path, "Set", "Note", std::string(std::size_t{1} << 16, static_cast<char>('a' + i % 26)));
      }
    }
    ::usleep(static_cast<useconds_t>(1000 + round * 700));
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);
    // The old option must survive every kill, so a write never leaves the file half replaced.
    EXPECT_EQ(ReadIniValue(path, "Set", "ShowLocal"), "1");
    // The note may be absent if the child died before its first write finished. When present, it
    // must be whole at 65536 bytes, never a partial write.
    if (const std::optional<std::string> note = ReadIniValue(path, "Set", "Note")) {
      EXPECT_EQ(note->size(), std::size_t{1} << 16);
    }
  }
}

}  // namespace
}  // namespace portolan::linux
