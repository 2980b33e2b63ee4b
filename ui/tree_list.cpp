/*
 * Keeps the tree list's rows in a NodeOrder that owns the nodes, and forwards the native peer's
 * queries and the user's actions to the assigned handlers. Each change of rows, columns, header,
 * selection or focus goes through Notify, which tells the peer at once or, between BeginUpdate and
 * EndUpdate, stores it so that EndUpdate replays it once in a fixed order. Automatic sorting works
 * through the touched list: writable record access adds a node to it, and Resort checks only those
 * nodes against their neighbours. The header calls back into the list when its sort changes.
 * TakeAnchor and AnchoredTop keep the view steady across an update.
 */
#include "ui/tree_list.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

#include "text/ascii_case.h"

namespace portolan::ui {

// Only a real change calls HeaderChanged, so setting the same column again neither re-sorts nor
// notifies the peer.
void TTreeHeader::SetSortColumn(int column) {
  if (column != sortColumn_) {
    sortColumn_ = column;
    tree_.HeaderChanged();
  }
}

void TTreeHeader::SetSortDirection(TSortDirection direction) {
  if (direction != sortDirection_) {
    sortDirection_ = direction;
    tree_.HeaderChanged();
  }
}

// The new columns start in their own order: three columns give order_ {0,1,2}. The notice is sent
// even when the columns equal the old ones.
void TTreeHeader::SetColumns(std::vector<TColumn> columns) {
  columns_ = std::move(columns);
  order_.resize(columns_.size());
  std::iota(order_.begin(), order_.end(), 0);
  tree_.Notify(TChange::Columns);
}

// `order` must be a permutation of 0..n-1. For three columns, {2,0,1} sorts to {0,1,2} and is
// taken, while {0,0,2} or {0,1} is refused. It returns true for an unchanged order but sends a
// notice only on a change.
bool TTreeHeader::SetColumnOrder(std::vector<int> order) {
  std::vector<int> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::vector<int> every(columns_.size());
  std::iota(every.begin(), every.end(), 0);
  if (sorted != every) {
    return false;
  }
  if (order != order_) {
    order_ = std::move(order);
    tree_.Notify(TChange::Columns);
  }
  return true;
}

std::vector<int> TTreeHeader::ShownColumns() const {
  std::vector<int> shown;
  for (const int column : order_) {
    if (columns_[static_cast<std::size_t>(column)].Visible()) {
      shown.push_back(column);
    }
  }
  return shown;
}

// Example: order_ {0,1,2,3} with column 1 hidden gives shown {0,2,3}. Moving 3 to place 0 gives
// {3,0,2}, written into the visible slots 0, 2 and 3, so order_ becomes {3,1,0,2}.
void TTreeHeader::MoveColumn(int column, int shownPlace) {
  if (!ValidColumn(column)) {
    return;
  }
  const TColumnOptions options = columns_[static_cast<std::size_t>(column)].Options;
  std::vector<int> shown = ShownColumns();
  const auto from = std::find(shown.begin(), shown.end(), column);
  // A hidden column is not found among the shown ones, so it stays, as does one without
  // coDraggable.
  if ((options & coDraggable) == 0 || from == shown.end()) {
    return;
  }
  shown.erase(from);
  // The clamp runs after the erase, so any place past the remaining columns puts the column last.
  const auto place = static_cast<std::size_t>(std::clamp(shownPlace, 0, static_cast<int>(shown.size())));
  shown.insert(shown.begin() + static_cast<std::ptrdiff_t>(place), column);
  // The shown columns take the places shown columns had, in their new order.
  std::vector<int> order = order_;
  auto next = shown.begin();
  for (int& slot : order) {
    if (columns_[static_cast<std::size_t>(slot)].Visible()) {
      slot = *next++;
    }
  }
  // Only the shown slots were refilled, with the same columns, so the check passes; the notice is
  // sent only when the order really moved.
  SetColumnOrder(std::move(order));
}

void TTreeHeader::SetColumnOptions(int column, TColumnOptions options) {
  if (ValidColumn(column) && columns_[static_cast<std::size_t>(column)].Options != options) {
    columns_[static_cast<std::size_t>(column)].Options = options;
    tree_.Notify(TChange::Columns);
  }
}

void TTreeHeader::SetColumnWidth(int column, int width) {
  if (!ValidColumn(column) || (columns_[static_cast<std::size_t>(column)].Options & coResizable) == 0) {
    return;
  }
  TColumn& changed = columns_[static_cast<std::size_t>(column)];
  // The std::max keeps std::clamp's low bound at or below its high one: MinWidth 10 with MaxWidth
  // 5 clamps to [10,10], giving 10.
  width = std::clamp(width, changed.MinWidth, std::max(changed.MinWidth, changed.MaxWidth));
  if (width != changed.Width) {
    changed.Width = width;
    tree_.Notify(TChange::Columns);
  }
}

// The header keeps only a reference back to this list, which it uses to report sort and column
// changes.
TTreeListBase::TTreeListBase(TComponent* owner, std::string_view name) : TControl(owner, name), header_(*this) {}

// Each remaining row goes through DeleteNode, so OnFreeNode is raised for it.
TTreeListBase::~TTreeListBase() { Clear(); }

TTreeListNode* TTreeListBase::AddChild() {
  NodeOwner owned = NewNode();
  TTreeListNode& node = *owned;
  // Without automatic sorting the row is appended, and the rows may leave the header's order.
  // Clearing inHeaderOrder_ makes the next Resort sort everything, so the touched list is no
  // longer needed.
  if (!autoSort_) {
    order_.Insert(order_.End(), std::move(owned));
    inHeaderOrder_ = false;
    ForgetTouched();
    RowsChanged();
    return &node;
  }
  // New rows, being empty, mostly sort to one place: where the previous new
  // row stood before it moves on, that is before the row that followed it.
  const TTreeListNode* follower = lastAdded_ == nullptr ? nullptr : order_.Next(*lastAdded_);
  const bool guess = lastAdded_ != nullptr;
  // Resort orders the rows written since the last ordering first, so the neighbour test and the
  // binary search run on sorted rows.
  Resort();
  // The guess costs two comparisons in BelongsBefore; only when it fails does SortedPlace run its
  // binary search.
  order_.Insert(guess && BelongsBefore(node, follower) ? PlaceBefore(follower) : SortedPlace(node),
                std::move(owned));
  lastAdded_ = &node;
  RowsChanged();
  return &node;
}

// The new row comes last before sorting, so it goes after every row that
// does not sort behind it.
NodeOrder::Place TTreeListBase::SortedPlace(const TTreeListNode& node) const {
  const SortKey key = HeaderKey();
  return order_.PartitionPoint(
      [&](const TTreeListNode& other, NodeOrder::Place) { return Order(other, node, key) <= 0; });
}

// Whether that place, before `next` (or at the end), is the new row's sorted
// place: the row before it does not sort behind the new one, `next` does.
bool TTreeListBase::BelongsBefore(const TTreeListNode& node, const TTreeListNode* next) const {
  const SortKey key = HeaderKey();
  const TTreeListNode* previous = next == nullptr ? order_.Last() : order_.Previous(*next);
  return (previous == nullptr || Order(*previous, node, key) <= 0) &&
         (next == nullptr || Order(*next, node, key) > 0);
}

// A null `next` stands for the end of the rows.
NodeOrder::Place TTreeListBase::PlaceBefore(const TTreeListNode* next) const {
  return next == nullptr ? order_.End() : order_.PlaceOf(*next);
}

void TTreeListBase::DeleteNode(TTreeListNode* node) {
  if (node == nullptr) {
    return;
  }
  // The selection and focus are cleared before any event is raised, so no handler sees the dying
  // row as selected or focused.
  const bool wasSelected = selected_ == node;
  if (wasSelected || focused_ == node) {
    selected_ = wasSelected ? nullptr : selected_;
    focused_ = focused_ == node ? nullptr : focused_;
    // One Selection notice covers losing the selection, the focus, or both.
    Notify(TChange::Selection);
  }
  if (wasSelected) {
    // OnChange is raised directly, even while an update holds the peer's notices back.
    SelectionChanged();
  }
  if (lastAdded_ == node) {
    lastAdded_ = nullptr;
  }
  // An emptied anchor has a null node, which ShownIndex reports as kNoRow, so AnchoredTop passes
  // over it.
  for (Anchor& anchor : anchors_) {
    if (anchor.node == node) {
      anchor = {};
    }
  }
  Untouch(*node);
  if (node->hidden_) {
    --hiddenCount_;
  }
  // `owned` keeps the node alive until this method returns, so the OnFreeNode handler can still
  // read its record.
  const NodeOwner owned = order_.Erase(*node);
  RowsChanged();
  if (OnFreeNode) {
    OnFreeNode(*this, node);
  }
}

void TTreeListBase::Clear() {
  // Deleting the first row each time empties the list front to back, with one Rows notice per row.
  while (TTreeListNode* first = order_.First()) {
    DeleteNode(first);
  }
}

TTreeListNode* TTreeListBase::GetNextSibling(const TTreeListNode* node) const {
  return node == nullptr ? nullptr : order_.Next(*node);
}

std::size_t TTreeListBase::Index(const TTreeListNode* node) const {
  return node == nullptr ? 0 : order_.IndexOf(*node);
}

void TTreeListBase::SetVisible(TTreeListNode* node, bool visible) {
  // Setting a row to the state it already has leaves hiddenCount_ and the peer untouched.
  if (node == nullptr || node->hidden_ == !visible) {
    return;
  }
  node->hidden_ = !visible;
  if (visible) {
    --hiddenCount_;
  } else {
    ++hiddenCount_;
  }
  RowsChanged();
}

void TTreeListBase::RowsChanged() {
  // The shown_ list is only marked stale here; CountShown rebuilds it when it is next needed.
  shownStale_ = true;
  Notify(TChange::Rows);
}

// It is const and lazy; it fills shown_ and each shown node's shownIndex_ in one pass over the
// rows.
void TTreeListBase::CountShown() const {
  if (!shownStale_) {
    return;
  }
  shown_.clear();
  shown_.reserve(ShownCount());
  for (TTreeListNode* node = order_.First(); node != nullptr; node = order_.Next(*node)) {
    if (!node->hidden_) {
      node->shownIndex_ = static_cast<TTreeListNode::Count>(shown_.size());
      shown_.push_back(node);
    }
  }
  shownStale_ = false;
}

TTreeListNode* TTreeListBase::ShownAt(std::size_t index) const {
  // With nothing hidden, a shown place equals the row's place in the order, so shown_ is not built
  // at all.
  if (hiddenCount_ == 0) {
    return order_.At(index);
  }
  CountShown();
  return index < shown_.size() ? shown_[index] : nullptr;
}

std::size_t TTreeListBase::ShownIndex(const TTreeListNode* node) const {
  if (node == nullptr || node->hidden_) {
    return kNoRow;
  }
  if (hiddenCount_ == 0) {
    return order_.IndexOf(*node);
  }
  CountShown();
  return node->shownIndex_;
}

// Deselecting a row that is not the selected one changes nothing. Selecting a row replaces the
// previous selection. The notice and OnChange follow only a real change.
void TTreeListBase::SetSelected(TTreeListNode* node, bool selected) {
  if (node == nullptr) {
    return;
  }
  TTreeListNode* const was = selected_;
  if (selected) {
    selected_ = node;
  } else if (selected_ == node) {
    selected_ = nullptr;
  }
  if (selected_ != was) {
    Notify(TChange::Selection);
    SelectionChanged();
  }
}

void TTreeListBase::SelectionChanged() {
  if (OnChange) {
    OnChange(*this, selected_);
  }
}

void TTreeListBase::SetFocusedNode(TTreeListNode* node) {
  if (node != focused_) {
    focused_ = node;
    Notify(TChange::Selection);
  }
}

void TTreeListBase::BeginUpdate() {
  // Only the outermost BeginUpdate takes the view.
  if (updateCount_++ == 0) {
    viewTop_ = nullptr;
    rowsInView_ = 0;
    // ViewWanted goes to Changed directly, because Notify would now hold it back. TakeAnchor then
    // reads what the peer passed to ViewShows; without an answer viewTop_ stays null and nothing
    // is anchored.
    Changed(TChange::ViewWanted);
    TakeAnchor();
  }
}

void TTreeListBase::ViewShows(TTreeListNode* top, std::size_t rowsInView) {
  viewTop_ = top;
  rowsInView_ = rowsInView;
}

// Example: the first row in view is shown row 40 and 20 rows are in view. A selected row at 47
// becomes anchors_[0] with offset 7; a selected row at 65 is out of view and is not anchored.
void TTreeListBase::TakeAnchor() {
  anchored_ = ShownIndex(viewTop_) != kNoRow;
  anchors_ = {};
  topIndex_ = anchored_ ? ShownIndex(viewTop_) : 0;
  if (anchored_) {
    anchors_[1] = {viewTop_, 0};
    const std::size_t selected = ShownIndex(selected_);
    if (selected != kNoRow && selected >= topIndex_ && selected - topIndex_ < rowsInView_) {
      anchors_[0] = {selected_, selected - topIndex_};
    }
  }
  viewTop_ = nullptr;
}

TTreeListNode* TTreeListBase::AnchoredTop() const {
  if (!anchored_ || ShownCount() == 0) {
    return nullptr;
  }
  std::size_t top = topIndex_;
  // The selected row's anchor is tried first, then the first row in view.
  const auto kept = std::find_if(anchors_.begin(), anchors_.end(),
                                 [this](const Anchor& a) { return ShownIndex(a.node) != kNoRow; });
  if (kept != anchors_.end()) {
    const std::size_t place = ShownIndex(kept->node);
    // Example: the selected row anchored at offset 7 now stands at row 52, so the top is 45. A row
    // placed above its offset clamps the top to 0.
    top = place >= kept->offset ? place - kept->offset : 0;
  }
  // Where both anchors are gone, topIndex_ is used, clamped to the last shown row: topIndex_ 40
  // with 30 shown rows gives row 29.
  return ShownAt(std::min(top, ShownCount() - 1));
}

void TTreeListBase::EndUpdate() {
  // An EndUpdate without a matching BeginUpdate is ignored.
  if (updateCount_ == 0 || --updateCount_ > 0) {
    return;
  }
  top_ = AnchoredTop();
  anchored_ = false;
  anchors_ = {};
  // The guard clears top_ when the method leaves, even if a notice's handler throws, so TopNode is
  // set only while the held notices are replayed.
  struct Forget {
    TTreeListNode*& top;
    ~Forget() { top = nullptr; }
  } forget{top_};
  // The rows first, so that the peer has them when it places the selection.
  constexpr std::array kOrder = {TChange::Columns,   TChange::Header,     TChange::Rows,
                                 TChange::Selection, TChange::InputFocus, TChange::Invalidate};
  // updateCount_ is already 0 here, so notices raised during the replay go straight to the peer
  // instead of into held_.
  std::vector<TChange> held = std::move(held_);
  held_.clear();
  for (const TChange what : kOrder) {
    if (std::find(held.begin(), held.end(), what) != held.end()) {
      Changed(what);
    }
  }
}

// During an update each kind of notice is stored once, however often it is raised.
void TTreeListBase::Notify(TChange what) {
  if (updateCount_ == 0) {
    Changed(what);
  } else if (std::find(held_.begin(), held_.end(), what) == held_.end()) {
    held_.push_back(what);
  }
}

void TTreeListBase::RepaintRows(std::vector<TTreeListNode*> nodes) {
  if (nodes.empty()) {
    return;
  }
  // Within an update the rows are not listed; the whole list is painted again at the update's end.
  if (updateCount_ > 0) {
    Notify(TChange::Invalidate);
    return;
  }
  repaint_ = std::move(nodes);
  struct Forget {
    std::vector<TTreeListNode*>& rows;
    // repaint_ holds the rows only while the RowTexts notice runs, and the guard empties it
    // afterwards even if the handler throws.
    ~Forget() { rows.clear(); }
  } forget{repaint_};
  Changed(TChange::RowTexts);
}

void TTreeListBase::SetFocus() {
  hasInputFocus_ = true;
  Notify(TChange::InputFocus);
}

void TTreeListBase::LoadTree(const TTreeDesc& desc) {
  Load(desc.control);
  look_ = desc.look;
  // The sort is set before automatic sorting is switched on. If it was already on, each header
  // setter re-sorts.
  header_.SetSortColumn(desc.sortColumn);
  header_.SetSortDirection(desc.sortDirection);
  SetAutoSort(desc.autoSort);
}

void TTreeListBase::SetStateImages(TImageList* images) {
  stateImages_ = images;
  Notify(TChange::Invalidate);
}

std::string TTreeListBase::GetText(TTreeListNode* node, int column, TTextType type) {
  std::string text;
  if (OnGetText) {
    OnGetText(*this, node, column, type, text);
  }
  return text;
}

int TTreeListBase::GetImageIndex(TTreeListNode* node, int column, TImageKind kind) {
  int index = -1;
  bool ghosted = false;
  if (OnGetImageIndex) {
    // Only the index is returned; the handler's `ghosted` answer is not passed on.
    OnGetImageIndex(*this, node, kind, column, ghosted, index);
  }
  return index;
}

TRowColors TTreeListBase::GetRowColors(TTreeListNode* node) {
  TRowColors colors;
  if (node != nullptr && OnGetRowColors) {
    OnGetRowColors(*this, node, colors);
  }
  return colors;
}

void TTreeListBase::AfterCellPaint(TCanvas& canvas, TTreeListNode* node, int column, const TRect& cellRect) {
  if (OnAfterCellPaint) {
    OnAfterCellPaint(*this, canvas, node, column, cellRect);
  }
}

void TTreeListBase::HeaderClick(int column) {
  const std::vector<TColumn>& columns = header_.Columns();
  // A click outside the columns, or on a column without coAllowClick, raises nothing.
  const bool allowed = column >= 0 && static_cast<std::size_t>(column) < columns.size() &&
                       (columns[static_cast<std::size_t>(column)].Options & coAllowClick) != 0;
  if (allowed && OnHeaderClick) {
    OnHeaderClick(header_, THeaderHitInfo{column});
  }
}

void TTreeListBase::ColumnClick(int column) {
  if (OnColumnClick) {
    OnColumnClick(*this, column);
  }
}

void TTreeListBase::ContextPopup(TTreeListNode* node, int column, TPoint point) {
  if (node != nullptr) {
    // The row is selected and focused before the handler runs, so the handler sees it as the
    // current row. A null node leaves the selection and focus as they are.
    SetSelected(node, true);
    SetFocusedNode(node);
  }
  bool askParent = true;
  TPopupMenu* menu = nullptr;
  if (OnGetPopupMenu) {
    OnGetPopupMenu(*this, node, column, point, askParent, menu);
  }
  if (menu != nullptr) {
    menu->Popup(point);
  }
}

void TTreeListBase::DblClick() {
  if (OnDblClick) {
    OnDblClick(*this);
  }
}

int TTreeListBase::SearchColumn() const {
  const std::vector<TColumn>& columns = header_.Columns();
  const int sorted = header_.SortColumn();
  if (sorted >= 0 && static_cast<std::size_t>(sorted) < columns.size() &&
      columns[static_cast<std::size_t>(sorted)].Visible()) {
    return sorted;
  }
  const std::vector<int> shown = header_.ShownColumns();
  return shown.empty() ? -1 : shown.front();
}

TTreeListNode* TTreeListBase::IncrementalSearch(std::string_view typed) {
  const std::size_t count = ShownCount();
  const int column = SearchColumn();
  if (typed.empty() || count == 0 || column < 0) {
    return nullptr;
  }
  const std::size_t focused = ShownIndex(focused_);
  // The search starts at the focused row itself, so typing more letters keeps the current match
  // while it still matches. With 5 shown rows and row 3 focused, it tries 3, 4, 0, 1, 2.
  const std::size_t start = focused == kNoRow ? 0 : focused;
  for (std::size_t step = 0; step < count; ++step) {
    TTreeListNode* node = ShownAt((start + step) % count);
    if (StartsIgnoringAsciiCase(GetText(node, column), typed)) {
      SetSelected(node, true);
      SetFocusedNode(node);
      return node;
    }
  }
  return nullptr;
}

void TTreeListBase::SetAutoSort(bool autoSort) {
  if (autoSort == autoSort_) {
    return;
  }
  autoSort_ = autoSort;
  if (autoSort_) {
    Resort();
  }
}

void TTreeListBase::Sort(int column, TSortDirection direction) {
  const SortKey header = HeaderKey();
  // Sorting by the header's own key only settles the touched rows. Any other key sorts everything
  // and leaves the rows out of the header's order.
  if (column == header.column && direction == header.direction) {
    Resort();
    return;
  }
  SortAll(SortKey{column, direction});
  inHeaderOrder_ = false;
  ForgetTouched();
}

void TTreeListBase::HeaderChanged() {
  // After a sort change the current order says nothing about the new key, so the next Resort sorts
  // everything.
  inHeaderOrder_ = false;
  Notify(TChange::Header);
  if (autoSort_) {
    Resort();
  }
}

void TTreeListBase::Touch(TTreeListNode& node) {
  // A node being freed is no longer in the order.
  if (inHeaderOrder_ && node.block_ != nullptr && node.touchedSlot_ == TTreeListNode::kNotTouched) {
    node.touchedSlot_ = static_cast<TTreeListNode::Count>(touched_.size());
    touched_.push_back(&node);
  }
}

void TTreeListBase::Untouch(TTreeListNode& node) {
  if (node.touchedSlot_ == TTreeListNode::kNotTouched) {
    return;
  }
  // A swap-remove: with touched_ {A,B,C}, untouching A leaves {C,B} and C's slot becomes 0. When
  // the node is itself the last, it is assigned to its own slot and then popped.
  TTreeListNode* last = touched_.back();
  touched_[node.touchedSlot_] = last;
  last->touchedSlot_ = node.touchedSlot_;
  touched_.pop_back();
  node.touchedSlot_ = TTreeListNode::kNotTouched;
}

void TTreeListBase::ForgetTouched() {
  for (TTreeListNode* node : touched_) {
    node->touchedSlot_ = TTreeListNode::kNotTouched;
  }
  touched_.clear();
}

int TTreeListBase::Order(const TTreeListNode& a, const TTreeListNode& b, SortKey key) const {
  int result = 0;
  if (OnCompareNodes) {
    OnCompareNodes(*this, &a, &b, key.column, result);
  }
  // The answer is reduced to -1, 0 or 1 and then negated for descending order. With no handler
  // every pair sorts equal, so no row moves.
  const int sign = (result > 0) - (result < 0);
  return key.direction == TSortDirection::Ascending ? sign : -sign;
}

bool TTreeListBase::InPlace(const TTreeListNode& node) const {
  const SortKey key = HeaderKey();
  const TTreeListNode* previous = order_.Previous(node);
  const TTreeListNode* next = order_.Next(node);
  return (previous == nullptr || Order(*previous, node, key) <= 0) &&
         (next == nullptr || Order(node, *next, key) <= 0);
}

void TTreeListBase::Resort() {
  if (!inHeaderOrder_) {
    SortAll(HeaderKey());
    inHeaderOrder_ = true;
    ForgetTouched();
    return;
  }
  // Every pair of neighbours in order means every row in order. A single
  // row out of place moves alone, if the rows around it are in order
  // without it; anything else sorts all.
  std::vector<TTreeListNode*> misplaced;
  // Each touched row is checked against its neighbours only.
  for (TTreeListNode* node : touched_) {
    if (!InPlace(*node)) {
      misplaced.push_back(node);
    }
  }
  ForgetTouched();
  if (misplaced.empty()) {
    return;
  }
  if (misplaced.size() == 1) {
    const TTreeListNode* previous = order_.Previous(*misplaced.front());
    const TTreeListNode* next = order_.Next(*misplaced.front());
    // Example: rows 1, 4, 6 where the 4 is rewritten to 9. Only that row is out of place, and 1
    // and 6 are in order without it, so it alone moves: 1, 6, 9.
    if (previous == nullptr || next == nullptr || Order(*previous, *next, HeaderKey()) <= 0) {
      MoveToSortedPlace(*misplaced.front());
      return;
    }
  }
  SortAll(HeaderKey());
}

void TTreeListBase::SortAll(SortKey key) {
  bool sorted = true;
  // An already sorted list is left alone, with no Rows notice.
  for (const TTreeListNode* node = order_.First(); sorted && node != nullptr;) {
    const TTreeListNode* next = order_.Next(*node);
    sorted = next == nullptr || Order(*node, *next, key) <= 0;
    node = next;
  }
  if (sorted) {
    return;
  }
  std::vector<NodeOwner> nodes = order_.TakeAll();
  // The stable sort keeps rows that sort equal in their current order.
  std::stable_sort(nodes.begin(), nodes.end(),
                   [&](const NodeOwner& a, const NodeOwner& b) { return Order(*a, *b, key) < 0; });
  order_.Assign(std::move(nodes));
  RowsChanged();
}

// Moves a node whose record changed to where a stable sort puts it: after
// the rows that sort before it, and among the rows that sort equal to it,
// after those that stood before it.
void TTreeListBase::MoveToSortedPlace(TTreeListNode& node) {
  const SortKey key = HeaderKey();
  const TTreeListNode* follower = order_.Next(node);
  NodeOwner owned = order_.Erase(node);
  // `old` marks the place the node left, named by its former follower or the end.
  const NodeOrder::Place old = follower == nullptr ? order_.End() : order_.PlaceOf(*follower);
  const NodeOrder::Place place = order_.PartitionPoint([&](const TTreeListNode& other, NodeOrder::Place at) {
    const int order = Order(other, node, key);
    // Example: rows A=1, B=2, X, C=2, D=3 where X becomes 2. B is equal and stood before X, while
    // C is equal but at `old`, so X goes between them: A, B, X, C, D.
    return order < 0 || (order == 0 && at < old);
  });
  order_.Insert(place, std::move(owned));
  RowsChanged();
}

}  // namespace portolan::ui
