// The rules by which rows are built and counted, through the first fill and
// through the add pass of a refresh.

#include <gtest/gtest.h>

#include "tests/param_name.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "forms/portolan_texts.h"
#include "tests/mainwindow/list_fixture.h"

namespace portolan::testing {
namespace {

// A TCP state number and the text the list shows for it.
struct StateCase {
  const char* name;
  std::int32_t state;
  std::string text;
};

class TcpStateNameTest : public ::testing::TestWithParam<StateCase> {};

TEST_P(TcpStateNameTest, GivesTheDisplayText) {
  EXPECT_EQ(TFormPortolan::TcpStateName(GetParam().state), GetParam().text);
}

// States 1 through 12 have their own texts; 0, 13, negative values and the lowest int32 value show
// the unknown-state text followed by the number with its sign. The lowest value checks that the
// number is written whole even though it cannot be negated within int32.
INSTANTIATE_TEST_SUITE_P(
    States, TcpStateNameTest,
    ::testing::Values(StateCase{"Closed", 1, "关闭"}, StateCase{"Listening", 2, "监听"},
                      StateCase{"Established", 5, "已建立"}, StateCase{"DeleteTcb", 12, "删除"},
                      StateCase{"Zero", 0, "未知状态0"}, StateCase{"Thirteen", 13, "未知状态13"},
                      StateCase{"MinusOne", -1, "未知状态-1"},
                      StateCase{"Lowest", std::numeric_limits<std::int32_t>::min(), "未知状态-2147483648"}),
    portolan::testing::ParamName());

// ---- Rows built from entries -----------------------------------------------

TEST_F(ListTest, TcpAndUdpRowsCopyTheirEntry) {
  File_Rec udp = Udp("53", "dns.exe");
  // Udp() already clears the remote port; the row must also leave the remote IP out.
  udp.RemoteIP = "1.2.3.4";  // not part of a UDP row, whatever the entry holds
  Fill({Tcp("1025", 2, "web.exe")}, {udp});

  const std::vector<TMyRec> rows = Rows();
  ASSERT_EQ(rows.size(), 2U);
  // Fields in TMyRec order: protocol, state, local IP and port, remote IP and port, process id,
  // name, path, description, company and mark. A first fill leaves the mark empty.
  const TMyRec tcp{"TCP", "监听",    "10.0.0.2",          "1025", "10.0.0.9", "443",
                   "100", "web.exe", "C:\\Apps\\web.exe", "App",  "Maker",    ""};
  const TMyRec udpRow{"UDP", "",        "10.0.0.2",          "53",  "",      "",
                      "100", "dns.exe", "C:\\Apps\\dns.exe", "App", "Maker", ""};
  // dns.exe sorts before web.exe by process name, the column sorted when the window starts.
  EXPECT_EQ(rows[0], udpRow);  // sorted by process name
  EXPECT_EQ(rows[1], tcp);
}

// A row's protocol, state and mark are texts shared by all rows that hold
// the same one, and an entry's mark by all matched entries; a state beyond
// the twelve still shows its number.
TEST_F(ListTest, RowsShareTheirProtocolStateAndMarkTexts) {
  // Two entries at the first fill; the refresh keeps both unchanged and adds three, one of them
  // with state 99.
  Fill({Tcp("1025", 5), Tcp("1026", 5)});
  Refresh({Tcp("1025", 5), Tcp("1026", 5), Tcp("1027", 5), Tcp("1028", 5), Tcp("1029", 99)});

  std::vector<TMyRec> rows = Rows();
  ASSERT_EQ(rows.size(), 5U);
  // The ports all have four digits, so sorting them as text gives port order.
  std::sort(rows.begin(), rows.end(), [](const TMyRec& a, const TMyRec& b) { return a.LocalPort < b.LocalPort; });
  EXPECT_EQ(rows[4].State, "未知状态99");
  EXPECT_EQ(rows[0].Mark, "");
  EXPECT_EQ(rows[1].Mark, "");
  // Kept rows with nothing changed keep an empty mark; the three new rows get "add".
  for (std::size_t i = 2; i < 5; ++i) {
    EXPECT_EQ(rows[i].Mark, "add") << "row " << i;
  }
  EXPECT_EQ(rows[0].State, "已建立");
  for (std::size_t i = 1; i < 4; ++i) {
    // The first four rows, all TCP in state 5, hold the very same protocol and state texts and not
    // equal copies; row 4's state differs.
    EXPECT_EQ(rows[i].Protocol.Identity(), rows[0].Protocol.Identity()) << "row " << i;
    EXPECT_EQ(rows[i].State.Identity(), rows[0].State.Identity()) << "row " << i;
  }
  EXPECT_EQ(rows[3].Mark.Identity(), rows[2].Mark.Identity());
  // The refresh's own snapshot: its two matched entries are marked "ok" and share one mark text.
  const FileTable& entries = form.LastSnapshot()->TcpTable;
  EXPECT_EQ(entries[0].Mark, "ok");
  EXPECT_EQ(entries[1].Mark.Identity(), entries[0].Mark.Identity());
}

struct DescriptionCase {
  const char* name;
  std::string pid;
  std::string processName;
  std::string path;
  // Expected description.
  std::string expected;  // "system" and "idle" stand for the two fixed texts
  // Whether the row adds to the program count.
  bool counted;
};

class DescriptionTest : public ListTest, public ::testing::WithParamInterface<DescriptionCase> {
 protected:
  std::string Expected() const {
    const std::string& expected = GetParam().expected;
    // Turns the "system" and "idle" tokens into the window's own two fixed texts.
    return expected == "system" ? form.FDescSystem : expected == "idle" ? form.FDescIdle : expected;
  }
  FileTable Entry() const {
    File_Rec entry = Tcp("80");
    entry.PID = GetParam().pid;
    entry.ProcessName = GetParam().processName;
    entry.FilePath = GetParam().path;
    // The entry's own description, which the row shows only when the entry has a path.
    entry.FileDescription = "Own text";
    return {entry};
  }
};

TEST_P(DescriptionTest, FirstFill) {
  // The first fill and a refresh's add pass must apply the same rules.
  Fill(Entry());
  ASSERT_EQ(Rows().size(), 1U);
  EXPECT_EQ(Rows()[0].FileDescription, Expected());
  EXPECT_EQ(form.LabAppCount.Caption(), GetParam().counted ? "1" : "0");
}

TEST_P(DescriptionTest, RowAddedByRefresh) {
  Fill({});
  Refresh(Entry());
  ASSERT_EQ(Rows().size(), 1U);
  EXPECT_EQ(Rows()[0].FileDescription, Expected());
  EXPECT_EQ(form.LabAppCount.Caption(), GetParam().counted ? "1" : "0");
}

// A path always gives the entry's own text and the only counted program. Without one, pid 4 named
// exactly "System" gets the system text and pid 0 named "[System Process]" the idle text, with
// case mattering; every other pathless entry gets an empty description.
INSTANTIATE_TEST_SUITE_P(
    Entries, DescriptionTest,
    ::testing::Values(DescriptionCase{"WithPath", "100", "System", "C:\\sys.exe", "Own text", true},
                      DescriptionCase{"SystemWithoutPath", "4", "System", "", "system", false},
                      DescriptionCase{"SystemInOtherCase", "4", "system", "", "", false},
                      DescriptionCase{"IdleProcess", "0", "[System Process]", "", "idle", false},
                      DescriptionCase{"ProcessZeroUnnamed", "0", "", "", "", false},
                      DescriptionCase{"AccessRefused", "812", "svchost.exe", "", "", false},
                      DescriptionCase{"EndedProcess", "4711", "", "", "", false}),
    portolan::testing::ParamName());

// ---- The loopback filter ---------------------------------------------------

struct LoopbackCase {
  const char* name;
  bool udp;
  std::string localIP;
  std::string remoteIP;
  // The show-local setting stored before the window starts.
  bool showLocal;
  bool shown;
};

class LoopbackFilterTest : public ListTest, public ::testing::WithParamInterface<LoopbackCase> {
 protected:
  void Check() const {
    const bool shown = GetParam().shown;
    EXPECT_EQ(Rows().size(), shown ? 1U : 0U);
    EXPECT_EQ(form.LabNetCount.Caption(), shown ? "1" : "0");
    // The row count follows the filter; the program count does not.
    EXPECT_EQ(form.LabAppCount.Caption(), "1");  // a hidden row's program counts all the same
  }
  File_Rec Entry() const {
    // Port 5353 with only the two addresses replaced, the rest as the helpers build it.
    File_Rec entry = GetParam().udp ? Udp("5353") : Tcp("5353");
    entry.LocalIP = GetParam().localIP;
    entry.RemoteIP = GetParam().remoteIP;
    return entry;
  }
  // The entry goes into exactly one table, chosen by the case's protocol.
  FileTable TcpTable() const { return GetParam().udp ? FileTable{} : FileTable{Entry()}; }
  FileTable UdpTable() const { return GetParam().udp ? FileTable{Entry()} : FileTable{}; }
};

TEST_P(LoopbackFilterTest, FirstFill) {
  // Stored before Fill, because the setting is read when the window is created.
  StoreShowLocal(GetParam().showLocal);
  Fill(TcpTable(), UdpTable());
  Check();
}

TEST_P(LoopbackFilterTest, EveryRefresh) {
  StoreShowLocal(GetParam().showLocal);
  Fill({});
  // Three refreshes in a row, so a filtered entry is never let in by the add pass and a shown row
  // stays across passes.
  for (int i = 0; i < 3; ++i) {
    Refresh(TcpTable(), UdpTable());
    Check();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Endpoints, LoopbackFilterTest,
    ::testing::Values(LoopbackCase{"BothSidesLoopback", false, "127.0.0.1", "127.0.0.1", false, false},
                      LoopbackCase{"BothSidesLoopbackShown", false, "127.0.0.1", "127.0.0.1", true, true},
                      LoopbackCase{"LocalSideOnly", false, "127.0.0.1", "10.0.0.9", false, true},
                      LoopbackCase{"RemoteSideOnly", false, "10.0.0.2", "127.0.0.1", false, true},
                      LoopbackCase{"ListenerOnLoopback", false, "127.0.0.1", "0.0.0.0", false, true},
                      LoopbackCase{"OtherLoopbackAddress", false, "127.0.0.2", "127.0.0.2", false, true},
                      LoopbackCase{"UdpOnLoopback", true, "127.0.0.1", "127.0.0.1", false, true}),
    portolan::testing::ParamName());

// ---- The program count -----------------------------------------------------

struct CountCase {
  const char* name;
  FileTable tcp;
  FileTable udp;
  // Expected captions of the program count and of the row count.
  std::string programs;
  std::string rows;
};

// The path is the folder followed by the process name, so the same name can sit in two folders.
File_Rec InFolder(File_Rec entry, const std::string& folder) {
  entry.FilePath = folder + entry.ProcessName;
  return entry;
}

File_Rec WithoutPath(File_Rec entry) {
  entry.FilePath.clear();
  return entry;
}

class ProgramCountTest : public ListTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(ProgramCountTest, FirstFill) {
  // Show-local off, so the hidden loopback case has a row that is not shown.
  StoreShowLocal(false);
  Fill(GetParam().tcp, GetParam().udp);
  EXPECT_EQ(form.LabAppCount.Caption(), GetParam().programs);
  EXPECT_EQ(form.LabNetCount.Caption(), GetParam().rows);
}

TEST_P(ProgramCountTest, Refresh) {
  StoreShowLocal(false);
  Fill(GetParam().tcp, GetParam().udp);
  // The same tables again, so every row is kept and the counts must come out the same as after the
  // first fill.
  Refresh(GetParam().tcp, GetParam().udp);  // kept rows count from the walk
  EXPECT_EQ(form.LabAppCount.Caption(), GetParam().programs);
  EXPECT_EQ(form.LabNetCount.Caption(), GetParam().rows);
}

// Programs are counted by exact process name among entries that have a path: two folders with one
// name count once, "ab" and "ab.exe" count twice in either order, names differing in case count
// twice, and a hidden loopback entry still counts. Pathless entries and empty names count as rows
// but not as programs.
INSTANTIATE_TEST_SUITE_P(
    Tables, ProgramCountTest,
    ::testing::Values(
        CountCase{"Empty", {}, {}, "0", "0"},
        CountCase{"ManyRowsOneProgram", {Tcp("1"), Tcp("2"), Tcp("3")}, {Udp("1"), Udp("2")}, "1", "5"},
        CountCase{"TwoFoldersOneName",
                  {InFolder(Tcp("1"), "C:\\A\\"), InFolder(Tcp("2"), "D:\\B\\")},
                  {},
                  "1",
                  "2"},
        CountCase{"PrefixAfterLongerName", {Tcp("1", 5, "ab.exe"), Tcp("2", 5, "ab")}, {}, "2", "2"},
        CountCase{"LongerNameAfterPrefix", {Tcp("1", 5, "ab"), Tcp("2", 5, "ab.exe")}, {}, "2", "2"},
        CountCase{"NamesDifferInCase", {Tcp("1", 5, "App.exe")}, {Udp("1", "app.exe")}, "2", "2"},
        CountCase{"HiddenLoopbackCounts", {Loopback("1", "db.exe")}, {Udp("1", "web.exe")}, "2", "1"},
        CountCase{"PathlessRowsDoNotCount", {WithoutPath(Tcp("1", 5, "System"))}, {Udp("1")}, "1", "2"},
        // A process that started after the process list: a path, but no name.
        CountCase{"EmptyNameIsNoProgram", {Tcp("1", 5, "")}, {Udp("1", ""), Udp("2")}, "1", "3"},
        CountCase{"OnlyEmptyNames", {Tcp("1", 5, "")}, {}, "0", "1"}),
    portolan::testing::ParamName());

// ---- The first fill's selection ----------------------------------------------

// While rows are inserted, each new row is sorted while still empty, so it
// goes in front of every named row: after the last insertion the first row
// is the one inserted last, unless a row without a name stands before it.
TEST_F(ListTest, FirstFillSelectsTheRowFirstAfterTheInsertions) {
  // The d.exe entry of port 4 is inserted last and ends up selected, even though the final sort
  // puts it at the end.
  Fill({Tcp("1", 5, "b.exe"), Tcp("2", 5, "c.exe")}, {Udp("3", "a.exe"), Udp("4", "d.exe")});

  EXPECT_EQ(Column(&TMyRec::ProcessName), (std::vector<std::string>{"a.exe", "b.exe", "c.exe", "d.exe"}));
  ASSERT_NE(SelectedRow(), nullptr);
  // The selection follows that row to its place after the sort.
  EXPECT_EQ(SelectedRow()->LocalPort, "4");
  EXPECT_EQ(FocusedRow(), SelectedRow());
  EXPECT_EQ(form.VTS.SelectedCount(), 1U);
  // The selection is made without taking the keyboard focus away from other controls.
  EXPECT_FALSE(form.VTS.Focused());  // the fill does not take the input focus
}

TEST_F(ListTest, FirstFillSelectsAnUnnamedRowInFrontOfTheLastInserted) {
  // An empty name is equal to the name of a row not yet filled, so this row stays ahead of every
  // row inserted after it.
  File_Rec unnamed = Tcp("2", 5, "");
  Fill({Tcp("1", 5, "b.exe"), unnamed, Tcp("3", 5, "c.exe")}, {Udp("4", "a.exe")});

  ASSERT_NE(SelectedRow(), nullptr);
  // Port 2, the unnamed row, is first when the insertions end and is selected, rather than the
  // last-inserted a.exe row.
  EXPECT_EQ(SelectedRow()->LocalPort, "2");
  EXPECT_EQ(FocusedRow(), SelectedRow());
}

TEST_F(ListTest, FirstFillOfAnEmptySnapshot) {
  Fill({});
  EXPECT_TRUE(Rows().empty());
  // With no rows there is nothing to select or focus.
  EXPECT_EQ(form.VTS.SelectedCount(), 0U);
  EXPECT_EQ(form.VTS.FocusedNode(), nullptr);
  EXPECT_EQ(form.LabAppCount.Caption(), "0");
  EXPECT_EQ(form.LabNetCount.Caption(), "0");
  // A snapshot is still taken once, even though it holds no entries.
  EXPECT_EQ(snapshot.Taken, 1);  // the snapshot is taken in every build
}

}  // namespace
}  // namespace portolan::testing
