// How a refresh merges a new snapshot into the rows: kept, changed, gone and
// new endpoints, their markers, the selection, and the counts.

#include <gtest/gtest.h>

#include "tests/param_name.h"

#include <string>
#include <vector>

#include "tests/mainwindow/list_fixture.h"
#include "tests/ui/recording_peer.h"

namespace portolan::testing {
namespace {

using Strings = std::vector<std::string>;

class RefreshTest : public ListTest {
 protected:
  RefreshTest() { form.VTS.Header().SetSortColumn(5); }  // by local port, so rows are easy to name
};

TEST_F(RefreshTest, SameSnapshotTwiceClearsTcpMarksAndKeepsUdpMarks) {
  Fill({Tcp("1")}, {Udp("2")});
  Refresh({Tcp("1"), Tcp("3")}, {Udp("2"), Udp("4")});
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"", "", "add", "add"}));

  Refresh({Tcp("1"), Tcp("3")}, {Udp("2"), Udp("4")});

  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "2", "3", "4"}));
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"", "", "", "add"}));
  const EndpointSnapshot& taken = *form.LastSnapshot();
  for (const FileTable* table : {&taken.TcpTable, &taken.UdpTable}) {
    for (const File_Rec& entry : *table) {
      EXPECT_EQ(entry.Mark, "ok");
    }
  }
}

TEST_F(RefreshTest, ChangedStateIsMarkedOnceThenCleared) {
  Fill({Tcp("1", 2), Tcp("2", 5)});
  Refresh({Tcp("1", 5), Tcp("2", 5)});
  EXPECT_EQ(Column(&TMyRec::State), (Strings{"已建立", "已建立"}));
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"md", ""}));

  Refresh({Tcp("1", 5), Tcp("2", 5)});
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"", ""}));

  Refresh({Tcp("1", 8), Tcp("2", 5)});
  EXPECT_EQ(Column(&TMyRec::State), (Strings{"等待关闭", "已建立"}));
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"md", ""}));
}

TEST_F(RefreshTest, NewUdpEndpointStaysMarkedAddedWhileItLives) {
  Fill({}, {Udp("1")});
  for (int i = 0; i < 3; ++i) {
    Refresh({}, {Udp("1"), Udp("2")});
    EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"", "add"})) << "refresh " << i;
  }
  Refresh({}, {Udp("1")});
  Refresh({}, {Udp("1"), Udp("2")});  // back again: a new row
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"", "add"}));
}

struct SelectionCase {
  const char* name;
  FileTable next;
  std::string selectedPort;  // after the refresh
};

class RefreshSelectionTest : public RefreshTest, public ::testing::WithParamInterface<SelectionCase> {};

// The second of three rows is selected and focused before the refresh.
TEST_P(RefreshSelectionTest, KeepsASurvivingSelectionOrSelectsTheFirstRow) {
  Fill({Tcp("1"), Tcp("2"), Tcp("3")});
  form.VTS.SetSelected(NodeAt(form, 1), true);
  form.VTS.SetFocusedNode(NodeAt(form, 1));
  RecordingPeer peer(form.VTS);

  Refresh(GetParam().next);

  ASSERT_NE(SelectedRow(), nullptr);
  EXPECT_EQ(SelectedRow()->LocalPort, GetParam().selectedPort);
  EXPECT_EQ(FocusedRow(), SelectedRow());
  EXPECT_EQ(form.VTS.SelectedCount(), 1U);
  EXPECT_TRUE(form.VTS.Focused());
  // The list's peer is asked what it shows as the refresh begins, and
  // hears of the refresh once, when it is done: the rows first, then the
  // selection if it moved, the focus and the repaint.
  std::vector<ui::TChange> told = {ui::TChange::ViewWanted, ui::TChange::Rows, ui::TChange::Selection,
                                   ui::TChange::InputFocus, ui::TChange::Invalidate};
  if (GetParam().selectedPort == "2") {
    std::erase(told, ui::TChange::Selection);
  }
  EXPECT_EQ(peer.Changes, told);
}

INSTANTIATE_TEST_SUITE_P(
    Refreshes, RefreshSelectionTest,
    ::testing::Values(SelectionCase{"SelectedRowSurvives", {Tcp("0"), Tcp("2"), Tcp("3")}, "2"},
                      SelectionCase{"SelectedRowVanishes", {Tcp("3"), Tcp("4"), Tcp("1")}, "1"},
                      SelectionCase{"SelectedRowVanishesNewRowFirst", {Tcp("3"), Tcp("0")}, "0"}),
    portolan::testing::ParamName());

// Connections open and close while the user looks at the middle of the
// list: the selected row stays at its height in the view, rows coming and
// going above it; with it gone, the first row in view stays first.
TEST_F(RefreshTest, TheSelectedRowKeepsItsHeightInTheView) {
  FileTable rows;
  for (int i = 10; i < 40; ++i) {
    rows.push_back(Tcp(std::to_string(i), 5, "p" + std::to_string(i)));
  }
  Fill(rows);
  const auto node = [this](const std::string& name) {
    for (ui::TTreeListNode* n = form.VTS.GetFirst(); n != nullptr; n = form.VTS.GetNextSibling(n)) {
      if (std::as_const(form.VTS).NodeData(*n).ProcessName == name) {
        return n;
      }
    }
    return static_cast<ui::TTreeListNode*>(nullptr);
  };
  form.VTS.SetSelected(node("p15"), true);
  std::string top = "p12";  // the view shows 8 rows from it
  std::string shownFirst;
  RecordingPeer peer(form.VTS);
  peer.OnChange = [&](ui::TChange what) {
    if (what == ui::TChange::ViewWanted) {
      form.VTS.ViewShows(node(top), 8);
    } else if (what == ui::TChange::Rows && form.VTS.TopNode() != nullptr) {
      shownFirst = std::as_const(form.VTS).NodeData(*form.VTS.TopNode()).ProcessName;
    }
  };

  rows.erase(rows.begin() + 3);  // p13
  rows.push_back(Tcp("1", 5, "a1"));
  rows.push_back(Tcp("2", 5, "a2"));
  Refresh(rows);
  ASSERT_EQ(SelectedRow()->ProcessName, "p15");
  EXPECT_EQ(form.VTS.Index(node("p15")) - form.VTS.Index(node(shownFirst)), 3U);
  EXPECT_EQ(shownFirst, "p11");

  top = shownFirst;
  rows.erase(rows.begin() + 4);  // p15, the selected row
  rows.push_back(Tcp("3", 5, "a3"));
  Refresh(rows);
  EXPECT_EQ(shownFirst, "p11");
}

TEST_F(RefreshTest, KeptRowKeepsWhatItWasCreatedWith) {
  Fill({Tcp("1")}, {Udp("2")});
  File_Rec tcp = Tcp("1", 5, "other.exe");
  File_Rec udp = Udp("2", "other.exe");
  for (File_Rec* entry : {&tcp, &udp}) {
    entry->FilePath = "D:\\Other\\other.exe";
    entry->FileDescription = "Other";
    entry->Company = "Someone else";
  }
  Refresh({tcp}, {udp});

  for (const TMyRec& row : Rows()) {
    EXPECT_EQ(row.ProcessName, "app.exe");
    EXPECT_EQ(row.FilePath, "C:\\Apps\\app.exe");
    EXPECT_EQ(row.FileDescription, "App");
    EXPECT_EQ(row.Company, "Maker");
  }
  EXPECT_EQ(form.LabAppCount.Caption(), "1");  // counted by the row's own name
}

TEST_F(RefreshTest, EmptySnapshotEmptiesTheList) {
  Fill({Tcp("1")}, {Udp("2")});
  Refresh({}, {});
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(form.VTS.SelectedCount(), 0U);
  EXPECT_EQ(form.VTS.FocusedNode(), nullptr);
  EXPECT_EQ(form.LabAppCount.Caption(), "0");
  EXPECT_EQ(form.LabNetCount.Caption(), "0");
}

TEST_F(RefreshTest, EmptyListThenFullSnapshotAddsEveryRow) {
  Fill({});
  Refresh({Tcp("3"), Tcp("1")}, {Udp("2")});
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "2", "3"}));
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"add", "add", "add"}));
  ASSERT_NE(SelectedRow(), nullptr);
  EXPECT_EQ(SelectedRow()->LocalPort, "1");
  EXPECT_EQ(FocusedRow(), SelectedRow());
  EXPECT_EQ(form.LabNetCount.Caption(), "3");
  EXPECT_EQ(form.LabAppCount.Caption(), "1");
}

// One process bound several times to one address and port: each entry is
// one row, however often the list is refreshed.
TEST_F(RefreshTest, EntriesOfOneKeyStayOneRowEach) {
  const FileTable tcp{Tcp("1"), Tcp("1"), Tcp("2")};
  const FileTable udp{Udp("7"), Udp("7"), Udp("7")};
  Fill(tcp, udp);
  for (int i = 0; i < 5; ++i) {
    Refresh(tcp, udp);
    EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "1", "2", "7", "7", "7"})) << "refresh " << i;
  }
  Refresh({Tcp("1"), Tcp("2")}, {Udp("7"), Udp("7"), Udp("7"), Udp("7")});
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "2", "7", "7", "7", "7"}));
  // The new row was inserted in front, still empty, and the stable sort keeps
  // it before the older rows of its port.
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"", "", "add", "", "", ""}));
}

TEST_F(RefreshTest, ShowLocalOffDropsLoopbackRowsAndOnBringsThemBackAsNew) {
  Fill({Loopback("1", "db.exe"), Tcp("2")});
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "2"}));

  form.CBShowLocal.SetChecked(false);  // refreshes at once, over the same endpoints
  EXPECT_EQ(snapshot.Taken, 2);
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"2"}));
  EXPECT_EQ(form.LabAppCount.Caption(), "2");
  EXPECT_EQ(form.LabNetCount.Caption(), "1");
  EXPECT_EQ(form.LastSnapshot()->TcpTable[0].Mark, "");  // the hidden entry stays unmatched

  form.CBShowLocal.SetChecked(true);
  EXPECT_EQ(snapshot.Taken, 3);
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "2"}));
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"add", ""}));
}

// ---- A table that could not be read ----------------------------------------

struct FailedTableCase {
  const char* name;
  bool tcpFails;
  bool udpFails;
  Strings ports;  // after the failed refresh, in list order
  Strings marks;
  Strings states;
};

class FailedTableTest : public RefreshTest, public ::testing::WithParamInterface<FailedTableCase> {};

// A failed read tells nothing of that protocol's endpoints: its rows stay
// with their states and marks, while the other table is merged as ever.
TEST_P(FailedTableTest, RefreshLeavesThatProtocolsRowsAsTheyAre) {
  Fill({Tcp("1"), Tcp("2", 2)}, {Udp("3")});
  Refresh({Tcp("1"), Tcp("2", 5), Tcp("4")}, {Udp("3"), Udp("5")});
  ASSERT_EQ(Column(&TMyRec::Mark), (Strings{"", "md", "", "add", "add"}));

  snapshot.FailNext(GetParam().tcpFails, GetParam().udpFails);
  Refresh({Tcp("1", 8)}, {});
  EXPECT_EQ(Column(&TMyRec::LocalPort), GetParam().ports);
  EXPECT_EQ(Column(&TMyRec::Mark), GetParam().marks);
  EXPECT_EQ(Column(&TMyRec::State), GetParam().states);
  EXPECT_EQ(form.LabNetCount.Caption(), std::to_string(GetParam().ports.size()));
  EXPECT_EQ(form.LabAppCount.Caption(), GetParam().ports.empty() ? "0" : "1");

  snapshot.FailNext(false, false);
  Refresh({Tcp("1", 5), Tcp("4")}, {Udp("5")});
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "4", "5"})) << "the next good read merges as ever";
}

INSTANTIATE_TEST_SUITE_P(
    Tables, FailedTableTest,
    ::testing::Values(
        FailedTableCase{
            "TcpFails", true, false, {"1", "2", "4"}, {"", "md", "add"}, {"已建立", "已建立", "已建立"}},
        FailedTableCase{"UdpFails", false, true, {"1", "3", "5"}, {"md", "", "add"}, {"等待关闭", "", ""}},
        FailedTableCase{"BothFail",
                        true,
                        true,
                        {"1", "2", "3", "4", "5"},
                        {"", "md", "", "add", "add"},
                        {"已建立", "已建立", "", "已建立", ""}}),
    portolan::testing::ParamName());

TEST_F(RefreshTest, FirstFillWithAFailedTableHasNoRowsOfThatProtocol) {
  snapshot.FailNext(true, false);
  Fill({Tcp("1")}, {Udp("2")});
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"2"}));
  snapshot.FailNext(false, false);
  Refresh({Tcp("1")}, {Udp("2")});
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"add", ""}));
}

TEST_F(RefreshTest, RowsOfDifferentProtocolsWithOneKeyDoNotMatchEachOther) {
  Fill({Tcp("1")}, {});
  Refresh({}, {Udp("1")});
  ASSERT_EQ(Rows().size(), 1U);
  EXPECT_EQ(Rows()[0].Protocol, "UDP");
  EXPECT_EQ(Rows()[0].Mark, "add");
}

TEST_F(RefreshTest, EveryKeyFieldTakesPartInTheMatch) {
  Fill({Tcp("1")}, {Udp("2")});
  std::vector<File_Rec> tcp(5, Tcp("1"));
  tcp[0].PID = "101";
  tcp[1].LocalIP = "10.0.0.3";
  tcp[2].LocalPort = "11";
  tcp[3].RemoteIP = "10.0.0.8";
  tcp[4].RemotePort = "444";
  File_Rec udp = Udp("2");
  udp.PID = "101";
  Refresh(tcp, {udp});
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings(6, "add")));
}

TEST_F(RefreshTest, RefreshSortsByTheCurrentHeader) {
  Fill({Tcp("1", 5, "b.exe"), Tcp("2", 5, "a.exe")});
  form.VTS.Header().SetSortColumn(1);
  form.VTS.Header().SetSortDirection(ui::TSortDirection::Descending);
  Refresh({Tcp("1", 5, "b.exe"), Tcp("2", 5, "a.exe"), Tcp("3", 5, "c.exe")});
  EXPECT_EQ(Column(&TMyRec::ProcessName), (Strings{"c.exe", "b.exe", "a.exe"}));
}

}  // namespace
}  // namespace portolan::testing
