// The refresh taken aside, on a real thread: the window while a snapshot is
// being taken, the merge when it lands, the refreshes asked for meanwhile,
// a snapshot that throws, the first start, and a window closed while a
// snapshot is still being taken. The snapshot waits until the test lets it
// go; the test runs what the worker posts, as the message loop would.
//
// Threads: the test's thread is the window's; it touches the window only,
// and the fake snapshot's tables only through its lock.

#include <gtest/gtest.h>

// (<chrono> itself holds a character that code page 936 lacks; the
// durations come with <condition_variable>.)
#include <condition_variable>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "forms/portolan_texts.h"
#include "mainwindow/columns.h"
#include "mainwindow/row_commands.h"
#include "procinfo/form_proc_info.h"
#include "tests/mainwindow/list_fixture.h"

namespace portolan::testing {
namespace {

using Strings = std::vector<std::string>;
using std::chrono::milliseconds;

class RefreshAsideTest : public ListTest {
 protected:
  RefreshAsideTest() { desktop.windowThread.RealThreads = true; }

  // The window made and filled for the first time.
  void Start(FileTable tcp, FileTable udp = {}) {
    snapshot.SetNext(std::move(tcp), std::move(udp));
    form.DoCreate();
    ASSERT_TRUE(desktop.windowThread.RunNext());
    ASSERT_FALSE(form.Refreshing());
  }
  // A refresh by the button, whose snapshot waits until Land.
  void BeginHeld(FileTable tcp, FileTable udp = {}) {
    snapshot.SetNext(std::move(tcp), std::move(udp));
    snapshot.Hold();
    form.BTNRefresh.Click();
    ASSERT_TRUE(snapshot.WaitUntilHeld());
  }
  // Lets the snapshot go and runs what it posts.
  void Land() {
    snapshot.Release();
    ASSERT_TRUE(desktop.windowThread.RunNext());
  }
  // Whether anything more was posted within a short while.
  bool MorePosted() { return desktop.windowThread.RunNext(milliseconds(200)); }
  bool CountsShown() const {
    return form.LabAppCount.Visible() && form.Label3.Visible() && form.LabNetCount.Visible() && form.Label5.Visible() &&
           form.Label1.Caption() == texts::kCountsBefore;
  }
};

// The window answers as before on the rows as they are, with the button
// and the timer off; the merge comes when the snapshot lands.
TEST_F(RefreshAsideTest, WhileASnapshotIsTakenTheWindowWorksOnItsRows) {
  desktop.settings.Values["Set.AutoRefresh"] = "1";
  Start({Tcp("1"), Tcp("2")});
  form.VTS.Header().SetSortColumn(ColumnIndex(Col::LocalPort));
  const std::vector<TMyRec> before = Rows();

  BeginHeld({Tcp("2"), Tcp("3")});

  EXPECT_TRUE(form.Refreshing());
  EXPECT_FALSE(form.BTNRefresh.Enabled());
  EXPECT_FALSE(form.Timer1.Enabled());
  EXPECT_EQ(Rows(), before);
  // Sorting, selecting and a command on the selected row.
  form.VTS.Header().SetSortDirection(ui::TSortDirection::Descending);
  form.VTS.Sort(form.VTS.Header().SortColumn(), form.VTS.Header().SortDirection());
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"2", "1"}));
  form.VTS.SetSelected(NodeAt(form, 1), true);
  form.NCopy.Click();
  EXPECT_EQ(desktop.clipboard.Text, RowReport(before[0]));

  Land();

  EXPECT_FALSE(form.Refreshing());
  EXPECT_TRUE(form.BTNRefresh.Enabled());
  EXPECT_TRUE(form.Timer1.Enabled());
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"3", "2"}));
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"add", ""}));
  EXPECT_EQ(form.LabNetCount.Caption(), "2");
  EXPECT_FALSE(MorePosted());
}

// Whatever asks for a refresh while one is being taken, and however often,
// gets one more refresh after it, and only one.
TEST_F(RefreshAsideTest, WhatAsksForARefreshMeanwhileGetsExactlyOneMore) {
  struct Case {
    const char* name;
    std::function<void(TFormPortolan&)> ask;
  };
  const std::vector<Case> cases = {
      {"button clicked twice",
       [](TFormPortolan& window) {
         window.BTNRefresh.Click();
         window.BTNRefresh.Click();
       }},
      {"timer ticks already on their way",
       [](TFormPortolan& window) {
         window.Timer1Timer(window.Timer1);
         window.Timer1Timer(window.Timer1);
       }},
      {"show-local switched off and on",
       [](TFormPortolan& window) {
         window.CBShowLocal.Click();
         window.CBShowLocal.Click();
       }},
      {"auto refresh switched on, then its tick",
       [](TFormPortolan& window) {
         window.CBAutoRefresh.Click();
         EXPECT_FALSE(window.Timer1.Enabled()) << "the timer waits for the snapshot";
         window.Timer1Timer(window.Timer1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeDesktop machine;
    machine.windowThread.RealThreads = true;
    TFormPortolan window(machine.Get());
    machine.snapshot.SetNext({Tcp("1")}, {});
    window.DoCreate();
    ASSERT_TRUE(machine.windowThread.RunNext());
    machine.snapshot.Hold();
    window.BTNRefresh.Click();
    ASSERT_TRUE(machine.snapshot.WaitUntilHeld());

    c.ask(window);
    machine.snapshot.SetNext({Tcp("1"), Tcp("2")}, {});
    machine.snapshot.Release();
    ASSERT_TRUE(machine.windowThread.RunNext());
    EXPECT_TRUE(window.Refreshing()) << "the refresh asked for meanwhile runs at once";
    EXPECT_FALSE(window.BTNRefresh.Enabled());
    ASSERT_TRUE(machine.windowThread.RunNext());

    EXPECT_FALSE(window.Refreshing());
    EXPECT_TRUE(window.BTNRefresh.Enabled());
    EXPECT_EQ(machine.snapshot.Taken, 3);
    EXPECT_EQ(RowsOf(window).size(), 2U);
    EXPECT_FALSE(machine.windowThread.RunNext(milliseconds(200)));
  }
}

// A snapshot that throws: its error reaches the loop that ran the merge,
// the rows stay, and the button and the timer come back.
TEST_F(RefreshAsideTest, ASnapshotThatThrowsIsToldAndTheButtonComesBack) {
  desktop.settings.Values["Set.AutoRefresh"] = "1";
  Start({Tcp("1")});
  snapshot.OnTake = [] { throw std::runtime_error("no tables"); };
  form.BTNRefresh.Click();

  EXPECT_THROW(
      {
        try {
          desktop.windowThread.RunNext();
        } catch (const std::runtime_error& error) {
          EXPECT_STREQ(error.what(), "no tables");
          throw;
        }
      },
      std::runtime_error);

  EXPECT_FALSE(form.Refreshing());
  EXPECT_TRUE(form.BTNRefresh.Enabled());
  EXPECT_TRUE(form.Timer1.Enabled());
  EXPECT_EQ(Column(&TMyRec::LocalPort), Strings{"1"});
  // The next refresh works again.
  snapshot.OnTake = nullptr;
  snapshot.SetNext({Tcp("1"), Tcp("2")}, {});
  form.BTNRefresh.Click();
  ASSERT_TRUE(desktop.windowThread.RunNext());
  EXPECT_EQ(Rows().size(), 2U);
}

// The window is made before the first snapshot is in: an empty list, the
// reading text in the count sentence's place, the button off and FLoading
// on; a show-local change meanwhile asks for no refresh and the first fill
// follows it.
TEST_F(RefreshAsideTest, TheWindowIsMadeBeforeTheFirstSnapshotIsIn) {
  snapshot.SetNext({Tcp("1"), Loopback("2")}, {Udp("3")});
  snapshot.Hold();
  form.VTS.Header().SetSortColumn(ColumnIndex(Col::LocalPort));
  form.DoCreate();
  ASSERT_TRUE(snapshot.WaitUntilHeld());

  EXPECT_TRUE(form.FLoading);
  EXPECT_TRUE(form.Refreshing());
  EXPECT_TRUE(Rows().empty());
  EXPECT_EQ(form.Label1.Caption(), "正在读取网络连接…");
  EXPECT_TRUE(form.Label1.Visible());
  EXPECT_FALSE(form.LabAppCount.Visible());
  EXPECT_FALSE(form.LabNetCount.Visible());
  EXPECT_FALSE(form.BTNRefresh.Enabled());
  form.CBShowLocal.Click();  // off

  Land();

  EXPECT_FALSE(form.FLoading);
  EXPECT_TRUE(CountsShown());
  EXPECT_TRUE(form.BTNRefresh.Enabled());
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "3"}));
  EXPECT_EQ(form.LabNetCount.Caption(), "2");
  EXPECT_EQ(snapshot.Taken, 1);
  EXPECT_FALSE(MorePosted());
}

// A filter typed while the first snapshot is read applies to the rows the
// first fill brings.
TEST_F(RefreshAsideTest, AFilterTypedBeforeTheFirstFillAppliesToIt) {
  snapshot.SetNext({Tcp("80"), Tcp("8080")}, {});
  snapshot.Hold();
  form.DoCreate();
  ASSERT_TRUE(snapshot.WaitUntilHeld());
  form.EFilter.SetText(":8080");

  Land();

  ASSERT_EQ(form.VTS.ShownCount(), 1U);
  EXPECT_EQ(std::as_const(form.VTS).NodeData(*form.VTS.ShownAt(0)).LocalPort, "8080");
  EXPECT_EQ(form.LabNetCount.Caption(), "2");
  EXPECT_TRUE(form.LabShownCount.Visible());
  EXPECT_TRUE(form.VTS.IsVisible(form.VTS.SelectedNode()));
}

// A first snapshot that throws leaves the list empty with its counts shown,
// and the window loading, as a first fill that fails does.
TEST_F(RefreshAsideTest, AFirstSnapshotThatThrowsShowsTheEmptyCounts) {
  snapshot.OnTake = [] { throw std::runtime_error("no tables"); };
  form.DoCreate();
  EXPECT_THROW(desktop.windowThread.RunNext(), std::runtime_error);
  EXPECT_TRUE(CountsShown());
  EXPECT_EQ(form.LabNetCount.Caption(), "0");
  EXPECT_TRUE(form.BTNRefresh.Enabled());
  EXPECT_TRUE(form.FLoading);
}

// A refresh that lands while the details dialog is open leaves the dialog
// open and as it was, though the row it shows has gone.
TEST_F(RefreshAsideTest, ARefreshLandingUnderTheDetailsDialogLeavesItAlone) {
  Start({Tcp("1", 5, "old.exe")});
  form.VTS.SetSelected(form.VTS.GetFirst(), true);
  snapshot.SetNext({Tcp("2", 5, "new.exe")}, {});
  bool landed = false;
  desktop.windows.Script = [&](ui::TForm& shown) {
    auto& dialog = dynamic_cast<TFormProcInfo&>(shown);
    form.BTNRefresh.Click();
    landed = desktop.windowThread.RunNext();
    EXPECT_EQ(dialog.LabExe.Caption(), "old.exe");
    EXPECT_EQ(dialog.EPath.Text(), "C:\\Apps\\old.exe");
    EXPECT_EQ(dialog.CloseAction(), ui::TCloseAction::None);
  };

  form.NProcInfo.Click();

  EXPECT_TRUE(landed);
  EXPECT_EQ(Column(&TMyRec::ProcessName), Strings{"new.exe"});
}

// Closing while a snapshot is being taken waits only a short while; the
// snapshot, still the worker's, is freed by the worker once it is done, and
// nothing comes back to the window that has gone.
TEST_F(RefreshAsideTest, ClosingWhileASnapshotIsTakenDoesNotWaitForIt) {
  FakeDesktop machine;
  machine.windowThread.RealThreads = true;
  auto window = std::make_unique<TFormPortolan>(machine.Get());
  window->DoCreate();
  ASSERT_TRUE(machine.windowThread.RunNext());
  machine.snapshot.Hold();
  window->BTNRefresh.Click();
  ASSERT_TRUE(machine.snapshot.WaitUntilHeld());

  const auto before = std::chrono::steady_clock::now();
  window.reset();
  const auto waited = std::chrono::steady_clock::now() - before;

  EXPECT_GE(waited, TFormPortolan::kCloseWait);
  EXPECT_LT(waited, TFormPortolan::kCloseWait + std::chrono::seconds(2));
  machine.snapshot.Release();
  EXPECT_TRUE(machine.snapshot.WaitUntilAllFreed());
  EXPECT_EQ(machine.snapshot.Taken, 2);
  EXPECT_FALSE(machine.windowThread.Waiting());
}

// A snapshot that is done within the wait is merged no more: what it posted
// before the window went does nothing, and frees it.
TEST_F(RefreshAsideTest, ClosingAsTheSnapshotLandsFreesItOnce) {
  FakeDesktop machine;
  machine.windowThread.RealThreads = true;
  auto window = std::make_unique<TFormPortolan>(machine.Get());
  window->DoCreate();
  ASSERT_TRUE(machine.windowThread.RunNext());
  window->BTNRefresh.Click();
  window.reset();

  while (machine.windowThread.RunNext(milliseconds(200))) {
  }
  EXPECT_TRUE(machine.snapshot.WaitUntilAllFreed());
  EXPECT_EQ(machine.snapshot.Taken, 2);
}

}  // namespace
}  // namespace portolan::testing
