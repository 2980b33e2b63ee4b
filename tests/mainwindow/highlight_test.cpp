// How a refresh makes its changes stand out: which rows light up in which
// colour, how long a highlight lasts (counted in the highlight timer's
// ticks, driven by the test), and what a gone row is to the counts, the
// selection, the filter and the row commands; the option that turns it off.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "forms/colors.h"
#include "forms/portolan_texts.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/param_name.h"

namespace portolan::testing {
namespace {

using Strings = std::vector<std::string>;
using Kinds = std::vector<Highlight>;

class HighlightTest : public ListTest {
 protected:
  HighlightTest() {
    form.NHighlightChanges.SetChecked(true);  // as a new window has it
    form.VTS.Header().SetSortColumn(5);      // by local port, so rows are easy to name
  }
  Kinds Lit() const {
    Kinds kinds;
    const auto& tree = std::as_const(form.VTS);
    for (const ui::TTreeListNode* n = tree.GetFirst(); n != nullptr; n = tree.GetNextSibling(n)) {
      kinds.push_back(tree.NodeData(*n).Lit.Kind());
    }
    return kinds;
  }
  // The ticks a highlight lasts at least.
  int Ticks() const { return HighlightTicks(form); }
  void Tick(int times) {
    for (int i = 0; i < times; ++i) {
      form.TimerHighlight.Tick();
    }
  }
  ui::TTreeListNode* RowOfPort(const std::string& port, Highlight kind) const {
    const auto& tree = std::as_const(form.VTS);
    for (ui::TTreeListNode* n = tree.GetFirst(); n != nullptr; n = tree.GetNextSibling(n)) {
      if (tree.NodeData(*n).LocalPort == port && tree.NodeData(*n).Lit.Kind() == kind) {
        return n;
      }
    }
    return nullptr;
  }
};

TEST_F(HighlightTest, TheFirstFillLightsNothing) {
  Fill({Tcp("1"), Tcp("2")}, {Udp("3")});
  EXPECT_EQ(Lit(), (Kinds{Highlight::None, Highlight::None, Highlight::None}));
  EXPECT_FALSE(form.TimerHighlight.Enabled());
}

// Port 1 changes state, 2 goes, 3 and 4 stay as they were, 5 and 6 come.
TEST_F(HighlightTest, ARefreshLightsAddedChangedAndGoneRowsInTheirColours) {
  Fill({Tcp("1", 2), Tcp("2"), Tcp("3")}, {Udp("4")});
  Refresh({Tcp("1", 5), Tcp("3"), Tcp("5")}, {Udp("4"), Udp("6")});

  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(Lit(), (Kinds{Highlight::Changed, Highlight::Gone, Highlight::None, Highlight::None, Highlight::Added,
                          Highlight::Added}));
  // The marks stay as they are without highlights; the gone row keeps its
  // last texts.
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"md", "", "", "", "add", "add"}));
  EXPECT_EQ(Column(&TMyRec::State)[1], "已建立");
  EXPECT_EQ(form.LabNetCount.Caption(), "5");
  EXPECT_TRUE(form.TimerHighlight.Enabled());

  struct Expected {
    std::size_t row;
    ui::TRowColors colors;
  };
  const Expected expected[] = {
      {0, {forms::kChangedRowColor, forms::kChangedStripeColor}},
      {1, {forms::kGoneRowColor, forms::kGoneStripeColor}},
      {2, {}},
      {4, {forms::kAddedRowColor, forms::kAddedStripeColor}},
  };
  for (const Expected& e : expected) {
    EXPECT_EQ(form.VTS.GetRowColors(NodeAt(form, e.row)), e.colors) << "row " << e.row;
  }
}

struct DurationCase {
  const char* name;
  int ticksBefore;    // after the refresh that lit the rows
  bool refreshAgain;  // then one more refresh, with nothing changed
  int ticksAfter;     // then these ticks
  bool lit;           // the rows still lit, the gone one still there
};

class HighlightDurationTest : public HighlightTest, public ::testing::WithParamInterface<DurationCase> {
 protected:
  HighlightDurationTest() { form.FHighlightTime = 4 * form.TimerHighlight.Interval(); }  // four ticks
};

// A highlight lasts its time and until the next refresh, whichever ends
// last; the ticks count from the refresh that lit the rows.
TEST_P(HighlightDurationTest, AHighlightEndsWhenItsTimeIsOverAndALaterRefreshWasMerged) {
  const DurationCase& c = GetParam();
  Fill({Tcp("1", 2), Tcp("2")});
  Refresh({Tcp("1", 5), Tcp("3")});
  ASSERT_EQ(Lit(), (Kinds{Highlight::Changed, Highlight::Gone, Highlight::Added}));
  Tick(c.ticksBefore);
  if (c.refreshAgain) {
    Refresh({Tcp("1", 5), Tcp("3")});
  }
  Tick(c.ticksAfter);

  if (c.lit) {
    EXPECT_EQ(Lit(), (Kinds{Highlight::Changed, Highlight::Gone, Highlight::Added}));
    EXPECT_TRUE(form.TimerHighlight.Enabled());
  } else {
    EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "3"}));
    EXPECT_EQ(Lit(), (Kinds{Highlight::None, Highlight::None}));
    EXPECT_FALSE(form.TimerHighlight.Enabled());
  }
  EXPECT_EQ(form.LabNetCount.Caption(), "2");
}

INSTANTIATE_TEST_SUITE_P(
    Durations, HighlightDurationTest,
    ::testing::Values(DurationCase{"QuickRefreshThenTimeNotYetOver", 1, true, 2, true},
                      DurationCase{"QuickRefreshThenTimeOver", 1, true, 3, false},
                      DurationCase{"TimeOverWithoutRefresh", 100, false, 0, true},
                      DurationCase{"TimeOverThenRefresh", 4, true, 0, false},
                      DurationCase{"RefreshJustBeforeTheTime", 3, true, 0, true},
                      DurationCase{"RefreshJustBeforeTheTimeThenItsTick", 3, true, 1, false}),
    ParamName());

// A row lit anew keeps its new highlight for a whole time; the earlier one,
// due first, does not end it.
TEST_F(HighlightTest, ARowLitAnewLastsFromItsNewHighlight) {
  Fill({Tcp("1")});
  Refresh({Tcp("1"), Tcp("2", 2)});
  ASSERT_EQ(Lit(), (Kinds{Highlight::None, Highlight::Added}));
  Tick(Ticks() - 1);
  Refresh({Tcp("1"), Tcp("2", 5)});
  ASSERT_EQ(Lit(), (Kinds{Highlight::None, Highlight::Changed}));
  Tick(1);
  Refresh({Tcp("1"), Tcp("2", 5)});
  EXPECT_EQ(Lit(), (Kinds{Highlight::None, Highlight::Changed}));
  Tick(Ticks() - 2);
  EXPECT_EQ(Lit(), (Kinds{Highlight::None, Highlight::Changed}));
  Tick(1);
  EXPECT_EQ(Lit(), (Kinds{Highlight::None, Highlight::None}));
}

TEST_F(HighlightTest, AGoneRowIsNeverMatchedAgainItsKeyComesBackAsANewRow) {
  Fill({Tcp("1"), Tcp("2")});
  Refresh({Tcp("1")});
  Refresh({Tcp("1"), Tcp("2")});
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "2", "2"}));
  EXPECT_NE(RowOfPort("2", Highlight::Gone), nullptr);
  EXPECT_NE(RowOfPort("2", Highlight::Added), nullptr);
  EXPECT_EQ(form.LabNetCount.Caption(), "2");
  EXPECT_EQ(form.LastSnapshot()->TcpTable[1].Mark, "");  // the new row stands for the entry

  // The gone row's time is over, and a refresh came after it; the new row
  // waits for the next refresh.
  Tick(Ticks());
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "2"}));
  EXPECT_EQ(Lit(), (Kinds{Highlight::None, Highlight::Added}));
}

// The selected row goes: selected while it is shown red, then the selection
// moves to the first shown row, as for a row a refresh takes away.
TEST_F(HighlightTest, ASelectedGoneRowKeepsTheSelectionUntilItGoes) {
  Fill({Tcp("1"), Tcp("2"), Tcp("3")});
  form.VTS.SetSelected(NodeAt(form, 1), true);
  form.VTS.SetFocusedNode(NodeAt(form, 1));
  Refresh({Tcp("1"), Tcp("3")});
  ASSERT_NE(SelectedRow(), nullptr);
  EXPECT_EQ(SelectedRow()->LocalPort, "2");
  EXPECT_TRUE(form.BTNEndPro.Enabled());

  Refresh({Tcp("1"), Tcp("3")});
  Tick(Ticks());
  ASSERT_NE(SelectedRow(), nullptr);
  EXPECT_EQ(SelectedRow()->LocalPort, "1");
  EXPECT_EQ(FocusedRow(), SelectedRow());
}

// The selected gone row goes as a refresh begins: the refresh selects the
// first row of the list it leaves, a new one included.
TEST_F(HighlightTest, ASelectedGoneRowThatGoesInARefreshLeavesTheSelectionToIt) {
  Fill({Tcp("2"), Tcp("3")});
  form.VTS.SetSelected(NodeAt(form, 1), true);
  Refresh({Tcp("2")});
  Tick(Ticks());
  ASSERT_EQ(SelectedRow()->LocalPort, "3");

  Refresh({Tcp("1"), Tcp("2")});
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "2"}));
  ASSERT_NE(SelectedRow(), nullptr);
  EXPECT_EQ(SelectedRow()->LocalPort, "1");
}

// The filter decides a gone row by its last texts; the shown count leaves
// gone rows out, as the count sentence does.
TEST_F(HighlightTest, TheFilterDecidesGoneRowsAndTheShownCountLeavesThemOut) {
  Fill({Tcp("1", 5, "a.exe"), Tcp("2", 5, "b.exe"), Tcp("3", 5, "b.exe")});
  form.EFilter.SetText("b.exe");
  Refresh({Tcp("1", 5, "a.exe"), Tcp("3", 5, "b.exe")});
  EXPECT_TRUE(form.VTS.IsVisible(RowOfPort("2", Highlight::Gone)));
  EXPECT_EQ(form.VTS.ShownCount(), 2U);
  EXPECT_EQ(form.LabShownCount.Caption(), std::string(texts::kShownBefore) + "1" + std::string(texts::kShownAfter));

  form.EFilter.SetText("a.exe");
  EXPECT_FALSE(form.VTS.IsVisible(RowOfPort("2", Highlight::Gone)));
  Refresh({Tcp("1", 5, "a.exe"), Tcp("3", 5, "b.exe")});
  Tick(Ticks());
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "3"}));
  EXPECT_EQ(form.VTS.ShownCount(), 1U);
}

// Rows an option hides go at once: they did not go from the system.
TEST_F(HighlightTest, RowsAnOptionHidesGoAtOnce) {
  Fill({Loopback("1"), Tcp("2")});
  form.CBShowLocal.Click();
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"2"}));
  EXPECT_FALSE(form.TimerHighlight.Enabled());
}

TEST_F(HighlightTest, OffNoRowIsLitAndGoneRowsGoAtOnce) {
  desktop.settings.Values["Set.HighlightChanges"] = "0";
  Fill({Tcp("1", 2), Tcp("2")});
  Refresh({Tcp("1", 5), Tcp("3")});
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "3"}));
  EXPECT_EQ(Column(&TMyRec::Mark), (Strings{"md", "add"}));
  EXPECT_EQ(Lit(), (Kinds{Highlight::None, Highlight::None}));
  EXPECT_EQ(form.VTS.GetRowColors(NodeAt(form, 0)), ui::TRowColors{});
  EXPECT_FALSE(form.TimerHighlight.Enabled());
}

struct StoredHighlightCase {
  const char* name;
  std::optional<std::string> value;  // of HighlightChanges in the settings file
  bool on;
};

class StoredHighlightTest : public HighlightTest, public ::testing::WithParamInterface<StoredHighlightCase> {};

// The stored option decides at start-up; a missing or damaged value gives
// the default, on. Nothing is written at start-up.
TEST_P(StoredHighlightTest, TheStoredOptionDecidesWhetherAGoneRowStays) {
  const StoredHighlightCase& c = GetParam();
  if (c.value) {
    desktop.settings.Values["Set.HighlightChanges"] = *c.value;
  }
  const auto stored = desktop.settings.Values;
  Fill({Tcp("1"), Tcp("2")});
  EXPECT_EQ(form.NHighlightChanges.Checked(), c.on);
  EXPECT_EQ(desktop.settings.Values, stored);
  Refresh({Tcp("1")});
  EXPECT_EQ(Column(&TMyRec::LocalPort), c.on ? (Strings{"1", "2"}) : (Strings{"1"}));
  EXPECT_EQ(form.LabNetCount.Caption(), "1");
}

INSTANTIATE_TEST_SUITE_P(Values, StoredHighlightTest,
                         ::testing::Values(StoredHighlightCase{"Missing", std::nullopt, true}, StoredHighlightCase{"Off", "0", false},
                                           StoredHighlightCase{"On", "1", true}, StoredHighlightCase{"HexZero", "0x0", false},
                                           StoredHighlightCase{"NoInteger", "no", true}, StoredHighlightCase{"Empty", "", true}),
                         ParamName());

// Switched off from the menu: the option is stored, every highlight ends at
// once and the gone rows go; switched on again, the next refresh lights.
TEST_F(HighlightTest, SwitchedOffEndsEveryHighlightAtOnce) {
  Fill({Tcp("1", 2), Tcp("2")});
  form.VTS.SetSelected(NodeAt(form, 1), true);
  Refresh({Tcp("1", 5), Tcp("3")});
  form.NHighlightChanges.Click();

  EXPECT_FALSE(form.NHighlightChanges.Checked());
  EXPECT_EQ(desktop.settings.Values["Set.HighlightChanges"], "0");
  EXPECT_EQ(Column(&TMyRec::LocalPort), (Strings{"1", "3"}));
  EXPECT_EQ(Lit(), (Kinds{Highlight::None, Highlight::None}));
  ASSERT_NE(SelectedRow(), nullptr);
  EXPECT_EQ(SelectedRow()->LocalPort, "1");
  EXPECT_FALSE(form.TimerHighlight.Enabled());

  form.NHighlightChanges.Click();
  EXPECT_EQ(desktop.settings.Values["Set.HighlightChanges"], "1");
  Refresh({Tcp("1", 5), Tcp("4")});
  EXPECT_EQ(Lit(), (Kinds{Highlight::None, Highlight::Gone, Highlight::Added}));
}

// A gone row's process may still run, but its endpoint has closed: the end
// command finds nothing to end and says so; copy shows its last texts.
TEST_F(HighlightTest, RowCommandsTreatAGoneRowAsOneWhoseProcessIsGone) {
  desktop.processes.Running[100] = {"C:\\Apps\\app.exe"};
  Fill({Tcp("1"), Tcp("2")});
  form.VTS.SetSelected(NodeAt(form, 1), true);
  Refresh({Tcp("1")});
  ASSERT_EQ(std::as_const(form.VTS).NodeData(*form.VTS.SelectedNode()).Lit.Kind(), Highlight::Gone);
  const std::size_t from = desktop.calls.size();

  form.BTNEndPro.Click();
  EXPECT_EQ(desktop.CallsSince(from), (Strings{"message 无法结束进程!"}));
  EXPECT_TRUE(desktop.processes.Ended.empty());

  form.NCopy.Click();
  ASSERT_TRUE(desktop.clipboard.Text);
  EXPECT_NE(desktop.clipboard.Text->find("app.exe"), std::string::npos);
}

}  // namespace
}  // namespace portolan::testing

// ---- The queue of highlights -----------------------------------------------

namespace portolan::testing {
namespace {

using Nodes = std::vector<const ui::TTreeListNode*>;

Nodes EndDue(HighlightQueue& queue, std::uint64_t tick, std::uint64_t refresh) {
  Nodes ended;
  queue.EndDue(tick, refresh, [&ended](ui::TTreeListNode& node) { ended.push_back(&node); });
  return ended;
}

Nodes Queued(const HighlightQueue& queue) {
  Nodes queued;
  queue.ForEach([&queued](const ui::TTreeListNode& node) { queued.push_back(&node); });
  return queued;
}

// Highlights of one tick and refresh are kept together; each still ends by
// its own place, due tick and refresh, and a forgotten one is passed over.
TEST(HighlightQueueTest, HighlightsEndInOrderWhenDueAndForgottenOnesArePassedOver) {
  ui::TTreeListNode a, b, c, d, e;
  HighlightQueue queue;
  const std::uint64_t first = queue.Push(a, 5, 1);
  EXPECT_EQ(queue.Push(b, 5, 1), first + 1);
  EXPECT_EQ(queue.Push(c, 7, 2), first + 2);
  EXPECT_EQ(queue.Push(d, 7, 2), first + 3);
  EXPECT_EQ(queue.Push(e, 9, 2), first + 4);
  queue.Forget(first + 1);
  queue.Forget(first + 3);
  EXPECT_EQ(Queued(queue), (Nodes{&a, &c, &e}));

  EXPECT_EQ(EndDue(queue, 6, 1), Nodes{});  // no later refresh merged yet
  EXPECT_EQ(EndDue(queue, 6, 2), Nodes{&a});
  EXPECT_EQ(EndDue(queue, 9, 2), Nodes{});
  EXPECT_EQ(EndDue(queue, 9, 3), (Nodes{&c, &e}));
  EXPECT_TRUE(queue.Empty());

  queue.Forget(first);  // ended already: nothing
  EXPECT_EQ(queue.Push(a, 20, 3), first + 5);
  queue.Clear();
  EXPECT_TRUE(queue.Empty());
  EXPECT_EQ(queue.Push(b, 30, 4), first + 6);  // the cleared place is not given again
}

// A run whose every highlight was forgotten goes with them: the next
// highlight ends by its own due tick.
TEST(HighlightQueueTest, AForgottenRunDoesNotDecideTheNext) {
  ui::TTreeListNode early, late;
  HighlightQueue queue;
  const std::uint64_t place = queue.Push(early, 1, 0);
  queue.Push(late, 3, 0);
  queue.Forget(place);
  EXPECT_EQ(EndDue(queue, 2, 1), Nodes{});
  EXPECT_EQ(EndDue(queue, 3, 1), Nodes{&late});
}

}  // namespace
}  // namespace portolan::testing
