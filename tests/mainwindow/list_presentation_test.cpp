// What the list shows and how it answers the user: cell texts, icons, the
// manage glyph, header clicks, the row menu, clicks in the manage column,
// the double click, and the column table behind all of them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/picture_names.h"
#include "mainwindow/columns.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/param_name.h"
#include "tests/ui/recording_peer.h"

namespace portolan::testing {
namespace {

using Strings = std::vector<std::string>;

// Two rows: a TCP row of web.exe in state 2 with a file path, and a UDP row of process 4 named
// System with no path. The tests expect port 80 to come before 137 under the ascending local-port
// sort, so local ports order by number and not as text, where "137" would lead.
class PresentationTest : public ListTest {
 protected:
  PresentationTest() {
    File_Rec pathless = Udp("137", "System");
    // Clearing the path and using process id 4 puts the row under the fixed system description,
    // which is the UDP row's description text below.
    pathless.FilePath.clear();
    pathless.PID = "4";
    Fill({Tcp("80", 2, "web.exe")}, {pathless});
    // By local port: the TCP row first.
    form.VTS.Header().SetSortColumn(ColumnIndex(Col::LocalPort));
    form.VTS.Header().SetSortDirection(ui::TSortDirection::Ascending);
  }
  // Both helpers pick rows by position, so they hold only while the constructor's sort stands and
  // no refresh reorders the list.
  ui::TTreeListNode* WithPath() const { return NodeAt(form, 0); }
  ui::TTreeListNode* Pathless() const { return NodeAt(form, 1); }
  // The five row-menu commands, in the order kAllEnabled and kOnlyCopy list them; only the third,
  // copy, stays enabled for a row without a path.
  std::vector<bool> PathCommands() const {
    return {form.NProcInfo.Enabled(), form.NEndProc.Enabled(), form.NCopy.Enabled(), form.NLocate.Enabled(),
            form.NProperty.Enabled()};
  }
  // Columns -1 and kColumnCount lie outside the header, and a null node is allowed; all of them
  // give an empty text.
  std::string Text(ui::TTreeListNode* node, int column) { return form.VTS.GetText(node, column); }
  // Selects and focuses a row as a click does; with none, the selection goes
  // and the focus stays, as after a click below the rows.
  void Select(ui::TTreeListNode* node) {
    // Only the selection is cleared, so the focused node stays, as the selected-row cases need.
    if (node == nullptr) {
      form.VTS.SetSelected(form.VTS.SelectedNode(), false);
      return;
    }
    form.VTS.SetSelected(node, true);
    form.VTS.SetFocusedNode(node);
  }

  // Records the changes made to the row menu, such as a Popup, so a test can tell whether the menu
  // was shown; tests clear Changes between steps where they need to.
  RecordingPeer menu{form.PmTree};
};

// Expected enabled states, following PathCommands' order: all five for a row with a path, and the
// state before any menu opens.
const std::vector<bool> kAllEnabled = {true, true, true, true, true};
// A row without a path leaves only copy to the clipboard.
const std::vector<bool> kOnlyCopy = {false, false, true, false, false};

// ---- Cell texts and icons ----------------------------------------------------------

TEST_F(PresentationTest, EveryColumnsTextOfATcpAndAUdpRow) {
  // One text per column from -1 through kColumnCount, read at column + 1, so the first and last
  // entries stand for the out-of-range indices. The manage cell has no text because it is painted
  // with a glyph, and Remark is empty after the first fill.
  const Strings tcp = {"",     "100", "web.exe",           "未启用", "TCP",   "10.0.0.2", "80", "10.0.0.9", "443",
                       "监听", "",    "C:\\Apps\\web.exe", "App",    "Maker", "",         "", ""};
  // The UDP row leaves the remote fields and the state empty; its description is the fixed system
  // text, while the company still comes from the entry.
  const Strings udp = {
      "",      "4", "System", "未启用", "UDP", "10.0.0.2", "137", "", "", "", "", "", texts::kDescSystem.data(),
      "Maker", "",  "", ""};
  // The range reaches one column past each end of the header on purpose.
  for (int column = -1; column <= kColumnCount; ++column) {
    const auto at = static_cast<std::size_t>(column + 1);
    EXPECT_EQ(Text(WithPath(), column), tcp[at]) << "TCP column " << column;
    EXPECT_EQ(Text(Pathless(), column), udp[at]) << "UDP column " << column;
    EXPECT_EQ(Text(nullptr, column), "") << "no row, column " << column;
  }
}

TEST_F(PresentationTest, RemarkColumnShowsTheRowsMark) {
  // The entry of port 80 matches the kept row, though its state moves from 2 to 5, and gets one
  // mark. Port 81 is new and gets "add". The pathless UDP row is missing from this refresh and,
  // because the fixture turns highlighting off, it goes at once, so the port 81 row is second.
  Refresh({Tcp("80", 5, "web.exe"), Tcp("81")});
  EXPECT_EQ(Text(NodeAt(form, 0), ColumnIndex(Col::Remark)), "md");
  EXPECT_EQ(Text(NodeAt(form, 1), ColumnIndex(Col::Remark)), "add");
}

TEST_F(PresentationTest, OnlyTheProcessColumnHasAnIcon) {
  const int process = ColumnIndex(Col::Process);
  // Only a row with a file path gets an icon index; a second request returns the same index, so
  // the icon is not added again.
  const int icon = form.VTS.GetImageIndex(WithPath(), process, ui::TImageKind::State);
  EXPECT_GE(icon, 0);
  EXPECT_EQ(form.VTS.GetImageIndex(WithPath(), process, ui::TImageKind::State), icon);  // the same copy
  // The pathless row and a null node have no icon to show.
  EXPECT_EQ(form.VTS.GetImageIndex(Pathless(), process, ui::TImageKind::State), -1);
  EXPECT_EQ(form.VTS.GetImageIndex(nullptr, process, ui::TImageKind::State), -1);
  for (int column = -1; column <= kColumnCount; ++column) {
    if (column != process) {
      EXPECT_EQ(form.VTS.GetImageIndex(WithPath(), column, ui::TImageKind::State), -1) << column;
    }
  }
}

// ---- The manage glyph ------------------------------------------------------------------

class RecordingCanvas final : public ui::TCanvas {
 public:
  // One Draw call; the defaulted == lets the test compare the whole recorded list at once.
  struct Drawn {
    int x;
    int y;
    ui::TPicture picture;
    bool operator==(const Drawn&) const = default;
  };
  void Draw(int x, int y, const ui::TPicture& picture) override { Pictures.push_back({x, y, picture}); }
  std::vector<Drawn> Pictures;
};

TEST_F(PresentationTest, TheManageGlyphIsPaintedIntoEveryRowsManageCell) {
  RecordingCanvas canvas;
  // A cell 40 wide and 22 high whose top-left corner is (100, 44).
  const ui::TRect cell{100, 44, 140, 66};
  for (ui::TTreeListNode* node : {WithPath(), Pathless()}) {
    // The glyph is painted in the manage column for every row, whether or not it has a path.
    form.VTS.AfterCellPaint(canvas, node, ColumnIndex(Col::Manage), cell);
  }
  // Another column and a null node must draw nothing, so the list holds exactly two pictures.
  form.VTS.AfterCellPaint(canvas, WithPath(), ColumnIndex(Col::State), cell);
  form.VTS.AfterCellPaint(canvas, nullptr, ColumnIndex(Col::Manage), cell);

  // The glyph sits 12 pixels right of and 3 below the cell's corner, the same for both rows.
  const RecordingCanvas::Drawn glyph{112, 47, forms::kManageGlyph};
  EXPECT_EQ(canvas.Pictures, (std::vector<RecordingCanvas::Drawn>{glyph, glyph}));
  EXPECT_EQ(form.Image1.Picture(), forms::kManageGlyph);
  // Image1 carries the picture but is never shown itself.
  EXPECT_FALSE(form.Image1.Visible());
}

// ---- Header clicks ---------------------------------------------------------------------

struct Sort {
  // A header's sort column and direction, compared as one value.
  int column;
  ui::TSortDirection direction;
  bool operator==(const Sort&) const = default;
};

using HeaderTest = ListTest;

TEST_F(HeaderTest, EachClickSortsTheOtherWayAndTheManageColumnNotAtAll) {
  // Three names out of port order, so the default ascending process-name sort shows in the rows.
  Fill({Tcp("1", 5, "b.exe"), Tcp("2", 5, "a.exe"), Tcp("3", 5, "c.exe")});
  const auto sort = [this] { return Sort{form.VTS.Header().SortColumn(), form.VTS.Header().SortDirection()}; };
  constexpr auto kUp = ui::TSortDirection::Ascending;
  constexpr auto kDown = ui::TSortDirection::Descending;
  const int process = ColumnIndex(Col::Process);
  const int localIP = ColumnIndex(Col::LocalIP);
  const int manage = ColumnIndex(Col::Manage);
  EXPECT_EQ(sort(), (Sort{process, kUp}));
  EXPECT_EQ(Column(&TMyRec::ProcessName), (Strings{"a.exe", "b.exe", "c.exe"}));

  // Clicking the column already sorted turns its direction around and resorts the rows.
  form.VTS.HeaderClick(process);
  EXPECT_EQ(sort(), (Sort{process, kDown}));
  EXPECT_EQ(Column(&TMyRec::ProcessName), (Strings{"c.exe", "b.exe", "a.exe"}));

  // A first click on another column always sorts it ascending; a second click turns it to
  // descending.
  form.VTS.HeaderClick(localIP);
  EXPECT_EQ(sort(), (Sort{localIP, kUp}));
  form.VTS.HeaderClick(localIP);
  EXPECT_EQ(sort(), (Sort{localIP, kDown}));

  // The peer is attached to the tree itself, so any change the ignored clicks made to the list
  // would be recorded.
  RecordingPeer peer(form.VTS);
  // The manage column and the two out-of-range indices leave the sort, and the list, untouched.
  for (const int ignored : {manage, -1, kColumnCount}) {
    form.VTS.HeaderClick(ignored);
    EXPECT_EQ(sort(), (Sort{localIP, kDown})) << ignored;
  }
  EXPECT_TRUE(peer.Changes.empty());
}

// ---- The row menu ------------------------------------------------------------------------

TEST_F(PresentationTest, RightClickOnARowSelectsItAndShowsTheMenuForItsPath) {
  // Pathless, then with a path, then pathless again, so the enabled items must be set afresh in
  // both directions on each popup.
  for (const bool withPath : {false, true, false}) {
    ui::TTreeListNode* row = withPath ? WithPath() : Pathless();
    menu.Changes.clear();
    // A right click also selects and focuses the row before the menu opens.
    form.VTS.ContextPopup(row, ColumnIndex(Col::Process), {300, 200});
    SCOPED_TRACE(withPath ? "with a path" : "without a path");
    EXPECT_EQ(menu.Changes, (std::vector<ui::TChange>{ui::TChange::Popup}));
    EXPECT_EQ(PathCommands(), withPath ? kAllEnabled : kOnlyCopy);
    EXPECT_TRUE(form.VTS.Selected(row));
    EXPECT_EQ(form.VTS.FocusedNode(), row);
  }
}

TEST_F(PresentationTest, RightClickBelowTheLastRowShowsNoMenu) {
  // Below the last row there is no node; the menu stays closed and its items keep the state they
  // had at start.
  form.VTS.ContextPopup(nullptr, -1, {300, 400});
  EXPECT_TRUE(menu.Changes.empty());
  EXPECT_EQ(PathCommands(), kAllEnabled);
}

TEST_F(PresentationTest, LeftClickInTheManageColumnShowsTheMenuOfTheSelectedRow) {
  const int manage = ColumnIndex(Col::Manage);
  // Clears the selection that the first fill made, so the manage click has no row to act on.
  Select(nullptr);
  form.VTS.ColumnClick(manage);
  EXPECT_TRUE(menu.Changes.empty());

  Select(Pathless());
  // A left click in any other column neither opens the menu nor changes its items.
  form.VTS.ColumnClick(ColumnIndex(Col::State));
  EXPECT_TRUE(menu.Changes.empty());
  EXPECT_EQ(PathCommands(), kAllEnabled);

  // The menu opens for the selected row, so only copy is enabled for the pathless row.
  form.VTS.ColumnClick(manage);
  EXPECT_EQ(menu.Changes, (std::vector<ui::TChange>{ui::TChange::Popup}));
  EXPECT_EQ(PathCommands(), kOnlyCopy);

  // Selecting the row with a path and clicking again enables every command.
  Select(WithPath());
  form.VTS.ColumnClick(manage);
  EXPECT_EQ(PathCommands(), kAllEnabled);
}

TEST_F(PresentationTest, TheMenuHoldsItsItemsInOrder) {
  Strings captions;
  for (const ui::TMenuItem* item : form.PmTree.Items()) {
    captions.push_back(item->Caption());
  }
  // The "-" captions are separator lines between groups of commands.
  EXPECT_EQ(captions, (Strings{"进程信息", "-", "结束进程(&E)", "-", "拷贝到剪贴板", "定位文件", "属性(&R)"}));
}

// The double click (or Enter) and the end-process button act on the row
// shown selected, whatever row the menu was last opened on; with the
// selection gone (a click below the rows) they do nothing, even though the
// list still has a focused row.
enum class Row { WithPath, Pathless, None };

struct SelectedRowCase {
  // The case's test name.
  const char* name;
  Row menuOn;  // the row the menu was last opened on
  Row selected;
  bool details;           // the double click opens the details
  std::string endsFirst;  // the button's first call, or nothing
};

// In every case the row the menu was opened on is a different row from, or the same row as, the
// one selected; only the selection decides. A pathless selection shows a message instead of ending
// anything, and with no selection nothing is called.
const SelectedRowCase kSelectedRowCases[] = {
    {"PathAfterMenuOnPathless", Row::Pathless, Row::WithPath, true, "open 100"},
    {"PathlessAfterMenuOnPath", Row::WithPath, Row::Pathless, false, "message 系统进程，不能结束。"},
    {"PathlessAfterMenuOnPathless", Row::Pathless, Row::Pathless, false, "message 系统进程，不能结束。"},
    {"SelectionGoneFocusKept", Row::WithPath, Row::None, false, ""},
};

class SelectedRowTest : public PresentationTest, public ::testing::WithParamInterface<SelectedRowCase> {
 protected:
  // Maps a case's row to its node; None gives null, which Select treats as clearing the selection.
  ui::TTreeListNode* NodeOf(Row row) const {
    return row == Row::WithPath ? WithPath() : row == Row::Pathless ? Pathless() : nullptr;
  }
  void Arrange() {
    // The menu is opened first, which selects and focuses that row; the point of the click plays
    // no part.
    form.VTS.ContextPopup(NodeOf(GetParam().menuOn), ColumnIndex(Col::Process), {});
    // With Row::None the selection made by the popup goes while the focus stays on that row.
    Select(NodeOf(GetParam().selected));
    // Every case has a focused row, so SelectionGoneFocusKept shows that focus alone is not
    // enough.
    ASSERT_NE(form.VTS.FocusedNode(), nullptr);
  }
};

TEST_P(SelectedRowTest, DoubleClickOpensTheDetailsOfTheSelectedRowOnly) {
  int details = 0;
  // The process-info item's handler is replaced by a counter, so opening the details is seen as
  // one call of that handler.
  form.NProcInfo.OnClick = [&](ui::TComponent&) { ++details; };
  Arrange();
  form.VTS.DblClick();
  EXPECT_EQ(details, GetParam().details ? 1 : 0);
}

TEST_P(SelectedRowTest, TheEndProcessButtonIsEnabledAndActsForTheSelectedRowOnly) {
  Arrange();
  EXPECT_EQ(form.BTNEndPro.Enabled(), GetParam().selected != Row::None);
  // Only the desktop calls made by the click are compared, skipping those made by the fill and the
  // popup.
  const std::size_t from = desktop.calls.size();
  form.BTNEndPro.Click();
  const Strings calls = desktop.CallsSince(from);
  // Only the click's first call is checked; an empty text means the click made no call.
  EXPECT_EQ(calls.empty() ? std::string() : calls.front(), GetParam().endsFirst);
  // No process is ended by the fake desktop in any of these cases.
  EXPECT_TRUE(desktop.processes.Ended.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SelectedRowTest, ::testing::ValuesIn(kSelectedRowCases), ParamName());

// ---- The column table ----------------------------------------------------------------------

struct ColumnCase {
  const char* name;
  Col column;
  const char* header;
  int width;
  // Whether the column is visible when the window starts.
  bool shown;
  ui::TAlignment alignment;
};

class ColumnTableTest : public ListTest, public ::testing::WithParamInterface<ColumnCase> {
 protected:
  // The header column of the case; at() throws if the index lies outside the header.
  const ui::TColumn& Header() const {
    return form.VTS.Header().Columns().at(static_cast<std::size_t>(ColumnIndex(GetParam().column)));
  }
};

TEST_P(ColumnTableTest, HeaderAsTheWindowStarts) {
  Fill({});
  const ColumnCase& c = GetParam();
  EXPECT_EQ(Header().Text, c.header);
  EXPECT_EQ(Header().Width, c.width);
  EXPECT_EQ(Header().Visible(), c.shown);
  EXPECT_EQ(Header().Alignment, c.alignment);
  // Every column can be clicked, resized and dragged; only the visible flag differs between
  // columns.
  EXPECT_EQ(Header().Options,
            ui::coAllowClick | ui::coResizable | ui::coDraggable | (c.shown ? ui::coVisible : 0U));
  const bool manage = c.column == Col::Manage;
  // The manage column is fixed at 40 pixels, while the others may range from 10 to 10000.
  EXPECT_EQ(Header().MinWidth, manage ? 40 : 10);
  EXPECT_EQ(Header().MaxWidth, manage ? 40 : 10000);
}

TEST_P(ColumnTableTest, OnlyTheShowInfoOptionShowsTheFileColumns) {
  Fill({});
  // The three file columns follow the show-info option; every other column keeps its starting
  // visibility under both settings.
  const bool file = GetParam().column == Col::FilePath || GetParam().column == Col::FileDescription ||
                    GetParam().column == Col::Company;
  // Checking first changes the state, because the box starts unchecked.
  for (const bool checked : {true, false}) {
    form.CBShowInfo.SetChecked(checked);
    EXPECT_EQ(Header().Visible(), file ? checked : GetParam().shown);
    if (file) {
      EXPECT_EQ(Header().Options,
                ui::coAllowClick | ui::coResizable | ui::coDraggable | (checked ? ui::coVisible : 0U));
    }
  }
}

constexpr auto kLeft = ui::TAlignment::LeftJustify;

// Process id, security level, the three file columns and Remark start hidden; all others are
// shown.
INSTANTIATE_TEST_SUITE_P(
    Columns, ColumnTableTest,
    ::testing::Values(ColumnCase{"ProcessId", Col::ProcessId, "进程ID", 24, false, kLeft},
                      ColumnCase{"Process", Col::Process, "进程", 120, true, kLeft},
                      ColumnCase{"SecurityLevel", Col::SecurityLevel, "安全等级", 80, false, kLeft},
                      ColumnCase{"Protocol", Col::Protocol, "协议", 60, true, kLeft},
                      ColumnCase{"LocalIP", Col::LocalIP, "本地IP", 100, true, kLeft},
                      ColumnCase{"LocalPort", Col::LocalPort, "本地端口", 80, true, kLeft},
                      ColumnCase{"RemoteIP", Col::RemoteIP, "目标IP", 130, true, kLeft},
                      ColumnCase{"RemotePort", Col::RemotePort, "目标端口", 110, true, kLeft},
                      ColumnCase{"State", Col::State, "状态", 80, true, kLeft},
                      ColumnCase{"Manage", Col::Manage, "管理", 40, true, ui::TAlignment::Center},
                      ColumnCase{"FilePath", Col::FilePath, "文件路径", 260, false, kLeft},
                      ColumnCase{"FileDescription", Col::FileDescription, "文件说明", 150, false, kLeft},
                      ColumnCase{"Company", Col::Company, "公司", 80, false, kLeft},
                      ColumnCase{"Remark", Col::Remark, "备注", 50, false, kLeft}),
    ParamName());

TEST_F(ListTest, TheManageColumnKeepsItsWidth) {
  Fill({});
  const int manage = ColumnIndex(Col::Manage);
  // Widths are clamped to the column's range: 90 becomes the manage column's 40, and 3 becomes
  // State's minimum of 10.
  form.VTS.Header().SetColumnWidth(manage, 90);
  EXPECT_EQ(form.VTS.Header().Columns()[static_cast<std::size_t>(manage)].Width, 40);
  form.VTS.Header().SetColumnWidth(ColumnIndex(Col::State), 3);
  EXPECT_EQ(form.VTS.Header().Columns()[static_cast<std::size_t>(ColumnIndex(Col::State))].Width, 10);
}

}  // namespace
}  // namespace portolan::testing
