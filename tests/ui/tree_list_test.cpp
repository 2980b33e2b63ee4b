/*
 * Tests of a list of records kept sorted by a comparison handler, seen through the order of its
 * sibling walk, its place lookups and the notices a recording peer hears. The TreeList fixture
 * holds one TTreeList<Rec> sorted ascending by the text column with auto sort on, and counts every
 * comparison the list asks for. A row is added in two steps: the list inserts an empty record,
 * then the test writes it, so a written row reaches its place only at the next insertion or sort.
 * The tests cover deletion and selection, nested updates, a view kept steady across an update,
 * columns, hidden rows, type-ahead and right clicks. A randomised run then checks the automatic
 * sort against std::stable_sort after every step.
 */
#include "ui/tree_list.h"

#include <gtest/gtest.h>

#include "tests/param_name.h"
#include "tests/ui/recording_peer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace portolan::ui {
namespace {

// The record each row holds; a new row's record is value-initialised, so text is empty and number
// is 0, as the lifetime test checks.
struct Rec {
  std::string text;
  int number = 0;
};

// Column numbers passed to Compare and to the header; column 0 has no comparison and falls to the
// default case like kNoCompareColumn.
constexpr int kTextColumn = 1;    // compares the text
// Compares number % 3, so 1, 4 and 7 tie; for 4 against 2 the result is 1 - 2 = -1.
constexpr int kCoarseColumn = 2;  // three classes of numbers: many ties
// Every pair compares equal here, so a sort by this column must leave the rows as they stood.
constexpr int kNoCompareColumn = 3;
// Holds "" and a second "b" so that random records often tie on text; "" sorts before every other
// text.
constexpr std::array<const char*, 6> kTexts = {"", "a", "b", "ab", "ba", "b"};

using Node = TTreeListNode;

// Each test starts with an empty list sorted ascending by text with auto sort on; `comparisons`
// counts each call of the comparison handler.
class TreeList : public ::testing::Test {
 protected:
  TreeList() {
    // The list asks for a comparison through this handler and reads the sign from `result`; the
    // count is what the binary-search test measures.
    tree.OnCompareNodes = [this](const TTreeListBase&, const Node* a, const Node* b, int column,
                                 int& result) {
      ++comparisons;
      result = Compare(tree.NodeData(*a), tree.NodeData(*b), column);
    };
    tree.Header().SetSortColumn(kTextColumn);
    tree.SetAutoSort(true);
  }

  // Returns a negative, zero or positive number like std::string::compare; shared with the model's
  // std::stable_sort so both order rows alike.
  static int Compare(const Rec& a, const Rec& b, int column) {
    switch (column) {
      case kTextColumn:
        return a.text.compare(b.text);
      case kCoarseColumn:
        return a.number % 3 - b.number % 3;
      default:
        return 0;
    }
  }

  // AddChild places the new row while its record is still empty, and only then is the record
  // written; with auto sort the written text does not move the row yet.
  Node* Add(const std::string& text, int number = 0) {
    Node* node = tree.AddChild();
    tree.NodeData(*node) = Rec{text, number};
    return node;
  }

  // Walks the siblings from the first row, so hidden rows are listed too.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const Node* n = tree.GetFirst(); n != nullptr; n = tree.GetNextSibling(n)) {
      texts.push_back(tree.NodeData(*n).text);
    }
    return texts;
  }

  TTreeList<Rec> tree{nullptr};
  long comparisons = 0;
};

// Traced: "b" goes in empty and is written; "a" goes in empty before "b", giving a, b; "c" goes in
// empty at the front and stays there once written; the next insertion first re-sorts the written
// "c" after "b", then puts its own empty row first.
TEST_F(TreeList, NewRowIsSortedWhileItsRecordIsStillEmpty) {
  Add("b");
  Add("a");  // inserted empty before "b", then written: the list is not re-sorted yet
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b"}));
  Add("c");  // its empty row goes first, and is written after the insertion
  EXPECT_EQ(Texts(), (std::vector<std::string>{"c", "a", "b"}));
  Add("");  // the next insertion first moves the written "c" to its place
  EXPECT_EQ(Texts(), (std::vector<std::string>{"", "a", "b", "c"}));
}

// The two "a" rows tie, so a stable descending sort keeps 1 before 3 behind c (4) and b (2).
TEST_F(TreeList, DescendingKeepsEqualRowsInTheirOrder) {
  tree.Header().SetSortDirection(TSortDirection::Descending);
  Add("a", 1);
  Add("b", 2);
  Add("a", 3);
  Add("c", 4);
  tree.Sort(kTextColumn, TSortDirection::Descending);
  std::vector<int> numbers;
  for (const Node* n = tree.GetFirst(); n != nullptr; n = tree.GetNextSibling(n)) {
    numbers.push_back(tree.NodeData(*n).number);
  }
  EXPECT_EQ(numbers, (std::vector<int>{4, 2, 1, 3}));
}

// With auto sort a header change re-sorts at once; without it rows stay put and new rows are
// appended, and switching auto sort back on sorts at once in the header's current direction.
TEST_F(TreeList, HeaderChangeResortsAtOnceOnlyWithAutoSort) {
  Add("b", 1);
  Add("a", 2);
  Add("c", 0);
  tree.Sort(kTextColumn, TSortDirection::Ascending);
  tree.Header().SetSortDirection(TSortDirection::Descending);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"c", "b", "a"}));

  tree.SetAutoSort(false);
  tree.Header().SetSortDirection(TSortDirection::Ascending);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"c", "b", "a"}));
  Add("0");  // appended
  EXPECT_EQ(Texts(), (std::vector<std::string>{"c", "b", "a", "0"}));
  tree.SetAutoSort(true);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"0", "a", "b", "c"}));
}

// The record is still readable inside OnFreeNode; deleting the selected and focused row clears
// both, and the rows after it close up, so c moves to index 1.
TEST_F(TreeList, DeleteRaisesFreeNodeAndDropsSelectionAndFocus) {
  Node* a = Add("a");
  Node* b = Add("b");
  Node* c = Add("c");
  tree.Sort(kTextColumn, TSortDirection::Ascending);
  tree.SetSelected(b, true);
  tree.SetFocusedNode(b);
  std::vector<std::string> freed;
  tree.OnFreeNode = [&](TTreeListBase&, Node* node) { freed.push_back(tree.NodeData(*node).text); };

  tree.DeleteNode(b);

  EXPECT_EQ(freed, std::vector<std::string>{"b"});
  EXPECT_EQ(tree.SelectedCount(), 0U);
  EXPECT_EQ(tree.FocusedNode(), nullptr);
  EXPECT_EQ(tree.GetNextSibling(a), c);
  EXPECT_EQ(tree.Index(c), 1U);
  EXPECT_EQ(tree.TotalCount(), 2U);
  tree.OnFreeNode = nullptr;  // `freed` ends before the list
}

// Deleting a row that is neither selected nor focused leaves both on their own rows.
TEST_F(TreeList, DeletingAnotherRowKeepsSelectionAndFocus) {
  Node* a = Add("a");
  Node* b = Add("b");
  tree.SetSelected(a, true);
  tree.SetFocusedNode(a);
  tree.DeleteNode(b);
  EXPECT_TRUE(tree.Selected(a));
  EXPECT_EQ(tree.FocusedNode(), a);
}

// Selecting a second row drops the first; deselecting a row that is not selected leaves the
// selection as it was.
TEST_F(TreeList, SelectionIsSingle) {
  Node* a = Add("a");
  Node* b = Add("b");
  tree.SetSelected(a, true);
  tree.SetSelected(b, true);
  EXPECT_FALSE(tree.Selected(a));
  EXPECT_TRUE(tree.Selected(b));
  EXPECT_EQ(tree.SelectedCount(), 1U);
  tree.SetSelected(a, false);  // not selected: nothing changes
  EXPECT_TRUE(tree.Selected(b));
  tree.SetSelected(b, false);
  EXPECT_EQ(tree.SelectedCount(), 0U);
}

// The change event follows the selected row only: each change of it once,
// with the new row or none, also inside an update; never the focus alone.
TEST_F(TreeList, TheChangeEventFollowsTheSelectedRow) {
  Node* a = Add("a");
  Node* b = Add("b");
  Node* c = Add("c");
  std::vector<Node*> changes;
  tree.OnChange = [&](TTreeListBase&, Node* node) { changes.push_back(node); };

  // Selecting "a" twice notes one change; focusing "b" and deselecting the unselected "c" note
  // none.
  tree.SetSelected(a, true);
  tree.SetSelected(a, true);
  tree.SetFocusedNode(b);
  tree.SetSelected(c, false);
  {
    // The change event is not held back by the update: selecting "b" and then deleting it note b
    // and then nullptr inside this block, while deleting "a" notes nothing.
    const TTreeUpdate update(tree);
    tree.SetSelected(b, true);
    tree.DeleteNode(a);
    tree.DeleteNode(b);
  }
  tree.SetSelected(c, true);
  tree.SetSelected(c, false);

  EXPECT_EQ(changes, (std::vector<Node*>{a, b, nullptr, c, nullptr}));
  tree.OnChange = nullptr;  // `changes` ends before the list
}

// ---- A steady view across an update ------------------------------------------

// Thirty rows "r00" to "r29"; the view shows 8 rows from `top`, with the
// row `selected` selected (-1: none); the update deletes the rows named,
// adds rows that sort before them all and hides the rows named. The peer
// hears where the first row in view then is.
struct AnchorCase {
  const char* name;
  int top;  // -1: the view shows no rows
  int selected;
  std::vector<std::string> deleted;
  int added;
  std::string shownFirst;  // "" for none: the scroll position stays
  std::vector<std::string> hidden;
};

// Traced: with r10 on top and r13 selected three rows below it, deleting r01, r02 and r11 leaves
// r09, r10 and r12 above r13, so r09 is shown first. In KeptRowNearTheTop only r02 is left above
// r03, so the view can start no higher than r02.
const AnchorCase kAnchorCases[] = {
    {"SelectedInViewKeepsItsHeight", 10, 13, {}, 3, "r10", {}},
    {"SelectedInViewRowsGoneAbove", 10, 13, {"r01", "r02", "r11"}, 0, "r09", {}},
    {"SelectedOutOfViewFirstRowKept", 10, 25, {}, 3, "r10", {}},
    {"NoSelectionFirstRowKept", 10, -1, {}, 2, "r10", {}},
    {"SelectedGoneFirstRowKept", 10, 13, {"r13"}, 2, "r10", {}},
    {"BothGoneThePlaceKept", 10, 13, {"r10", "r13"}, 0, "r11", {}},
    {"KeptRowNearTheTop", 1, 3, {"r00", "r01"}, 0, "r02", {}},
    {"NoRowsInView", -1, 13, {}, 3, "", {}},
    {"RowsHiddenAboveKeepTheSelectedsHeight", 10, 13, {}, 0, "r09", {"r01", "r02", "r11"}},
    {"SelectedHiddenFirstRowKept", 10, 13, {}, 0, "r10", {"r13"}},
    {"BothHiddenThePlaceKept", 10, 13, {}, 0, "r11", {"r10", "r13"}},
};

// Reuses the sorted fixture with thirty named rows per case.
class TreeListAnchor : public TreeList, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(TreeListAnchor, TheKeptRowStaysAtItsHeight) {
  const AnchorCase& c = GetParam();
  std::vector<Node*> rows;
  // The zero pad makes text order match number order: "r05" sorts before "r10".
  for (int i = 0; i < 30; ++i) {
    rows.push_back(Add((i < 10 ? "r0" : "r") + std::to_string(i)));
  }
  tree.Sort(kTextColumn, TSortDirection::Ascending);
  if (c.selected >= 0) {
    tree.SetSelected(rows[static_cast<std::size_t>(c.selected)], true);
  }
  // Attached after the sort and the selection, so the peer only hears of what the update does.
  testing::RecordingPeer peer(tree);
  std::string shownFirst = "(not told)";
  // The list asks what the view shows when the update begins and is answered with eight rows from
  // `top`; when the Rows notice comes, TopNode names the row to show first.
  peer.OnChange = [&](TChange what) {
    if (what == TChange::ViewWanted) {
      tree.ViewShows(c.top < 0 ? nullptr : rows[static_cast<std::size_t>(c.top)], 8);
    } else if (what == TChange::Rows) {
      shownFirst = tree.TopNode() != nullptr ? tree.NodeData(*tree.TopNode()).text : "";
    }
  };
  {
    const TTreeUpdate update(tree);
    for (const std::string& text : c.deleted) {
      // A linear search by text; rows named in `deleted` all exist, so the row is never null here.
      Node* row = tree.GetFirst();
      while (row != nullptr && tree.NodeData(*row).text != text) {
        row = tree.GetNextSibling(row);
      }
      tree.DeleteNode(row);
    }
    for (int i = 0; i < c.added; ++i) {
      Add("a" + std::to_string(i));
    }
    // Added rows are named "a0", "a1" and so on, and "a" sorts before "r", so this sort puts them
    // all above the thirty rows.
    tree.Sort(kTextColumn, TSortDirection::Ascending);
    for (const std::string& text : c.hidden) {
      // The number after the "r" is the row's index: "r13" gives std::stoi("13"), which is 13.
      tree.SetVisible(rows[static_cast<std::size_t>(std::stoi(text.substr(1)))], false);
    }
  }
  EXPECT_EQ(shownFirst, c.shownFirst);
  // Outside the Rows notice TopNode is null, so it cannot be read as the view's state afterwards.
  EXPECT_EQ(tree.TopNode(), nullptr) << "named only while the peer hears of the update";
}

INSTANTIATE_TEST_SUITE_P(Cases, TreeListAnchor, ::testing::ValuesIn(kAnchorCases), testing::ParamName());

// Each call with a null node is ignored; the selection and the row count stay as they were.
TEST_F(TreeList, NullNodeChangesNothing) {
  Node* a = Add("a");
  tree.SetSelected(a, true);
  tree.DeleteNode(nullptr);
  tree.SetSelected(nullptr, true);
  EXPECT_EQ(tree.GetNodeData(nullptr), nullptr);
  EXPECT_EQ(tree.GetNextSibling(nullptr), nullptr);
  EXPECT_TRUE(tree.Selected(a));
  EXPECT_EQ(tree.TotalCount(), 1U);
}

// Six hundred rows are enough to be freed in one batch on destruction; each must reach OnFreeNode
// exactly once.
TEST(TreeListLifetime, DestroyingTheListFreesEveryRowOnce) {
  int freed = 0;
  {
    TTreeList<Rec> tree(nullptr);
    tree.OnFreeNode = [&](TTreeListBase&, Node*) { ++freed; };
    for (int i = 0; i < 600; ++i) {
      tree.AddChild();
    }
  }
  EXPECT_EQ(freed, 600);
}

// A new list has no sort column (-1), ascends and has auto sort off; its record size is that of
// Rec.
TEST(TreeListLifetime, NewRecordIsEmptyAndTheListStartsUnsorted) {
  TTreeList<Rec> tree(nullptr);
  EXPECT_EQ(tree.Header().SortColumn(), -1);
  EXPECT_EQ(tree.Header().SortDirection(), TSortDirection::Ascending);
  EXPECT_FALSE(tree.AutoSort());
  const Rec& rec = tree.NodeData(*tree.AddChild());
  EXPECT_TRUE(rec.text.empty());
  EXPECT_EQ(rec.number, 0);
  EXPECT_EQ(TTreeList<Rec>::NodeDataSize, sizeof(Rec));
}

// The usual way rows arrive: insert, then write the new record. A list that
// sorted everything at every insertion would make thousands of comparisons
// per row here.
TEST_F(TreeList, InsertThenWriteCostsAboutABinarySearch) {
  // A fixed seed keeps the texts, and so the comparison counts, the same on every run.
  std::mt19937 random(7);
  constexpr int kRows = 8192;
  long worst = 0;
  for (int i = 0; i < kRows; ++i) {
    const long before = comparisons;
    Add(std::to_string(random() % 100000));
    worst = std::max(worst, comparisons - before);
  }
  // log2(8192) is 13, so no insertion may cost more than 4 * 13 + 16 = 68 comparisons.
  EXPECT_LE(worst, 4 * static_cast<long>(std::log2(kRows)) + 16);
}

// ---- What the native peer hears and asks ------------------------------------

TEST_F(TreeList, AnUpdateTellsThePeerOnceAtItsEndRowsBeforeSelection) {
  // Two nested BeginUpdate calls: only the outer pair speaks to the peer.
  testing::RecordingPeer peer(tree);
  tree.BeginUpdate();
  tree.BeginUpdate();
  Node* a = Add("a");
  Add("b");
  tree.SetSelected(a, true);
  tree.SetFocusedNode(a);
  tree.DeleteNode(tree.GetNextSibling(a));
  tree.Invalidate();
  tree.EndUpdate();
  // The outer pair asks what the view shows as it begins; the inner pair
  // ends nothing.
  EXPECT_EQ(peer.Changes, std::vector<TChange>{TChange::ViewWanted});
  tree.EndUpdate();
  // Many changes inside the update add up to one notice of each kind at its end, rows before
  // selection before the repaint asked for by Invalidate.
  EXPECT_EQ(peer.Changes,
            (std::vector<TChange>{TChange::ViewWanted, TChange::Rows, TChange::Selection, TChange::Invalidate}));

  peer.Changes.clear();
  // Outside any update each change is told at once; deleting the selected row tells Selection,
  // then Rows.
  tree.EndUpdate();  // unmatched: nothing
  tree.SetSelected(a, true);  // no change: nothing
  tree.DeleteNode(a);
  EXPECT_EQ(peer.Changes, (std::vector<TChange>{TChange::Selection, TChange::Rows}));
}

TEST_F(TreeList, HeaderAndColumnChangesReachThePeer) {
  // Column 1 has least and greatest width both 40, so no drag can change it.
  tree.Header().SetColumns({TColumn{.Text = "a", .Width = 50, .Options = coResizable},
                            TColumn{.Text = "b", .Width = 40, .MinWidth = 40, .MaxWidth = 40, .Options = coResizable}});
  testing::RecordingPeer peer(tree);
  // Width 5 becomes 10, so a least width applies to column 0 even though its MinWidth is left
  // unset; this is the first Columns notice.
  tree.Header().SetColumnWidth(0, 5);       // below its least width
  // Refused, since 90 is above column 1's greatest width of 40; the width stays and no notice is
  // sent.
  tree.Header().SetColumnWidth(1, 90);      // fixed
  tree.Header().SetColumnWidth(2, 90);      // no such column
  tree.Header().SetColumnOptions(0, coVisible);
  tree.Header().SetColumnOptions(0, coVisible);  // the same: nothing
  tree.Header().SetSortColumn(kCoarseColumn);
  EXPECT_EQ(tree.Header().Columns()[0].Width, 10);
  EXPECT_EQ(tree.Header().Columns()[1].Width, 40);
  // Expected: one Columns notice for the width, one for the first change of options, and Header
  // for the sort column; the refused width, the missing column and the repeated options add
  // nothing.
  EXPECT_EQ(peer.Changes, (std::vector<TChange>{TChange::Columns, TChange::Columns, TChange::Header}));
}

// The order on screen names every column once; the shown columns follow
// it, and type-ahead looks in the first of them.
TEST_F(TreeList, TheColumnsOrderOnScreen) {
  tree.Header().SetSortColumn(-1);
  tree.Header().SetColumns({TColumn{.Text = "a", .Options = coVisible}, TColumn{.Text = "b", .Options = coVisible},
                            TColumn{.Text = "c"}, TColumn{.Text = "d", .Options = coVisible}});
  EXPECT_EQ(tree.Header().ColumnOrder(), (std::vector<int>{0, 1, 2, 3}));
  testing::RecordingPeer peer(tree);
  // Each order is refused: one column short, a duplicate, a column that does not exist, and an
  // empty order; the peer hears nothing of them.
  for (const std::vector<int>& refused : std::vector<std::vector<int>>{{0, 1, 2}, {0, 1, 2, 2}, {0, 1, 2, 4}, {}}) {
    EXPECT_FALSE(tree.Header().SetColumnOrder(refused));
  }
  EXPECT_TRUE(peer.Changes.empty());
  EXPECT_TRUE(tree.Header().SetColumnOrder({3, 2, 0, 1}));
  // Shown columns follow the order but skip hidden c; with no sort column, type-ahead looks in
  // column 3, the first shown one.
  EXPECT_EQ(tree.Header().ShownColumns(), (std::vector<int>{3, 0, 1}));
  EXPECT_EQ(tree.SearchColumn(), 3);
  EXPECT_TRUE(tree.Header().SetColumnOrder({3, 2, 0, 1}));  // the same: nothing
  EXPECT_EQ(peer.Changes, (std::vector<TChange>{TChange::Columns}));
  // New columns stand in their own order again.
  tree.Header().SetColumns({TColumn{.Text = "a"}, TColumn{.Text = "b"}});
  EXPECT_EQ(tree.Header().ColumnOrder(), (std::vector<int>{0, 1}));
}

// Rows painted again: one notice naming them, outside an update; within
// one, the whole list is painted again at its end.
TEST_F(TreeList, RowsPaintedAgainInOneNotice) {
  // The rows are named in the order they should be repainted, b before a.
  Node* a = Add("a");
  Node* b = Add("b");
  testing::RecordingPeer peer(tree);
  std::vector<std::vector<Node*>> told;
  peer.OnChange = [&](TChange what) {
    if (what == TChange::RowTexts) {
      told.push_back(tree.RowsToRepaint());
    }
  };
  // The notice carries the rows in the order given; an empty list tells nothing, and the rows are
  // dropped once the notice has been heard.
  tree.RepaintRows({b, a});
  tree.RepaintRows({});
  EXPECT_EQ(told, (std::vector<std::vector<Node*>>{{b, a}}));
  EXPECT_TRUE(tree.RowsToRepaint().empty());
  tree.BeginUpdate();
  tree.RepaintRows({a});
  tree.EndUpdate();
  // Inside the update the row is not named on its own; the update's end sends Invalidate instead.
  EXPECT_EQ(told.size(), 1U);
  EXPECT_EQ(std::count(peer.Changes.begin(), peer.Changes.end(), TChange::RowTexts), 1);
  EXPECT_EQ(peer.Changes.back(), TChange::Invalidate);
}

// A click on a header reaches the handler only where the column allows
// clicks; a divider moves only where the column is resizable.
TEST_F(TreeList, HeaderClicksAndDividersOnlyWhereTheColumnAllowsThem) {
  struct Case {
    const char* name;
    TColumnOptions options;
    bool clicked;
    int width;  // after a drag to 80
  };
  // The last case shows that a hidden column still takes clicks and drags where its options allow
  // them.
  const Case cases[] = {
      {"clickable and resizable", coAllowClick | coResizable | coVisible, true, 80},
      {"clickable", coAllowClick | coVisible, true, 50},
      {"resizable", coResizable | coVisible, false, 80},
      {"neither", coVisible, false, 50},
      {"hidden, both", coAllowClick | coResizable, true, 80},
  };
  for (const Case& c : cases) {
    tree.Header().SetColumns({TColumn{.Width = 50, .Options = c.options}});
    std::vector<int> clicked;
    tree.OnHeaderClick = [&clicked](TTreeHeader&, const THeaderHitInfo& hit) { clicked.push_back(hit.Column); };
    tree.HeaderClick(0);
    // Column 1 does not exist and -1 stands for no column, so neither call reaches the handler.
    tree.HeaderClick(1);  // no such column
    tree.HeaderClick(-1);
    tree.Header().SetColumnWidth(0, 80);
    EXPECT_EQ(clicked, c.clicked ? std::vector<int>{0} : std::vector<int>{}) << c.name;
    EXPECT_EQ(tree.Header().Columns()[0].Width, c.width) << c.name;
  }
}

// The order columns stand in: set whole only where it names every column
// once; a header dragged among the shown columns leaves each hidden column at
// its place in the order.
TEST_F(TreeList, ColumnOrderNamesEveryColumnOnceAndADragMovesOnlyShownOnes) {
  // b is draggable but hidden, e is shown but not draggable; a, c and d can be dragged.
  const TColumnOptions shown = coVisible | coDraggable;
  tree.Header().SetColumns({TColumn{.Text = "a", .Options = shown}, TColumn{.Text = "b", .Options = coDraggable},
                            TColumn{.Text = "c", .Options = shown}, TColumn{.Text = "d", .Options = shown},
                            TColumn{.Text = "e", .Options = coVisible}});
  // Columns set afresh stand in their own order: 0 to 4.
  EXPECT_EQ(tree.Header().ColumnOrder(), (std::vector<int>{0, 1, 2, 3, 4}));
  testing::RecordingPeer peer(tree);
  // Refused: one column short, a duplicate, a column past the last, and one too many; the order
  // and the peer stay untouched.
  for (const std::vector<int>& wrong : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{0, 1, 2, 3, 3},
                                        std::vector<int>{0, 1, 2, 3, 5}, std::vector<int>{0, 1, 2, 3, 4, 5}}) {
    EXPECT_FALSE(tree.Header().SetColumnOrder(wrong));
  }
  EXPECT_EQ(tree.Header().ColumnOrder(), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(peer.Changes.empty());

  struct Move {
    int column;
    int place;
    std::vector<int> order;  // after the move
  };
  const Move moves[] = {
      {3, 0, {3, 1, 0, 2, 4}},   // d first: the hidden b stays second
      {0, 99, {3, 1, 2, 4, 0}},  // past the last: last
      {4, 0, {3, 1, 2, 4, 0}},   // e is not draggable
      {1, 0, {3, 1, 2, 4, 0}},   // b is hidden
      {7, 0, {3, 1, 2, 4, 0}},   // no such column
      {2, -3, {2, 1, 3, 4, 0}},  // before the first: first
  };
  // Places count the shown columns; a place past either end moves the column to that end, while b
  // keeps its slot at index 1 throughout.
  for (const Move& move : moves) {
    tree.Header().MoveColumn(move.column, move.place);
    EXPECT_EQ(tree.Header().ColumnOrder(), move.order) << move.column << " to " << move.place;
  }
  // Shown columns follow the order without hidden b; once b is made shown it appears at its slot,
  // between c and d.
  EXPECT_EQ(tree.Header().ShownColumns(), (std::vector<int>{2, 3, 4, 0}));
  // Only the three moves that changed the order send a notice; the refused ones send none.
  EXPECT_EQ(peer.Changes, (std::vector<TChange>{TChange::Columns, TChange::Columns, TChange::Columns}));
  tree.Header().SetColumnOptions(1, shown);
  EXPECT_EQ(tree.Header().ShownColumns(), (std::vector<int>{2, 1, 3, 4, 0}));
}

TEST_F(TreeList, RowsAreFoundByTheirPlace) {
  for (const char* text : {"d", "b", "c", "a"}) {
    Add(text);
  }
  tree.Sort(kTextColumn, TSortDirection::Ascending);
  std::vector<std::string> byPlace;
  // NodeAt returns null one past the last row, which ends the loop; its order must match the
  // sibling walk.
  for (std::size_t i = 0; Node* node = tree.NodeAt(i); ++i) {
    byPlace.push_back(tree.NodeData(*node).text);
  }
  EXPECT_EQ(byPlace, Texts());
  EXPECT_EQ(tree.NodeAt(4), nullptr);
}

// A hidden row keeps its place in the sibling walk and in TotalCount, but not in ShownAt,
// ShownCount or ShownIndex.
TEST_F(TreeList, HiddenRowsStayInTheListButOutOfTheShownRows) {
  for (const char* text : {"d", "b", "c", "a"}) {
    Add(text);
  }
  tree.Sort(kTextColumn, TSortDirection::Ascending);
  Node* b = tree.NodeAt(1);
  testing::RecordingPeer peer(tree);
  tree.SetVisible(b, false);
  // Hiding a row that is already hidden changes nothing, so the peer hears only one Rows notice.
  tree.SetVisible(b, false);  // already hidden: nothing to tell
  EXPECT_EQ(peer.Changes, (std::vector<TChange>{TChange::Rows}));
  auto shown = [this] {
    std::vector<std::string> texts;
    for (std::size_t i = 0; Node* node = tree.ShownAt(i); ++i) {
      // ShownIndex is the inverse of ShownAt for every shown row.
      EXPECT_EQ(tree.ShownIndex(node), i);
      texts.push_back(tree.NodeData(*node).text);
    }
    return texts;
  };
  EXPECT_EQ(shown(), (std::vector<std::string>{"a", "c", "d"}));
  EXPECT_EQ(tree.ShownCount(), 3U);
  EXPECT_EQ(tree.TotalCount(), 4U);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"a", "b", "c", "d"})) << "walked all the same";
  EXPECT_EQ(tree.ShownIndex(b), TTreeListBase::kNoRow);
  EXPECT_FALSE(tree.IsVisible(b));

  // A re-sort keeps b hidden; the shown rows simply reverse.
  tree.Header().SetSortDirection(TSortDirection::Descending);
  EXPECT_EQ(shown(), (std::vector<std::string>{"d", "c", "a"}));
  EXPECT_TRUE(tree.IsVisible(Add("e"))) << "a new row is shown";
  tree.Header().SetSortDirection(TSortDirection::Ascending);
  EXPECT_EQ(shown(), (std::vector<std::string>{"a", "c", "d", "e"}));
  // Deleting the hidden row leaves the four shown rows, so both counts become 4.
  tree.DeleteNode(b);
  EXPECT_EQ(tree.ShownCount(), 4U);
  EXPECT_EQ(tree.TotalCount(), 4U);
  tree.SetVisible(tree.GetFirst(), false);
  EXPECT_EQ(shown(), (std::vector<std::string>{"c", "d", "e"}));
  tree.SetVisible(tree.GetFirst(), true);
  EXPECT_EQ(shown(), (std::vector<std::string>{"a", "c", "d", "e"}));
}

TEST_F(TreeList, TypingPassesHiddenRowsBy) {
  // The search reads each row's text through this handler; the column argument is ignored here.
  tree.OnGetText = [this](TTreeListBase&, Node* node, int, TTextType, std::string& text) {
    text = tree.NodeData(*node).text;
  };
  tree.Header().SetColumns(std::vector<TColumn>(4, TColumn{.Options = coVisible}));
  for (const char* text : {"Alpha", "beta", "Bravo"}) {
    Add(text);
  }
  // Comparison is by byte, so capitals come first; NodeAt(1) is "Bravo", which is hidden next.
  tree.Sort(kTextColumn, TSortDirection::Ascending);  // "Alpha" < "Bravo" < "beta"
  tree.SetVisible(tree.NodeAt(1), false);
  // Matching ignores case: "b" passes hidden "Bravo" and finds "beta"; once "beta" is hidden too,
  // nothing is found.
  Node* found = tree.IncrementalSearch("b");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(tree.NodeData(*found).text, "beta");
  tree.SetVisible(found, false);
  EXPECT_EQ(tree.IncrementalSearch("b"), nullptr);
}

TEST_F(TreeList, TypingFindsTheNextRowWhoseTextBeginsSoAndWrapsRound) {
  tree.OnGetText = [this](TTreeListBase&, Node* node, int, TTextType, std::string& text) {
    text = tree.NodeData(*node).text;
  };
  tree.Header().SetColumns(std::vector<TColumn>(4, TColumn{.Options = coVisible}));
  for (const char* text : {"Alpha", "beta", "Bravo", "charlie"}) {
    Add(text);
  }
  tree.Sort(kTextColumn, TSortDirection::Ascending);  // the last row written takes its place
  // The first match from the top is "Bravo"; a found row becomes focused and selected.
  Node* beta = tree.IncrementalSearch("B");
  ASSERT_NE(beta, nullptr);
  EXPECT_EQ(tree.NodeData(*beta).text, "Bravo");  // "Alpha" < "Bravo" < "beta" < "charlie"
  EXPECT_EQ(tree.FocusedNode(), beta);
  EXPECT_TRUE(tree.Selected(beta));
  // "be" matches "beta" at place 2; "al" searches on from the focused row and wraps round to
  // "Alpha" at place 0.
  EXPECT_EQ(tree.IncrementalSearch("be"), tree.NodeAt(2));
  EXPECT_EQ(tree.IncrementalSearch("al"), tree.NodeAt(0));  // from the focused row on, round
  // No match returns null and leaves the focus on "Alpha"; an empty text also finds nothing.
  EXPECT_EQ(tree.IncrementalSearch("x"), nullptr);
  EXPECT_EQ(tree.FocusedNode(), tree.NodeAt(0));
  EXPECT_EQ(tree.IncrementalSearch(""), nullptr);
}

// Typing looks in the column the rows are sorted by, so that the rows it
// finds lie together; where that column is hidden (or there is no sort),
// in the first shown column; with no column shown, nowhere.
TEST_F(TreeList, TypingLooksInTheShownSortColumnElseTheFirstShownColumn) {
  struct Case {
    const char* name;
    std::vector<bool> shown;
    int sortColumn;
    int searched;
  };
  const Case cases[] = {
      {"sorted and shown", {true, true, true, true}, kCoarseColumn, kCoarseColumn},
      {"sorted, hidden", {false, true, false, true}, kCoarseColumn, 1},
      {"no sort", {false, false, true, true}, -1, 2},
      {"sort column past the last", {true, true, true, true}, 7, 0},
      {"nothing shown", {false, false, false, false}, kTextColumn, -1},
  };
  // Each text begins with its column number, so "2x" can match only when column 2 is the one
  // searched.
  tree.OnGetText = [this](TTreeListBase&, Node* node, int column, TTextType, std::string& text) {
    text = std::to_string(column) + tree.NodeData(*node).text;
  };
  Add("x");
  for (const Case& c : cases) {
    std::vector<TColumn> columns;
    for (const bool shown : c.shown) {
      // Options are unsigned flags, so the hidden case needs 0U to match the type of coVisible.
      columns.push_back(TColumn{.Options = shown ? coVisible : 0U});
    }
    tree.Header().SetColumns(columns);
    tree.Header().SetSortColumn(c.sortColumn);
    // Traced for "sort column past the last": column 7 does not exist, so the first shown column,
    // 0, is searched.
    EXPECT_EQ(tree.SearchColumn(), c.searched) << c.name;
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(tree.IncrementalSearch(std::to_string(column) + "x") != nullptr, column == c.searched)
          << c.name << ", column " << column;
    }
  }
}

TEST_F(TreeList, RightClickSelectsTheRowThenShowsTheMenuTheHandlerGives) {
  // The menu gets its own recording peer, so showing it is heard as a Popup notice.
  TPopupMenu menu(nullptr, "menu");
  testing::RecordingPeer shown(menu);
  Node* asked = nullptr;
  tree.OnGetPopupMenu = [&](TTreeListBase&, Node* node, int, TPoint, bool&, TPopupMenu*& popup) {
    asked = node;
    popup = node != nullptr ? &menu : nullptr;
  };
  Node* a = Add("a");
  // A right click on a row selects and focuses it before the handler is asked; the handler's menu
  // is then shown once.
  tree.ContextPopup(a, 1, {5, 5});
  EXPECT_EQ(asked, a);
  EXPECT_TRUE(tree.Selected(a));
  EXPECT_EQ(tree.FocusedNode(), a);
  EXPECT_EQ(shown.Changes, (std::vector<TChange>{TChange::Popup}));

  // With no row the handler is still asked, with null; it gives no menu, so nothing is shown and
  // the selection stays on a.
  tree.ContextPopup(nullptr, -1, {5, 500});
  EXPECT_EQ(asked, nullptr);
  EXPECT_TRUE(tree.Selected(a));
  EXPECT_EQ(shown.Changes.size(), 1U);
}

// ---- The automatic sort against a plain full stable sort --------------------

struct ModelCase {
  const char* name;
  int column;
  TSortDirection direction;
};

// The model is a vector of the same nodes put in order by std::stable_sort, against which the list
// is compared.
class TreeListModel : public TreeList, public ::testing::WithParamInterface<ModelCase> {
 protected:
  void StableSort(std::vector<Node*>& nodes, int column, TSortDirection direction) const {
    std::stable_sort(nodes.begin(), nodes.end(), [&](const Node* a, const Node* b) {
      const int result = Compare(tree.NodeData(*a), tree.NodeData(*b), column);
      // Descending tests result > 0 rather than reversing the order, so rows that tie keep their
      // order in both directions.
      return direction == TSortDirection::Ascending ? result < 0 : result > 0;
    });
  }

  // Each place is checked three ways: the sibling walk, Index and NodeAt must agree with the
  // model, and both must end after the last row.
  void ExpectSameOrder(const std::vector<Node*>& model, int step) const {
    ASSERT_EQ(tree.TotalCount(), model.size()) << "step " << step;
    const Node* node = tree.GetFirst();
    for (std::size_t i = 0; i < model.size(); ++i, node = tree.GetNextSibling(node)) {
      // Checked plainly first: the assertions cost more than the list, and
      // this runs for every row after every step.
      if (node == model[i] && tree.Index(node) == i && tree.NodeAt(i) == node) {
        continue;
      }
      ASSERT_EQ(node, model[i]) << "step " << step << ", row " << i;
      ASSERT_EQ(tree.Index(node), i) << "step " << step;
      ASSERT_EQ(tree.NodeAt(i), node) << "step " << step << ", row " << i;
    }
    ASSERT_EQ(node, nullptr) << "step " << step;
    ASSERT_EQ(tree.NodeAt(model.size()), nullptr) << "step " << step;
  }
};

TEST_P(TreeListModel, AutoSortEqualsAFullStableSortAfterEveryInsertion) {
  const ModelCase& param = GetParam();
  tree.Header().SetSortColumn(param.column);
  tree.Header().SetSortDirection(param.direction);
  for (unsigned seed = 1; seed <= 4; ++seed) {
    // Clear empties the list between seeds, so every seed starts from no rows.
    tree.Clear();
    std::vector<Node*> model;
    std::mt19937 random(seed);
    const auto pick = [&](std::size_t count) { return static_cast<std::size_t>(random() % count); };
    const auto randomRec = [&] {
      return Rec{kTexts[pick(kTexts.size())], static_cast<int>(random() % 1000)};
    };
    for (int step = 0; step < 3000; ++step) {
      // Growing: below 55 adds, 55 to 69 writes, 70 to 96 deletes; shrinking, adds drop to below
      // 20. 97 sorts by the header's column, 98 and 99 by the other column.
      const std::size_t op = pick(100);
      // Grow for the first half, shrink for the second, to fill and empty blocks.
      const bool growing = step < 1500;
      if (op < (growing ? 55U : 20U)) {
        Node* node = tree.AddChild();
        model.push_back(node);
        // The model is re-sorted as the row goes in, while its record is still empty; this matches
        // the list, which places a new row empty and re-sorts every row written since.
        StableSort(model, param.column, param.direction);
        // One new row in five is left with its empty record, which sorts first by text.
        if (op % 5 != 0) {
          tree.NodeData(*node) = randomRec();
        }
      } else if (op < 70 && !model.empty()) {
        // Writing a record moves no row, in the list or in the model, until the next insertion or
        // sort.
        tree.NodeData(*model[pick(model.size())]) = randomRec();
      } else if (op < 97 && !model.empty()) {
        const std::size_t victim = pick(model.size());
        // A deletion keeps the order of the rows that remain in both.
        tree.DeleteNode(model[victim]);
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(victim));
      } else if (op < 98) {
        // Sorting explicitly by the header's column must give the same order as the model's full
        // stable sort.
        tree.Sort(param.column, param.direction);
        StableSort(model, param.column, param.direction);
      } else {
        // A sort by another column leaves the list out of the header's order.
        const int other = param.column == kTextColumn ? kCoarseColumn : kTextColumn;
        // The next insertion sorts the list back by the header's column, as the model's StableSort
        // call does.
        tree.Sort(other, TSortDirection::Ascending);
        StableSort(model, other, TSortDirection::Ascending);
      }
      ExpectSameOrder(model, step);
      // ASSERT in ExpectSameOrder only returns from the helper, so the test stops here after the
      // first fatal failure.
      if (HasFatalFailure()) {
        return;
      }
    }
  }
}

// Each column is run in both directions; for kNoCompareColumn all rows tie, so the order must stay
// as the rows were added.
INSTANTIATE_TEST_SUITE_P(
    Columns, TreeListModel,
    ::testing::Values(ModelCase{"TextAscending", kTextColumn, TSortDirection::Ascending},
                      ModelCase{"TextDescending", kTextColumn, TSortDirection::Descending},
                      ModelCase{"TiesAscending", kCoarseColumn, TSortDirection::Ascending},
                      ModelCase{"TiesDescending", kCoarseColumn, TSortDirection::Descending},
                      ModelCase{"NoComparison", kNoCompareColumn, TSortDirection::Ascending},
                      ModelCase{"NoComparisonDescending", kNoCompareColumn, TSortDirection::Descending}),
    portolan::testing::ParamName());

}  // namespace
}  // namespace portolan::ui
