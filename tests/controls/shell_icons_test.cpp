/*
 * Checks the program's icon list against the shell's real system image lists. The shell gives each
 * path an index into its system list, taken from the file's own icon or from its name's type.
 * TImageListEx copies each distinct system icon into a list of its own, numbering the copies from
 * 0 in the order they are first asked for. The tests pin down that numbering and its reuse for
 * paths that look alike, odd and missing names, icons the shell adds after the list exists, lists
 * of any icon size, and the system list staying alive after the program's list is gone.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "controls/image_list_ex.h"
#include "controls/system_icons.h"
#include "ui/image_list.h"

// The program icon list over the shell's real system image lists and the
// common controls' image lists.

namespace portolan {
namespace {

// One named path for a parameterised test; Name becomes the case's suffix through CaseName, so it
// holds only letters.
struct PathCase {
  const char* Name;
  std::string Path;
};

// Files of the common types, present or not. Wine's prefix holds the first three.
const std::vector<PathCase> kCommonPaths = {
    {"Exe", "C:\\windows\\notepad.exe"},
    {"Ini", "C:\\windows\\win.ini"},
    {"Dll", "C:\\windows\\system32\\kernel32.dll"},
    {"Txt", "C:\\users\\Public\\readme.txt"},
    {"MissingExe", "C:\\no such folder\\tool.exe"},
    {"MissingTxt", "Z:\\nowhere\\notes.txt"},
    {"NoType", "C:\\no such folder\\README"},
};

// Names the shell may meet that are no ordinary path.
const std::vector<PathCase> kOddPaths = {
    {"Empty", ""},
    {"Dot", "."},
    {"Folder", "C:\\windows"},
    {"Unc", "\\\\nohost\\share\\tool.exe"},
    {"Long", "C:\\" + std::string(5000, 'a') + ".txt"},
    {"ChineseName", "C:\\网络\\程序.exe"},
    {"Wildcards", "C:\\*?<>|.exe"},
};

// Names each instantiated case by its Name field, so a failure reads, for example,
// Shell/CommonPathTest.PathOfACommonTypeGetsAnIconOfTheSystemList/Exe rather than a bare number.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& tested) {
  return tested.param.Name;
}

class ShellIconsTest : public ::testing::Test {
 protected:
  // Counts the small system list (true asks for the small one), the list the shell's indices are
  // checked against below.
  std::int32_t SystemCount() { return peer->Count(shell->SystemImageList(true)); }

  // Both members outlive every TImageListEx a test builds, since those lists are locals of the
  // test body that borrow peer and shell by reference.
  std::unique_ptr<ui::ImageListPeer> peer = ui::MakeImageListPeer();
  std::unique_ptr<SystemIcons> shell = MakeSystemIcons();
};

class CommonPathTest : public ShellIconsTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(CommonPathTest, PathOfACommonTypeGetsAnIconOfTheSystemList) {
  const std::int32_t sysIndex = shell->IconIndex(GetParam().Path);
  // Puts the shell's own index into the test report, so runs on different systems can be compared.
  RecordProperty("system_index", sysIndex);
  EXPECT_GE(sysIndex, 0);
  EXPECT_LT(sysIndex, SystemCount());

  TImageListEx icons(nullptr, *peer, *shell);
  // A fresh list gives its first copied icon index 0, whatever the system index was; ASSERT stops
  // before GetIcon(0) reads an entry that may not exist.
  ASSERT_EQ(icons.GetIconIndex(GetParam().Path), 0);
  EXPECT_FALSE(icons.GetIcon(0).Empty());
}

INSTANTIATE_TEST_SUITE_P(Shell, CommonPathTest, ::testing::ValuesIn(kCommonPaths), CaseName<PathCase>);

class OddPathTest : public ShellIconsTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(OddPathTest, OddNameGetsAnIconOrNoneAndTheSameEachTime) {
  TImageListEx icons(nullptr, *peer, *shell);
  // An odd name may get no icon (a negative index); either way a second request must give the same
  // answer.
  const std::int32_t first = icons.GetIconIndex(GetParam().Path);
  RecordProperty("system_index", shell->IconIndex(GetParam().Path));
  EXPECT_EQ(icons.GetIconIndex(GetParam().Path), first);
  // The list holds one copied icon where the name got one and stays empty where it got none, so a
  // failed lookup adds nothing.
  EXPECT_EQ(icons.Count(), first >= 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Shell, OddPathTest, ::testing::ValuesIn(kOddPaths), CaseName<PathCase>);

// By name, a missing file gets the icon of its type, as any other file of
// that type does. (Wine reads a program that exists even then, where its
// type's icon is the file's own: Windows does not.)
TEST_F(ShellIconsTest, MissingFileGetsTheIconOfItsName) {
  // Two missing programs with different names share the .exe type's icon, and a missing ini shares
  // the real win.ini's icon.
  EXPECT_EQ(shell->IconIndex("C:\\nowhere\\notepad.exe"), shell->IconIndex("D:\\elsewhere\\tool.exe"));
  EXPECT_EQ(shell->IconIndex("C:\\nowhere\\win.ini"), shell->IconIndex("C:\\windows\\win.ini"));
}

// Programs that exist show pictures of their own, each its own; a program
// that is not there shows the picture of its name.
TEST_F(ShellIconsTest, ExistingProgramGetsItsOwnIcon) {
  // FileIconIndex reads the file itself: notepad and regedit exist and must have distinct icons,
  // and notepad's own icon must differ from the one a missing notepad.exe gets by name.
  const std::int32_t notepad = shell->FileIconIndex("C:\\windows\\notepad.exe");
  const std::int32_t regedit = shell->FileIconIndex("C:\\windows\\regedit.exe");
  const std::int32_t byName = shell->IconIndex("C:\\nowhere\\notepad.exe");
  RecordProperty("notepad", notepad);
  RecordProperty("regedit", regedit);
  RecordProperty("by_name", byName);
  EXPECT_GE(notepad, 0);
  EXPECT_GE(regedit, 0);
  EXPECT_NE(notepad, regedit);
  EXPECT_NE(notepad, byName);
  EXPECT_LT(notepad, SystemCount());
  EXPECT_EQ(shell->FileIconIndex("C:\\windows\\notepad.exe"), notepad) << "the same each time";

  TImageListEx icons(nullptr, *peer, *shell);
  // The program list numbers by first request: notepad 0, regedit 1, the by-name exe icon 2; the
  // second missing program has the same system index, so it reuses 2.
  EXPECT_EQ(icons.GetIconIndex("C:\\windows\\notepad.exe"), 0);
  EXPECT_EQ(icons.GetIconIndex("C:\\windows\\regedit.exe"), 1);
  EXPECT_EQ(icons.GetIconIndex("C:\\nowhere\\notepad.exe"), 2);
  EXPECT_EQ(icons.GetIconIndex("C:\\nowhere\\regedit.exe"), 2) << "two missing programs look alike";
}

class NoFileTest : public ShellIconsTest, public ::testing::WithParamInterface<PathCase> {};

// The empty path, a missing file and folders, present or not, must give a negative index, since
// there is no file for FileIconIndex to read.
TEST_P(NoFileTest, WhatIsNoReadableFileHasNoOwnIcon) { EXPECT_LT(shell->FileIconIndex(GetParam().Path), 0); }

INSTANTIATE_TEST_SUITE_P(Shell, NoFileTest,
                         ::testing::Values(PathCase{"Empty", ""},
                                           PathCase{"Missing", "C:\\nowhere\\tool.exe"},
                                           PathCase{"Folder", "C:\\windows"},
                                           PathCase{"MissingFolder", "C:\\nowhere\\"}),
                         CaseName<PathCase>);

TEST_F(ShellIconsTest, RepeatedRequestsDoNotGrowTheList) {
  TImageListEx icons(nullptr, *peer, *shell);
  std::vector<std::int32_t> firstRound;
  std::set<std::int32_t> systemIcons;
  for (const PathCase& c : kCommonPaths) {
    firstRound.push_back(icons.GetIconIndex(c.Path));
    const std::int32_t own = shell->FileIconIndex(c.Path);
    // Mirrors the choice the list is expected to make: a file's own icon where FileIconIndex finds
    // one, else its name's. The set then holds each system icon once, which is how many the list
    // should have copied.
    systemIcons.insert(own >= 0 ? own : shell->IconIndex(c.Path));
  }
  EXPECT_EQ(icons.Count(), static_cast<std::int32_t>(systemIcons.size()));
  // Three more rounds over the same paths must give the same indices and copy nothing new.
  for (int round = 0; round < 3; ++round) {
    std::vector<std::int32_t> again;
    for (const PathCase& c : kCommonPaths) {
      again.push_back(icons.GetIconIndex(c.Path));
    }
    EXPECT_EQ(again, firstRound);
  }
  EXPECT_EQ(icons.Count(), static_cast<std::int32_t>(systemIcons.size()));
}

// File types of the test's own, registered while the test runs, each with an
// icon of shell32.dll.
class OwnFileTypes {
 public:
  // For each number in icons, maps extension .portolantestN to type PortolanTest.TypeN and gives
  // that type a DefaultIcon of shell32.dll at that number; {3, 4} makes .portolantest0 use icon 3
  // and .portolantest1 icon 4.
  explicit OwnFileTypes(const std::vector<int>& icons) {
    for (std::size_t i = 0; i < icons.size(); ++i) {
      const std::string type = "PortolanTest.Type" + std::to_string(i);
      const std::string extension = ".portolantest" + std::to_string(i);
      Set(extension, type);
      Set(type + "\\DefaultIcon", "C:\\windows\\system32\\shell32.dll," + std::to_string(icons[i]));
      keys_.push_back(extension);
      keys_.push_back(type);
      Extensions.push_back(extension);
    }
  }
  OwnFileTypes(const OwnFileTypes&) = delete;
  OwnFileTypes& operator=(const OwnFileTypes&) = delete;
  // Removes each extension's and type's key together with all its subkeys, so a type's DefaultIcon
  // goes with it.
  ~OwnFileTypes() {
    for (const std::string& key : keys_) {
      RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str());
    }
  }

  std::vector<std::string> Extensions;

 private:
  static void Set(const std::string& key, const std::string& value) {
    // Sets the key's default value. The length counts the terminating null, which REG_SZ data
    // includes, and a failed write fails the test with the key named.
    ASSERT_EQ(RegSetKeyValueA(HKEY_CLASSES_ROOT, key.c_str(), nullptr, REG_SZ, value.c_str(),
                              static_cast<DWORD>(value.size() + 1)),
              ERROR_SUCCESS)
        << key;
  }

  // Extension and type keys, in the order they were written; the destructor deletes them in this
  // order.
  std::vector<std::string> keys_;
};

TEST_F(ShellIconsTest, IconsTheShellAddsLaterAreCopiedToo) {
  TImageListEx icons(nullptr, *peer, *shell);
  // The program list takes its first icon before the types exist, so the new types' icons must be
  // copied into a list that already exists.
  ASSERT_EQ(icons.GetIconIndex("C:\\windows\\notepad.exe"), 0) << "the view exists before the new types";

  const OwnFileTypes types({3, 4});
  // Read before any path of the new types is asked for, so a later larger count shows the icons
  // the shell adds on first request.
  const std::int32_t before = SystemCount();
  const std::string first = "C:\\nowhere\\a" + types.Extensions[0];
  const std::string second = "C:\\nowhere\\b" + types.Extensions[1];
  const std::set<std::int32_t> distinct = {shell->IconIndex("C:\\windows\\notepad.exe"),
                                           shell->IconIndex(first), shell->IconIndex(second)};
  // Without three distinct system icons, indices 1 and 2 below could not both be new entries.
  ASSERT_EQ(distinct.size(), 3U) << "each type has an icon of its own";
  EXPECT_GT(SystemCount(), before) << "the shell added the types' icons";

  EXPECT_EQ(icons.GetIconIndex(first), 1);
  EXPECT_EQ(icons.GetIconIndex(second), 2);
  // Another path of the first new type has the same system icon, so it reuses index 1 and the list
  // stays at three entries.
  EXPECT_EQ(icons.GetIconIndex("C:\\x\\y" + types.Extensions[0]), 1);
  EXPECT_EQ(icons.Count(), 3);
  for (std::int32_t index = 0; index < 3; ++index) {
    EXPECT_FALSE(icons.GetIcon(index).Empty()) << index;
  }
}

struct SizeCase {
  const char* Name;
  std::int32_t Width;
  std::int32_t Height;
};

class ShellSizeTest : public ShellIconsTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ShellSizeTest, ListOfAnySizeCopiesTheShellsIcons) {
  TImageListEx icons(nullptr, *peer, *shell);
  // The size is set before the first icon is copied, non-square cases included; the shell's icon
  // must still land, and the list must keep the size asked for.
  icons.SetWidth(GetParam().Width);
  icons.SetHeight(GetParam().Height);
  ASSERT_EQ(icons.GetIconIndex("C:\\windows\\notepad.exe"), 0);
  EXPECT_FALSE(icons.GetIcon(0).Empty());
  std::int32_t width = 0;
  std::int32_t height = 0;
  ASSERT_TRUE(peer->IconSize(icons.Handle(), width, height));
  EXPECT_EQ(width, GetParam().Width);
  EXPECT_EQ(height, GetParam().Height);
}

INSTANTIATE_TEST_SUITE_P(Shell, ShellSizeTest,
                         ::testing::Values(SizeCase{"Small", 16, 16}, SizeCase{"Large", 32, 32},
                                           SizeCase{"SmallWide", 16, 32}, SizeCase{"LargeFlat", 32, 16}),
                         CaseName<SizeCase>);

TEST_F(ShellIconsTest, SystemListsHaveTheirIconSizes) {
  // true asks for the small system list, expected to be 16 pixels square; false asks for the large
  // one, expected to be 32.
  for (const auto& [small, size] : {std::pair{true, 16}, std::pair{false, 32}}) {
    ui::TImageList view(nullptr, *peer);
    // The view wraps the shell's list handle instead of making a list of its own.
    view.SetHandle(shell->SystemImageList(small));
    view.SetShareImages(true);
    EXPECT_EQ(view.Width(), size) << small;
    EXPECT_EQ(view.Height(), size) << small;
  }
}

TEST_F(ShellIconsTest, SystemListOutlivesTheIconList) {
  // The handle is kept across the program list's lifetime. Afterwards the shell must return the
  // same handle, still holding icons, and a second program list must start numbering again at 0.
  const ui::NativeImageList system = shell->SystemImageList(true);
  {
    TImageListEx first(nullptr, *peer, *shell);
    for (const PathCase& c : kCommonPaths) {
      first.GetIconIndex(c.Path);
    }
    ASSERT_GT(first.Count(), 0);
  }
  EXPECT_EQ(shell->SystemImageList(true), system);
  EXPECT_GT(peer->Count(system), 0);

  TImageListEx second(nullptr, *peer, *shell);
  EXPECT_EQ(second.GetIconIndex("C:\\windows\\win.ini"), 0);
  EXPECT_FALSE(second.GetIcon(0).Empty());
}

}  // namespace
}  // namespace portolan
