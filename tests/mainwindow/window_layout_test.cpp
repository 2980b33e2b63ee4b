// The window remembers how it was left: its place, size and state, its
// columns' widths and order and its sort, kept in the settings file's section
// "Window" as it closes and taken on at the next start, each stored entry
// checked on its own.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mainwindow/columns.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/param_name.h"

namespace portolan::testing {
namespace {

using ui::TBounds;
using ui::TNormalPlace;
using ui::TPoint;
using ui::TSortDirection;
using ui::TWindowState;

// The layout of a window that nothing was stored for.
WindowLayout DefaultLayout() {
  WindowLayout layout{.place = TNormalPlace{std::nullopt, 746, 433},
                      .state = TWindowState::Normal,
                      .widths = {},
                      .order = StartOrder(),
                      .sortColumn = 1,
                      .sortDirection = TSortDirection::Ascending};
  for (const ColumnInfo& column : kColumns) {
    layout.widths.push_back(column.width);
  }
  return layout;
}

// A window made anew over the same desktop, as at the next start.
class WindowLayoutTest : public ListTest {
 protected:
  WindowLayout NextStart() {
    TFormPortolan next(desktop.Get());
    next.DoCreate();
    return next.Layout();
  }
  void Store(const std::map<std::string, std::string>& keys) {
    for (const auto& [key, value] : keys) {
      desktop.settings.Values["Window." + key] = value;
    }
  }
  void CloseWithYes() {
    desktop.messages.Answers = {true};
    ASSERT_TRUE(form.Close());
  }
};

TEST_F(WindowLayoutTest, WithoutAStoredLayoutTheWindowStartsAsDescribed) {
  Fill({});
  EXPECT_EQ(form.Layout(), DefaultLayout());
}

// The user moves, resizes and maximises the window, drags dividers and a
// header, sorts, shows the file columns and moves one of them; after a close
// the next start shows all of it as it was left.
TEST_F(WindowLayoutTest, WhatTheUserLeftComesBackAtTheNextStart) {
  Fill({Tcp("1"), Tcp("2")});
  form.PlacementShown(TNormalPlace{TPoint{120, 64}, 900, 520}, TWindowState::Maximized);
  ui::TTreeHeader& header = form.VTS.Header();
  header.SetColumnWidth(ColumnIndex(Col::FilePath), 400);
  header.SetColumnWidth(ColumnIndex(Col::Process), 75);
  header.MoveColumn(ColumnIndex(Col::RemotePort), 0);
  form.CBShowInfo.SetChecked(true);
  header.MoveColumn(ColumnIndex(Col::Company), 1);
  form.VTS.HeaderClick(ColumnIndex(Col::LocalPort));  // descending, as it follows the ascending sort
  const WindowLayout left = form.Layout();
  CloseWithYes();

  const WindowLayout next = NextStart();
  EXPECT_EQ(next, left);
  EXPECT_EQ(next.place, (TNormalPlace{TPoint{120, 64}, 900, 520}));
  EXPECT_EQ(next.state, TWindowState::Maximized);
  EXPECT_EQ(next.widths[ColumnIndex(Col::FilePath)], 400);
  EXPECT_EQ(next.sortColumn, ColumnIndex(Col::LocalPort));
  EXPECT_EQ(next.sortDirection, TSortDirection::Descending);
  // Plain keys a user can read; the hidden columns keep their places.
  const std::map<std::string, std::string>& file = desktop.settings.Values;
  EXPECT_EQ(file.at("Window.ColumnOrder"), "0,7,2,12,1,3,4,5,6,14,8,9,10,11,13");
  EXPECT_EQ(file.at("Window.Left"), "120");
  EXPECT_EQ(file.at("Window.ColumnWidth10"), "400");
  EXPECT_EQ(file.at("Set.ShowInfo"), "1");
}

TEST_F(WindowLayoutTest, TheStoredLayoutIsTakenOnBeforeTheFirstFill) {
  Store({{"Width", "800"}, {"SortColumn", "4"}});
  snapshot.SetNext({Tcp("1")}, {});
  snapshot.OnTake = [this] {
    EXPECT_EQ(form.ClientWidth(), 800);
    EXPECT_EQ(form.VTS.Header().SortColumn(), 4);
  };
  form.DoCreate();
}

// Every entry of a whole stored layout but one is as stored; that one falls
// back to the window's own value, or is raised to the least size.
struct DamagedCase {
  const char* name;
  const char* key;
  const char* value;  // null: the key is missing
  void (*expect)(WindowLayout& layout);
};

const std::map<std::string, std::string> kStored = {
    {"Left", "200"},
    {"Top", "100"},
    {"Width", "900"},
    {"Height", "500"},
    {"Maximized", "1"},
    {"ColumnWidth0", "30"},
    {"ColumnWidth1", "150"},
    {"ColumnWidth3", "65"},
    {"ColumnWidth6", "135"},
    {"ColumnWidth9", "40"},
    {"ColumnWidth13", "0x40"},
    {"ColumnOrder", "13,12,0,1,2,3,4,5,6,7,14,8,9,10,11"},
    {"SortColumn", "6"},
    {"SortDescending", "1"},
};

WindowLayout StoredLayout() {
  WindowLayout layout = DefaultLayout();
  layout.place = TNormalPlace{TPoint{200, 100}, 900, 500};
  layout.state = TWindowState::Maximized;
  layout.widths[0] = 30;
  layout.widths[1] = 150;
  layout.widths[3] = 65;
  layout.widths[6] = 135;
  layout.widths[13] = 64;
  layout.order = {13, 12, 0, 1, 2, 3, 4, 5, 6, 7, 14, 8, 9, 10, 11};
  layout.sortColumn = 6;
  layout.sortDirection = TSortDirection::Descending;
  return layout;
}

void DefaultPlace(WindowLayout& layout) { layout.place.Corner = std::nullopt; }

const DamagedCase kDamagedCases[] = {
    {"LeftMissing", "Left", nullptr, DefaultPlace},
    {"TopNoInteger", "Top", "1e2", DefaultPlace},
    {"LeftFarOut", "Left", "99999", DefaultPlace},
    {"WidthNoInteger", "Width", "wide", [](WindowLayout& l) { l.place.ClientWidth = 746; }},
    {"WidthZero", "Width", "0", [](WindowLayout& l) { l.place.ClientWidth = 746; }},
    {"WidthBelowTheLeast", "Width", "300", [](WindowLayout& l) { l.place.ClientWidth = 744; }},
    {"HeightBelowTheLeast", "Height", "120", [](WindowLayout& l) { l.place.ClientHeight = 200; }},
    {"HeightNegative", "Height", "-500", [](WindowLayout& l) { l.place.ClientHeight = 433; }},
    {"HeightHuge", "Height", "4000000000", [](WindowLayout& l) { l.place.ClientHeight = 433; }},
    {"MaximizedNoInteger", "Maximized", "yes", [](WindowLayout& l) { l.state = TWindowState::Normal; }},
    {"MaximizedZero", "Maximized", "0", [](WindowLayout& l) { l.state = TWindowState::Normal; }},
    {"WidthOfAColumnBelowItsLeast", "ColumnWidth6", "9", [](WindowLayout& l) { l.widths[6] = 130; }},
    {"WidthOfAColumnAboveItsMost", "ColumnWidth1", "10001", [](WindowLayout& l) { l.widths[1] = 120; }},
    {"WidthOfTheFixedColumn", "ColumnWidth9", "60", [](WindowLayout&) {}},
    {"WidthOfAColumnEmpty", "ColumnWidth3", "", [](WindowLayout& l) { l.widths[3] = 60; }},
    {"OrderNamingAColumnTwice", "ColumnOrder", "13,13,0", [](WindowLayout& l) { l.order = StartOrder(); }},
    {"OrderWithAWord", "ColumnOrder", "13,twelve,0", [](WindowLayout& l) { l.order = StartOrder(); }},
    {"OrderWithANegative", "ColumnOrder", "13,-1", [](WindowLayout& l) { l.order = StartOrder(); }},
    {"OrderEmpty", "ColumnOrder", "", [](WindowLayout& l) { l.order = StartOrder(); }},
    // Written by a program with fewer columns: the others follow in their own order.
    {"OrderOfFewerColumns", "ColumnOrder", "5, 3",
     [](WindowLayout& l) { l.order = {5, 3, 0, 1, 2, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14}; }},
    // Written by a program with more columns: those are passed by.
    {"OrderOfMoreColumns", "ColumnOrder", "15,13,12,0,1,2,3,4,5,6,7,14,8,9,10,11,16", [](WindowLayout&) {}},
    {"SortByTheManageColumn", "SortColumn", "9", [](WindowLayout& l) { l.sortColumn = 1; }},
    {"SortByNoColumn", "SortColumn", "15", [](WindowLayout& l) { l.sortColumn = 1; }},
    {"SortByMinusOne", "SortColumn", "-1", [](WindowLayout& l) { l.sortColumn = 1; }},
    {"SortDirectionNoInteger", "SortDescending", "0x",
     [](WindowLayout& l) { l.sortDirection = TSortDirection::Ascending; }},
};

class DamagedEntryTest : public WindowLayoutTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedEntryTest, FallsBackAloneAndTheRestIsAsStored) {
  const DamagedCase& c = GetParam();
  std::map<std::string, std::string> stored = kStored;
  if (c.value == nullptr) {
    stored.erase(c.key);
  } else {
    stored[c.key] = c.value;
  }
  Store(stored);
  Fill({Tcp("1")});
  WindowLayout expected = StoredLayout();
  c.expect(expected);
  EXPECT_EQ(form.Layout(), expected);
}

INSTANTIATE_TEST_SUITE_P(Entries, DamagedEntryTest, ::testing::ValuesIn(kDamagedCases), ParamName());

// A stored place is kept where the window's caption can be taken with the
// mouse on one of the screens of this start; otherwise the window is centred.
struct ScreenCase {
  const char* name;
  std::vector<TBounds> screens;
  TPoint corner;
  bool kept;
};

const TBounds kScreen{0, 0, 1280, 800};
const TBounds kRightScreen{1280, 0, 1920, 1080};

const ScreenCase kScreenCases[] = {
    {"Inside", {kScreen}, {100, 100}, true},
    {"CaptionAtTheTopEdge", {kScreen}, {100, 0}, true},
    {"CaptionAboveTheScreen", {kScreen}, {100, -5}, false},
    {"CaptionBelowTheScreen", {kScreen}, {100, 790}, false},
    {"MostlyOffTheRightEdge", {kScreen}, {1230, 100}, true},
    {"TooLittleLeftAtTheRightEdge", {kScreen}, {1250, 100}, false},
    {"MostlyOffTheLeftEdge", {kScreen}, {-800, 100}, true},
    {"OffTheLeftEdge", {kScreen}, {-900, 100}, false},
    {"OnTheSecondScreen", {kScreen, kRightScreen}, {2500, 900}, true},
    {"OnAScreenThatIsNoMore", {kScreen}, {2500, 900}, false},
    {"BelowTheSmallerOfTwoScreens", {kScreen, kRightScreen}, {300, 900}, false},
    {"NoScreenKnown", {}, {-5000, -5000}, true},
};

class StoredPlaceTest : public WindowLayoutTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(StoredPlaceTest, IsKeptOnlyWhereTheCaptionLiesOnAScreen) {
  const ScreenCase& c = GetParam();
  desktop.windows.ScreenAreas = c.screens;
  Store({{"Left", std::to_string(c.corner.X)}, {"Top", std::to_string(c.corner.Y)}, {"Width", "860"}});
  Fill({});
  const std::optional<TPoint> expected = c.kept ? std::optional<TPoint>(c.corner) : std::nullopt;
  EXPECT_EQ(form.NormalPlace().Corner, expected);
  EXPECT_EQ(form.NormalPlace().ClientWidth, 860);
}

INSTANTIATE_TEST_SUITE_P(Screens, StoredPlaceTest, ::testing::ValuesIn(kScreenCases), ParamName());

// A settings file that cannot be written: the close goes on without a word,
// and what the file held stays.
TEST_F(WindowLayoutTest, AnUnwritableFileSaysNothingAtCloseAndLosesNothing) {
  desktop.settings.Values = {{"Set.ShowInfo", "1"}, {"Window.Width", "800"}};
  Fill({Tcp("1")});
  form.VTS.Header().SetColumnWidth(ColumnIndex(Col::Process), 200);
  desktop.settings.ReadOnly = true;
  const std::size_t from = desktop.calls.size();

  CloseWithYes();

  EXPECT_EQ(form.CloseAction(), ui::TCloseAction::Free);
  EXPECT_EQ(desktop.CallsSince(from), (CallLog{"ask, Yes default: 您确认要退出网络连接查看器?"}));
  EXPECT_EQ(desktop.settings.Values,
            (std::map<std::string, std::string>{{"Set.ShowInfo", "1"}, {"Window.Width", "800"}}));
}

// A window that was never moved has no place to keep: the next start
// centres it again.
TEST_F(WindowLayoutTest, AWindowNeverPlacedIsCentredAgain) {
  Fill({});
  CloseWithYes();
  EXPECT_EQ(desktop.settings.Values.count("Window.Left"), 0U);
  EXPECT_EQ(NextStart(), DefaultLayout());
}

}  // namespace
}  // namespace portolan::testing
