#pragma once
// The tree list: a flat list of rows, each a node holding one record of the
// list's data type, with single selection, a focused row, a header that
// names the sort column and direction, a stable sort through the compare
// handler, and automatic sorting. It keeps no text of its own: a native peer
// asks the window's handlers for what it shows.
//
// With automatic sorting on, after every AddChild the rows stand exactly as
// a full stable sort by the header's column and direction would leave them,
// the new row (whose record is still empty) included. The list gets there
// without sorting everything: it remembers which records were handed out
// for writing (GetNodeData or NodeData of a non-const list) since it last
// ordered its rows, and moves only those now out of place. So a record is
// written right after it was asked for, before the rows change again;
// reading it through a const list tells the list nothing. The usual
// insertion, one row written since the previous one, costs about two binary
// searches, and a new row that sorts where the previous one stood needs
// just two comparisons to be placed.
//
// The native peer shows the rows virtually: it asks by row number for the
// rows on screen (NodeAt) and for their cells' texts and images through the
// handlers, and hands the user's clicks back (HeaderClick, ColumnClick,
// ContextPopup, DblClick, SetSelected, SetFocusedNode). Between BeginUpdate
// and EndUpdate the peer hears nothing; EndUpdate tells it once what
// changed, the rows before the selection.
//
// A row may be hidden: it stays in the list, is counted by TotalCount and
// walked by GetFirst and GetNextSibling, but the peer shows only the shown
// rows (ShownCount, ShownAt, ShownIndex) and type-ahead passes it by.
//
// An update keeps the view steady: as it begins, the peer is asked which
// rows it shows (ViewShows). The row kept in place is the selected row where
// it was in view and is still there, else the first row in view where it is
// still there; while the peer hears of the update's end, TopNode names the
// row to show first so that the kept row stands at the height it had, rows
// come or go above it. Where both went away, the first row in view is the
// one at the place the first row had.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/control.h"
#include "ui/image_list.h"
#include "ui/menu.h"
#include "ui/node_order.h"

namespace portolan::ui {

enum class TSortDirection { Ascending, Descending };

// A column's options, a set of these bits: a click on its header reaches
// the header click handler, the user may drag its divider, it is shown, the
// user may drag its header to another place.
enum TColumnOption : std::uint32_t {
  coAllowClick = 1U << 0,
  coResizable = 1U << 1,
  coVisible = 1U << 2,
  coDraggable = 1U << 3,
};
using TColumnOptions = std::uint32_t;

struct TColumn {
  std::string_view Text{};
  int Width = 50;
  int MinWidth = 10;
  int MaxWidth = 10000;
  TAlignment Alignment = TAlignment::LeftJustify;
  TColumnOptions Options = 0;
  TColor Color = clDefault;  // the cells' background; clDefault: the list's

  bool Visible() const { return (Options & coVisible) != 0; }
  bool operator==(const TColumn&) const = default;
};

// The list's settings that only its look depends on.
struct TTreeLook {
  int DefaultNodeHeight = 18;
  TColor Color = clWindow;
  TColor GridLineColor = clDefault;  // no grid lines
  TColor SelectionColor = clDefault;
  int HeaderHeight = 20;
  TFont HeaderFont{};
  TColor HeaderColor = clBtnFace;
  int IncrementalSearchTimeout = 1000;  // milliseconds between two keys of one search
};

class TTreeListBase;

// The list's header: its columns, the sort column (-1 for none) and the sort
// direction. A change of the sort re-sorts the rows at once while automatic
// sorting is on.
class TTreeHeader {
 public:
  explicit TTreeHeader(TTreeListBase& tree) : tree_(tree) {}
  TTreeHeader(const TTreeHeader&) = delete;
  TTreeHeader& operator=(const TTreeHeader&) = delete;

  TTreeListBase& Tree() const { return tree_; }

  int SortColumn() const { return sortColumn_; }
  void SetSortColumn(int column);
  TSortDirection SortDirection() const { return sortDirection_; }
  void SetSortDirection(TSortDirection direction);

  const std::vector<TColumn>& Columns() const { return columns_; }
  // Sets the columns, in their own order.
  void SetColumns(std::vector<TColumn> columns);
  // The order the columns stand in on screen, hidden ones included: each
  // column's index once.
  const std::vector<int>& ColumnOrder() const { return order_; }
  // False, changing nothing, where `order` does not name each column once.
  bool SetColumnOrder(std::vector<int> order);
  // The shown columns, in their order on screen.
  std::vector<int> ShownColumns() const;
  // The user dragged a shown, draggable column's header to another place
  // among the shown columns (counted from 0; past the last: last). The
  // hidden columns keep their places in the order.
  void MoveColumn(int column, int shownPlace);
  // Replaces a column's whole option set.
  void SetColumnOptions(int column, TColumnOptions options);
  // The user dragged a divider: the width within the column's limits, on a
  // resizable column; the width stays on any other.
  void SetColumnWidth(int column, int width);

 private:
  bool ValidColumn(int column) const { return column >= 0 && static_cast<std::size_t>(column) < columns_.size(); }

  TTreeListBase& tree_;
  int sortColumn_ = -1;
  TSortDirection sortDirection_ = TSortDirection::Ascending;
  std::vector<TColumn> columns_;
  std::vector<int> order_;
};

// Where the header was clicked.
struct THeaderHitInfo {
  int Column = -1;
};

enum class TTextType { Normal, Static };

// How a row stands out from the list: its background where it is not
// selected, and the stripe drawn at its left edge where it is, as the
// selection then covers the row; clDefault for none.
struct TRowColors {
  TColor Background = clDefault;
  TColor Stripe = clDefault;

  bool operator==(const TRowColors&) const = default;
};
enum class TImageKind { Normal, Selected, State, Overlay };

// A tree list in a form description: the control, its look, its sort at
// start and the handler of each event, by name.
struct TTreeDesc {
  TControlDesc control{};
  TTreeLook look{};
  bool autoSort = false;
  int sortColumn = -1;
  TSortDirection sortDirection = TSortDirection::Ascending;
  std::string_view onGetText{};
  std::string_view onGetImageIndex{};
  std::string_view onCompareNodes{};
  std::string_view onHeaderClick{};
  std::string_view onAfterCellPaint{};
  std::string_view onGetPopupMenu{};
  std::string_view onColumnClick{};
  std::string_view onDblClick{};
  std::string_view onFreeNode{};
  std::string_view onChange{};
  std::string_view onGetRowColors{};
};

// Everything of the tree list but the type of its records. Nodes passed in
// must be nodes of this list; a null node is accepted everywhere and
// changes nothing.
class TTreeListBase : public TControl {
 public:
  explicit TTreeListBase(TComponent* owner, std::string_view name = {});
  ~TTreeListBase() override;

  // Appends a row with an empty record; with automatic sorting on, the rows
  // are then in sorted order.
  TTreeListNode* AddChild();
  // Removes the row: the rows after it move up one place, the free-node
  // event is raised while the record can still be read, and the row's
  // selection and focus go with it.
  void DeleteNode(TTreeListNode* node);
  // Deletes every row, first to last.
  void Clear();

  std::size_t TotalCount() const { return order_.Size(); }
  TTreeListNode* GetFirst() const { return order_.First(); }
  TTreeListNode* GetNextSibling(const TTreeListNode* node) const;
  // The row's place, counted from 0.
  std::size_t Index(const TTreeListNode* node) const;
  // The row at a place, counted from 0; null past the last.
  TTreeListNode* NodeAt(std::size_t index) const { return order_.At(index); }

  // Whether the row is shown; a new row is. Hiding a row leaves its
  // selection and focus as they are: what takes their place is the owner's
  // to say.
  bool IsVisible(const TTreeListNode* node) const { return node != nullptr && !node->hidden_; }
  void SetVisible(TTreeListNode* node, bool visible);
  // The shown rows: how many, the one at a place among them (null past the
  // last), and a shown row's place among them (kNoRow for a hidden row or
  // none).
  static constexpr std::size_t kNoRow = static_cast<std::size_t>(-1);
  std::size_t ShownCount() const { return order_.Size() - hiddenCount_; }
  TTreeListNode* ShownAt(std::size_t index) const;
  std::size_t ShownIndex(const TTreeListNode* node) const;

  // Single selection: selecting a row clears the selection of any other.
  bool Selected(const TTreeListNode* node) const { return node != nullptr && node == selected_; }
  TTreeListNode* SelectedNode() const { return selected_; }
  void SetSelected(TTreeListNode* node, bool selected);
  std::size_t SelectedCount() const { return selected_ == nullptr ? 0 : 1; }
  TTreeListNode* FocusedNode() const { return focused_; }
  void SetFocusedNode(TTreeListNode* node);

  // Holds the peer's notices back until the matching EndUpdate; pairs nest.
  void BeginUpdate();
  void EndUpdate();
  // The peer's answer to ViewWanted: the first row in view (null for none)
  // and how many rows the view holds.
  void ViewShows(TTreeListNode* top, std::size_t rowsInView);
  // While the peer hears of an update's end: the row to show first, null to
  // keep the scroll position; null at any other time.
  TTreeListNode* TopNode() const { return top_; }

  TTreeHeader& Header() { return header_; }
  const TTreeHeader& Header() const { return header_; }
  // The automatic-sort option; switching it on sorts the rows.
  bool AutoSort() const { return autoSort_; }
  void SetAutoSort(bool autoSort);
  // Sorts every row, stably, by the column and direction given; by the
  // header's, only the rows written since the list last ordered its rows
  // can move.
  void Sort(int column, TSortDirection direction);

  // The input focus, and a request to repaint; both are the native peer's
  // to carry out.
  bool Focused() const { return hasInputFocus_; }
  void SetFocus();
  void Invalidate() { Notify(TChange::Invalidate); }
  // Asks the peer to paint these rows again, in one notice: their texts
  // changed outside their records. Within an update the whole list is
  // painted again at its end.
  void RepaintRows(std::vector<TTreeListNode*> nodes);
  // While the peer hears of RowTexts: the rows to paint again, hidden ones
  // among them; empty at any other time.
  const std::vector<TTreeListNode*>& RowsToRepaint() const { return repaint_; }

  const TTreeLook& Look() const { return look_; }
  // Takes the description's settings but the handlers; the compare handler
  // must be assigned first, as the sort it sets sorts the rows.
  void LoadTree(const TTreeDesc& desc);
  // The images drawn at the left of a cell for its state-image index.
  TImageList* StateImages() const { return stateImages_; }
  void SetStateImages(TImageList* images);

  // What the native peer asks while it paints, and what it reports of the
  // user. Each runs the matching handler, if one is assigned.
  std::string GetText(TTreeListNode* node, int column, TTextType type = TTextType::Normal);
  // The image of the cell from the given kind's list, or -1.
  int GetImageIndex(TTreeListNode* node, int column, TImageKind kind);
  void AfterCellPaint(TCanvas& canvas, TTreeListNode* node, int column, const TRect& cellRect);
  // How the row stands out; none where no handler says.
  TRowColors GetRowColors(TTreeListNode* node);
  void HeaderClick(int column);
  // A left click on a cell: the peer has made its row the focused one.
  void ColumnClick(int column);
  // A right click at `point` (screen coordinates) on a row or, with no node,
  // below the rows, or the menu key with `point` in the focused row's cell:
  // the row is selected and focused, and the menu the handler answers, if
  // any, is shown at `point`.
  void ContextPopup(TTreeListNode* node, int column, TPoint point);
  // A double click on a row, or Enter in the list.
  void DblClick();
  // Type-ahead: the first row from the focused one on (from the first when
  // none is focused; wrapping round) whose text in the search column begins
  // with `typed`, ASCII letters in either case; it is selected and focused.
  // Null when no row's text begins so, or there is no search column.
  TTreeListNode* IncrementalSearch(std::string_view typed);
  // The column type-ahead looks in: the sort column where it is shown, as
  // the rows stand in its order and the rows found lie together; else the
  // first shown column; -1 where no column is shown.
  int SearchColumn() const;

  // Answers below 0, 0 or above 0 in `result` (0 on entry) for node1
  // against node2 in `column`; it must be a strict weak ordering. Assign it
  // before the first row is added.
  std::function<void(const TTreeListBase& sender, const TTreeListNode* node1, const TTreeListNode* node2,
                     int column, int& result)>
      OnCompareNodes;
  std::function<void(TTreeListBase& sender, TTreeListNode* node)> OnFreeNode;
  std::function<void(TTreeListBase& sender, TTreeListNode* node, int column, TTextType type,
                     std::string& cellText)>
      OnGetText;
  std::function<void(TTreeListBase& sender, TTreeListNode* node, TImageKind kind, int column, bool& ghosted,
                     int& imageIndex)>
      OnGetImageIndex;
  std::function<void(TTreeListBase& sender, TCanvas& targetCanvas, TTreeListNode* node, int column,
                     const TRect& cellRect)>
      OnAfterCellPaint;
  std::function<void(TTreeListBase& sender, TTreeListNode* node, TRowColors& colors)> OnGetRowColors;
  std::function<void(TTreeListBase& sender, TTreeListNode* node, int column, TPoint point, bool& askParent,
                     TPopupMenu*& popupMenu)>
      OnGetPopupMenu;
  std::function<void(TTreeHeader& sender, const THeaderHitInfo& hitInfo)> OnHeaderClick;
  std::function<void(TTreeListBase& sender, int column)> OnColumnClick;
  TNotifyEvent OnDblClick;
  // The selected row changed: another row, or none. Raised also while an
  // update holds the peer's notices back, and when the selected row is
  // deleted.
  std::function<void(TTreeListBase& sender, TTreeListNode* node)> OnChange;

 protected:
  virtual NodeOwner NewNode() const = 0;
  // Notes that the node's record may be written.
  void Touch(TTreeListNode& node);

 private:
  friend class TTreeHeader;
  struct SortKey {
    int column;
    TSortDirection direction;
  };

  SortKey HeaderKey() const { return {header_.SortColumn(), header_.SortDirection()}; }
  void HeaderChanged();
  // Tells the peer now, or at the end of the update.
  void Notify(TChange what);
  void SelectionChanged();
  // As an update begins: the row to keep in place, from what the view shows.
  void TakeAnchor();
  // As it ends: the first row in view that keeps the anchor in place.
  TTreeListNode* AnchoredTop() const;
  // The compare handler's answer with the direction applied: below 0 when
  // a sorts before b, 0 when they sort equal.
  int Order(const TTreeListNode& a, const TTreeListNode& b, SortKey key) const;
  bool InPlace(const TTreeListNode& node) const;
  NodeOrder::Place SortedPlace(const TTreeListNode& node) const;
  bool BelongsBefore(const TTreeListNode& node, const TTreeListNode* next) const;
  NodeOrder::Place PlaceBefore(const TTreeListNode* next) const;
  // Brings the rows into the header's order after records were written.
  void Resort();
  void SortAll(SortKey key);
  void MoveToSortedPlace(TTreeListNode& node);
  void ForgetTouched();
  void Untouch(TTreeListNode& node);
  // The rows' number, order or visibility changed.
  void RowsChanged();
  // The shown rows in order, made anew after a change while rows are hidden.
  void CountShown() const;

  NodeOrder order_;
  std::size_t hiddenCount_ = 0;
  mutable std::vector<TTreeListNode*> shown_;  // while rows are hidden
  mutable bool shownStale_ = true;
  TTreeHeader header_;
  bool autoSort_ = false;
  // The rows stand in the header's order, but for the touched ones.
  bool inHeaderOrder_ = true;
  std::vector<TTreeListNode*> touched_;
  TTreeListNode* selected_ = nullptr;
  TTreeListNode* focused_ = nullptr;
  TTreeListNode* lastAdded_ = nullptr;  // by AddChild, while it is there
  bool hasInputFocus_ = false;
  TTreeLook look_;
  TImageList* stateImages_ = nullptr;
  int updateCount_ = 0;
  std::vector<TChange> held_;  // the notices held back, each once
  std::vector<TTreeListNode*> repaint_;  // see RowsToRepaint
  // What the view shows, as the peer last said; the row kept in place
  // through an update, and its distance from the first row in view.
  TTreeListNode* viewTop_ = nullptr;
  std::size_t rowsInView_ = 0;
  struct Anchor {
    TTreeListNode* node = nullptr;
    std::size_t offset = 0;  // rows below the first row in view
  };
  bool anchored_ = false;            // the view showed rows when the update began
  std::array<Anchor, 2> anchors_{};  // the selected row in view, the first row in view
  std::size_t topIndex_ = 0;
  TTreeListNode* top_ = nullptr;
};

// Holds a tree list's notices back for as long as it lives.
class TTreeUpdate {
 public:
  explicit TTreeUpdate(TTreeListBase& tree) : tree_(tree) { tree_.BeginUpdate(); }
  TTreeUpdate(const TTreeUpdate&) = delete;
  TTreeUpdate& operator=(const TTreeUpdate&) = delete;
  ~TTreeUpdate() { tree_.EndUpdate(); }

 private:
  TTreeListBase& tree_;
};

// The tree list whose every node holds one `Data`, value-initialised (every
// field empty) when the node is made.
template <typename Data>
class TTreeList final : public TTreeListBase {
 public:
  static constexpr std::size_t NodeDataSize = sizeof(Data);

  using TTreeListBase::TTreeListBase;
  // Frees the rows while the records' type is still whole.
  ~TTreeList() override { Clear(); }
  TTreeList(const TTreeList&) = delete;
  TTreeList& operator=(const TTreeList&) = delete;

  // The node's record; null for no node. Through a non-const list the
  // record may be written.
  Data* GetNodeData(TTreeListNode* node) { return node == nullptr ? nullptr : &NodeData(*node); }
  const Data* GetNodeData(const TTreeListNode* node) const {
    return node == nullptr ? nullptr : &NodeData(*node);
  }
  Data& NodeData(TTreeListNode& node) {
    Touch(node);
    return static_cast<Node&>(node).data;
  }
  const Data& NodeData(const TTreeListNode& node) const { return static_cast<const Node&>(node).data; }

 private:
  struct Node final : TTreeListNode {
    Data data{};
  };

  NodeOwner NewNode() const override { return std::make_unique<Node>(); }
};

}  // namespace portolan::ui
