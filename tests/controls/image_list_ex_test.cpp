/*
 * Tests how TImageListEx turns a file path into an index in its own image list. It asks the shell
 * for a system icon index, copies that image into its own list once per system icon, and remembers
 * the answer per path. Each test builds its fakes first and the list last, so the list is
 * destroyed before the fakes it uses. The list sits in an optional so that a test can destroy it
 * early. The tests cover lookup order, caching, retry after failed copies, size binding, loaded
 * images and ownership.
 */
#include "controls/image_list_ex.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/controls/fake_image_lists.h"

namespace portolan {
namespace {

using testing::FakeImageLists;
using testing::FakeShell;

// These must match the defaults in FakeShell::Indexes.
constexpr int kExe = 2;  // the fake shell's system indexes
constexpr int kTxt = 5;
constexpr int kDll = 7;

// Each instance is named after its Name field, so the names must be valid test-name text.
template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& tested) {
  return tested.param.Name;
}

class IconListTest : public ::testing::Test {
 protected:
  // The pictures of the list's own images.
  std::vector<int> OwnPictures() {
    // Before any icon has been copied the list may have no handle, and asking the fake about it
    // would fail the test.
    return icons->HandleAllocated() ? lists.Get(icons->Handle()).Pictures : std::vector<int>{};
  }

  FakeImageLists lists;
  FakeShell shell{lists};
  // Declared after the fakes, so it is destroyed first. The null argument means no owner.
  std::optional<TImageListEx> icons{std::in_place, nullptr, lists, shell};
};

TEST_F(IconListTest, PathWithoutSystemIconGivesNoIconAndMakesNothing) {
  // Every negative answer from the shell, down to the smallest, comes out as -1.
  for (const std::int32_t answer : {-1, -2, INT32_MIN}) {
    shell.Indexes["zzz"] = answer;
    EXPECT_EQ(icons->GetIconIndex("C:\\data\\file.zzz"), -1) << answer;
  }
  // The fake finds no dot in either path, so both give -1.
  EXPECT_EQ(icons->GetIconIndex(""), -1);
  EXPECT_EQ(icons->GetIconIndex("C:\\no type"), -1);

  EXPECT_TRUE(shell.ListRequests.empty()) << "no view of a system list";
  EXPECT_TRUE(lists.Created().empty());
  EXPECT_EQ(lists.Copies(), 0);
  EXPECT_EQ(icons->Count(), 0);
}

struct RequestCase {
  const char* Name;
  std::vector<std::string> Paths;
  std::vector<std::int32_t> Answers;
  // System icons in the order their copies stand in the list.
  std::vector<int> Copied;
};

// Answers are indexes in the own list, and Copied holds system indexes. The test turns each into
// the small picture 100 + index.
class IconRequestTest : public IconListTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(IconRequestTest, EachDistinctSystemIconIsCopiedOnceInOrderOfFirstRequest) {
  const RequestCase& c = GetParam();
  std::vector<std::int32_t> answers;
  for (const std::string& path : c.Paths) {
    answers.push_back(icons->GetIconIndex(path));
  }
  EXPECT_EQ(answers, c.Answers);

  std::vector<int> pictures;
  for (const int sysIndex : c.Copied) {
    pictures.push_back(FakeShell::kSmallPicture + sysIndex);
  }
  EXPECT_EQ(OwnPictures(), pictures);
  EXPECT_EQ(icons->Count(), static_cast<std::int32_t>(c.Copied.size()));
  EXPECT_EQ(lists.Copies(), static_cast<int>(c.Copied.size()));
  EXPECT_EQ(lists.LiveIcons(), 0U) << "every temporary icon destroyed";
  // A single request for the small list, which the default size binds.
  EXPECT_EQ(shell.ListRequests, std::vector<bool>{true}) << "one view, made at the first icon";
}

// In NewIconsTakeTheNextIndex, a.exe copies kExe to 0 and b.txt copies kTxt to 1. c.exe reuses 0,
// and d.dll copies kDll to 2.
INSTANTIATE_TEST_SUITE_P(
    Requests, IconRequestTest,
    ::testing::ValuesIn(std::vector<RequestCase>{
        {"OnePath", {"C:\\Windows\\notepad.exe"}, {0}, {kExe}},
        {"TwoPathsOfOneType", {"C:\\a\\one.exe", "D:\\other place\\two.exe"}, {0, 0}, {kExe}},
        {"SamePathAgainAndAgain", {"C:\\x.txt", "C:\\x.txt", "C:\\x.txt"}, {0, 0, 0}, {kTxt}},
        {"NewIconsTakeTheNextIndex",
         {"a.exe", "b.txt", "c.exe", "d.dll", "e.txt", "f.dll"},
         {0, 1, 0, 2, 1, 2},
         {kExe, kTxt, kDll}},
        {"PathsWithoutIconLeaveNoGap",
         {"a.zzz", "b.txt", "", "c.exe", "b.txt"},
         {-1, 0, -1, 1, 0},
         {kTxt, kExe}},
    }),
    CaseName<RequestCase>);

// A file the shell can read shows its own icon; a path it cannot read, or
// whose file gives none, the icon of its name.
struct OwnIconCase {
  const char* Name;
  std::map<std::string, std::int32_t> Files;  // readable paths and their own system icons
  std::vector<std::string> Paths;
  std::vector<std::int32_t> Answers;
  std::vector<int> Copied;
};

class OwnIconTest : public IconListTest, public ::testing::WithParamInterface<OwnIconCase> {};

// The file's own index is tried first. The name's index is used only when that answer is -1.
// Copies are shared by system index, not by path.
TEST_P(OwnIconTest, ReadableFilesShowTheirOwnIcons) {
  const OwnIconCase& c = GetParam();
  shell.FileIndexes = c.Files;
  std::vector<std::int32_t> answers;
  for (const std::string& path : c.Paths) {
    answers.push_back(icons->GetIconIndex(path));
  }
  EXPECT_EQ(answers, c.Answers);
  std::vector<int> pictures;
  for (const int sysIndex : c.Copied) {
    pictures.push_back(FakeShell::kSmallPicture + sysIndex);
  }
  EXPECT_EQ(OwnPictures(), pictures);
}

// In MissingProgramShowsItsTypesIcon, three.exe is not a readable file, so it falls back to kExe
// at 0. one.exe gets its own icon 8 at 1, and four.exe reuses 0.
INSTANTIATE_TEST_SUITE_P(
    Files, OwnIconTest,
    ::testing::ValuesIn(std::vector<OwnIconCase>{
        {"TwoProgramsTwoIcons",
         {{"C:\\a\\one.exe", 8}, {"C:\\b\\two.exe", 9}},
         {"C:\\a\\one.exe", "C:\\b\\two.exe", "C:\\a\\one.exe"},
         {0, 1, 0},
         {8, 9}},
        {"MissingProgramShowsItsTypesIcon",
         {{"C:\\a\\one.exe", 8}},
         {"C:\\gone\\three.exe", "C:\\a\\one.exe", "C:\\gone\\four.exe"},
         {0, 1, 0},
         {kExe, 8}},
        {"FileWithoutOwnIconShowsItsTypesIcon",
         {{"C:\\a\\notes.txt", -1}},
         {"C:\\a\\notes.txt"},
         {0},
         {kTxt}},
        {"ProgramsSharingAnIconShareItsCopy",
         {{"C:\\a\\one.exe", 8}, {"C:\\b\\copy of one.exe", 8}},
         {"C:\\a\\one.exe", "C:\\b\\copy of one.exe"},
         {0, 0},
         {8}},
    }),
    CaseName<OwnIconCase>);

// Painting asks for every row's icon again and again: the shell hears of
// each path once, also of a path that has no icon at all.
TEST_F(IconListTest, ShellIsAskedOncePerPath) {
  // Four kinds of path: a readable file, an unreadable file whose name has an icon, a name with no
  // icon, and the empty path. Negative answers are cached as well.
  shell.FileIndexes = {{"C:\\a\\one.exe", 8}};
  const std::vector<std::string> paths = {"C:\\a\\one.exe", "C:\\gone\\two.exe", "C:\\x.zzz", ""};
  std::vector<std::int32_t> first;
  for (const std::string& path : paths) {
    first.push_back(icons->GetIconIndex(path));
  }
  for (int paint = 0; paint < 5; ++paint) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
      EXPECT_EQ(icons->GetIconIndex(paths[i]), first[i]) << paths[i];
    }
  }
  EXPECT_EQ(first, (std::vector<std::int32_t>{0, 1, -1, -1}));
  // This check must come before the loop below, because operator[] there inserts each path with a
  // count of 0.
  EXPECT_EQ(shell.NameRequests.count("C:\\a\\one.exe"), 0U) << "a readable file is not asked for by name";
  for (const std::string& path : paths) {
    EXPECT_EQ(shell.FileRequests[path], 1) << path;
    EXPECT_LE(shell.NameRequests[path], 1) << path;
  }
}

// An icon that could not be copied is not kept: its path is asked for again
// until the copy succeeds, and then no more.
TEST_F(IconListTest, FailedCopyIsAskedForAgain) {
  shell.FileIndexes = {{"C:\\a\\one.exe", 8}};
  // Each failed add answers -1 and is not cached, so the third call asks the shell again and
  // succeeds. The fourth call is served from the cache.
  lists.FailAdds = 2;
  EXPECT_EQ(icons->GetIconIndex("C:\\a\\one.exe"), -1);
  EXPECT_EQ(icons->GetIconIndex("C:\\a\\one.exe"), -1);
  EXPECT_EQ(icons->GetIconIndex("C:\\a\\one.exe"), 0);
  EXPECT_EQ(icons->GetIconIndex("C:\\a\\one.exe"), 0);
  EXPECT_EQ(shell.FileRequests["C:\\a\\one.exe"], 3);
  // The copied icon is destroyed even when adding it fails.
  EXPECT_EQ(lists.LiveIcons(), 0U);
}

class LoadedListTest : public IconListTest, public ::testing::WithParamInterface<int> {};

TEST_P(LoadedListTest, CopiesFollowTheImagesLoadedWithTheForm) {
  const int loaded = GetParam();
  std::vector<int> pictures;
  for (int i = 0; i < loaded; ++i) {
    pictures.push_back(900 + i);
    // Images added before Loaded stand for the form's design-time images. The copies must be
    // placed after them.
    ASSERT_EQ(icons->AddIcon(ui::TIcon(lists, lists.MakeIcon(900 + i))), i);
  }
  icons->Loaded();

  EXPECT_EQ(icons->GetIconIndex("a.txt"), loaded);
  EXPECT_EQ(icons->GetIconIndex("b.exe"), loaded + 1);
  EXPECT_EQ(icons->GetIconIndex("c.txt"), loaded);
  EXPECT_EQ(icons->GetIconIndex("d.exe"), loaded + 1);

  pictures.push_back(FakeShell::kSmallPicture + kTxt);
  pictures.push_back(FakeShell::kSmallPicture + kExe);
  EXPECT_EQ(OwnPictures(), pictures);
}

INSTANTIATE_TEST_SUITE_P(LoadedImages, LoadedListTest, ::testing::Values(0, 1, 3));

struct SizeCase {
  std::int32_t Width;
  std::int32_t Height;
  bool Small;
};

class ListSizeTest : public IconListTest, public ::testing::WithParamInterface<SizeCase> {};

// Only the width chooses the system list, never the height. The own list keeps its set size
// whichever system list is bound.
TEST_P(ListSizeTest, OnlyWidth16BindsTheSmallSystemList) {
  const SizeCase& c = GetParam();
  icons->SetWidth(c.Width);
  icons->SetHeight(c.Height);

  EXPECT_EQ(icons->GetIconIndex("a.dll"), 0);
  EXPECT_EQ(shell.ListRequests, std::vector<bool>{c.Small});
  const int picture = (c.Small ? FakeShell::kSmallPicture : FakeShell::kLargePicture) + kDll;
  EXPECT_EQ(OwnPictures(), std::vector<int>{picture});
  EXPECT_EQ(icons->Width(), c.Width) << "the list keeps its own size";
  EXPECT_EQ(icons->Height(), c.Height);
  EXPECT_EQ(lists.Get(icons->Handle()).Width, c.Width);
  EXPECT_EQ(lists.Get(icons->Handle()).Height, c.Height);
  EXPECT_EQ(lists.Created().size(), 1U) << "the view makes no list of its own";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ListSizeTest,
                         ::testing::Values(SizeCase{16, 16, true}, SizeCase{16, 32, true},
                                           SizeCase{16, 8, true}, SizeCase{32, 32, false},
                                           SizeCase{32, 16, false}, SizeCase{15, 16, false},
                                           SizeCase{17, 16, false}, SizeCase{48, 48, false}));

struct FaultCase {
  const char* Name;
  void (*Arm)(FakeImageLists&, FakeShell&);
};

class FailedCopyTest : public IconListTest, public ::testing::WithParamInterface<FaultCase> {};

// Armed faults: the copy fails, the add fails, the own list cannot be made, or the index lies
// outside the system list. Index 10 is one past its last image.
TEST_P(FailedCopyTest, FailedCopyAnswersNoIconIsNotRememberedAndIsRetried) {
  GetParam().Arm(lists, shell);
  EXPECT_EQ(icons->GetIconIndex("a.exe"), -1);
  // Reset every fault, since some are not used up by a single request (FailCreate stays set).
  lists.FailCopies = 0;
  lists.FailAdds = 0;
  lists.FailCreate = false;
  shell.Indexes["exe"] = kExe;

  // The failed a.exe left no entry, so b.txt takes 0 and a.exe, asked again, takes 1.
  EXPECT_EQ(icons->GetIconIndex("b.txt"), 0) << "the failed icon holds no place";
  EXPECT_EQ(icons->GetIconIndex("a.exe"), 1) << "tried again";
  EXPECT_EQ(icons->GetIconIndex("c.exe"), 1);
  EXPECT_EQ(icons->GetIconIndex("b.txt"), 0);
  EXPECT_EQ(OwnPictures(),
            (std::vector<int>{FakeShell::kSmallPicture + kTxt, FakeShell::kSmallPicture + kExe}));
  EXPECT_EQ(lists.LiveIcons(), 0U) << "every temporary icon destroyed, also after a failed add";
}

// The fake's CopyIcon indexes with at(), so an out-of-range copy would throw. These cases expect
// -1 instead.
INSTANTIATE_TEST_SUITE_P(
    Faults, FailedCopyTest,
    ::testing::Values(
        FaultCase{"IconCannotBeCopied", [](FakeImageLists& l, FakeShell&) { l.FailCopies = 1; }},
        FaultCase{"IconCannotBeAdded", [](FakeImageLists& l, FakeShell&) { l.FailAdds = 1; }},
        FaultCase{"OwnListCannotBeMade", [](FakeImageLists& l, FakeShell&) { l.FailCreate = true; }},
        FaultCase{"IndexBeyondTheSystemList",
                  [](FakeImageLists&, FakeShell& s) { s.Indexes["exe"] = FakeShell::kSystemIcons; }},
        FaultCase{"IndexFarBeyondTheSystemList",
                  [](FakeImageLists&, FakeShell& s) { s.Indexes["exe"] = INT32_MAX; }}),
    CaseName<FaultCase>);

TEST_F(IconListTest, NoSystemListGivesNoIconWithoutHarm) {
  // SystemImageList now answers 0, the handle the fake's Create gives for no list.
  shell.Small = 0;
  EXPECT_EQ(icons->GetIconIndex("a.exe"), -1);
  EXPECT_EQ(icons->GetIconIndex("a.exe"), -1);
  EXPECT_EQ(icons->Count(), 0);
  EXPECT_EQ(lists.Copies(), 0);
  icons.reset();
  // No own list was ever made, so there is nothing to destroy.
  EXPECT_TRUE(lists.Destroyed().empty());
}

TEST_F(IconListTest, DestroyingTheListKeepsTheSystemListsForTheNextList) {
  ASSERT_EQ(icons->GetIconIndex("a.exe"), 0);
  lists.FailAdds = 1;
  // A failed add after a successful copy, so the reset below must still leave no icons alive.
  ASSERT_EQ(icons->GetIconIndex("b.txt"), -1);
  const ui::NativeImageList own = icons->Handle();

  icons.reset();
  // Only the own list is destroyed. The shell's lists were made outside the program and stay
  // alive.
  EXPECT_EQ(lists.Destroyed(), std::vector<ui::NativeImageList>{own});
  EXPECT_TRUE(lists.Exists(shell.Small));
  EXPECT_TRUE(lists.Exists(shell.Large));
  EXPECT_EQ(lists.LiveIcons(), 0U);

  // A new list gets a fresh own list and numbers its copies again from 0.
  TImageListEx second(nullptr, lists, shell);
  EXPECT_EQ(second.GetIconIndex("c.txt"), 0);
  EXPECT_EQ(second.GetIconIndex("d.exe"), 1);
  EXPECT_EQ(lists.Get(second.Handle()).Pictures,
            (std::vector<int>{FakeShell::kSmallPicture + kTxt, FakeShell::kSmallPicture + kExe}));
}

TEST_F(IconListTest, OwnerFreesTheListItMade) {
  auto form = std::make_unique<ui::TComponent>();
  // The form owns the list it creates, so resetting the form must destroy the own list once.
  TImageListEx& owned = form->Create<TImageListEx>(lists, shell);
  ASSERT_EQ(owned.GetIconIndex("a.exe"), 0);
  const ui::NativeImageList own = owned.Handle();

  form.reset();
  EXPECT_EQ(lists.Destroyed(), std::vector<ui::NativeImageList>{own});
  EXPECT_TRUE(lists.Exists(shell.Small));
}

}  // namespace
}  // namespace portolan
