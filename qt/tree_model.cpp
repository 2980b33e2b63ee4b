/*
 * Serves the tree list to Qt's views as a flat table. rows_ and columns_ are a snapshot taken by
 * Reload. Each cell's text, state icon, alignment and background is fetched from the list only
 * when a view asks. columns_ maps model columns to the list's columns; NodeOf and IndexOf map
 * model rows to the list's shown rows and back. data and headerData do their work inside Guard
 * with the error reporter.
 */
#include "qt/tree_model.h"

#include <QIcon>
#include <algorithm>
#include <climits>

#include "qt/image_lists.h"
#include "qt/look.h"

namespace portolan::qt {

TreeModel::TreeModel(ui::TTreeListBase& tree, ErrorReporter& errors, QObject* parent)
    : QAbstractTableModel(parent), tree_(tree), errors_(errors) {}

// Only the invisible root has children. The count is the one taken by the last Reload, not the
// list's current count.
int TreeModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rows_; }

int TreeModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
  QVariant answer;
  Guard(errors_, [&] { answer = CellData(index, role); });
  return answer;
}

QVariant TreeModel::CellData(const QModelIndex& index, int role) const {
  ui::TTreeListNode* node = NodeOf(index);
  const int column = ColumnOf(index.column());
  // A stale index, one from another model, or a section past columns_ gets no data.
  if (node == nullptr || column < 0) {
    return {};
  }
  const ui::TColumn& info = tree_.Header().Columns()[static_cast<std::size_t>(column)];
  switch (role) {
    case Qt::DisplayRole:
      return FromText(tree_.GetText(node, column));
    case Qt::DecorationRole: {
      const int image = tree_.GetImageIndex(node, column, ui::TImageKind::State);
      ui::TImageList* images = tree_.StateImages();
      // Only the state image list is consulted; a negative index or no list gives no icon.
      const QIcon* icon = image >= 0 && images != nullptr ? ImageAt(images->Handle(), image) : nullptr;
      return icon != nullptr ? QVariant(*icon) : QVariant();
    }
    case Qt::TextAlignmentRole:
      return static_cast<int>(ToQAlignment(info.Alignment) | Qt::AlignVCenter);
    case Qt::BackgroundRole: {
      // The row's highlight covers the column's own colour.
      const ui::TColor row = tree_.GetRowColors(node).Background;
      // clDefault in the row's colours means the row has no highlight, so the column's colour is
      // used. If the resulting colour is invalid, the view paints its own background.
      const QColor colour = ToQColor(row != ui::clDefault ? row : info.Color);
      return colour.isValid() ? QVariant(colour) : QVariant();
    }
    default:
      return {};
  }
}

QVariant TreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  QVariant answer;
  Guard(errors_, [&] { answer = SectionData(section, orientation, role); });
  return answer;
}

QVariant TreeModel::SectionData(int section, Qt::Orientation orientation, int role) const {
  // Only the horizontal header has sections; a vertical section gets nothing.
  const int column = orientation == Qt::Horizontal ? ColumnOf(section) : -1;
  if (column < 0) {
    return {};
  }
  const ui::TColumn& info = tree_.Header().Columns()[static_cast<std::size_t>(column)];
  switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
      return FromText(info.Text);
    case Qt::TextAlignmentRole:
      return static_cast<int>(ToQAlignment(info.Alignment) | Qt::AlignVCenter);
    default:
      return {};
  }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren
                         : Qt::NoItemFlags;
}

void TreeModel::Reload() {
  beginResetModel();
  // Clamped because Qt counts rows as int; a list with more shown rows shows only the first
  // INT_MAX.
  rows_ = static_cast<int>(std::min<std::size_t>(tree_.ShownCount(), INT_MAX));
  columns_ = ShownColumns();
  endResetModel();
}

void TreeModel::RowsChanged(const std::vector<ui::TTreeListNode*>& nodes) {
  // With no columns no index can be made, so there is nothing to announce.
  if (columns_.empty()) {
    return;
  }
  for (const ui::TTreeListNode* node : nodes) {
    // A node that is not among the shown rows, or lies past rows_, gives an invalid index and is
    // skipped.
    const QModelIndex first = IndexOf(node, 0);
    if (first.isValid()) {
      // One notice spans the row from its first to its last model column. Only the display role is
      // named as changed.
      emit dataChanged(first, index(first.row(), columnCount() - 1), {Qt::DisplayRole});
    }
  }
}

int TreeModel::ColumnOf(int section) const {
  return section >= 0 && static_cast<std::size_t>(section) < columns_.size()
             ? columns_[static_cast<std::size_t>(section)]
             : -1;
}

int TreeModel::SectionOf(int column) const {
  const auto found = std::find(columns_.begin(), columns_.end(), column);
  return found == columns_.end() ? -1 : static_cast<int>(found - columns_.begin());
}

ui::TTreeListNode* TreeModel::NodeOf(const QModelIndex& index) const {
  // Rows past the count taken by Reload are never asked of the list.
  if (!index.isValid() || index.model() != this || index.row() >= rows_) {
    return nullptr;
  }
  return tree_.ShownAt(static_cast<std::size_t>(index.row()));
}

QModelIndex TreeModel::IndexOf(const ui::TTreeListNode* node, int section) const {
  if (node == nullptr || columns_.empty()) {
    return {};
  }
  const std::size_t row = tree_.ShownIndex(node);
  // A section out of range falls back to the first column, so a focus column of -1 still yields
  // the row's index.
  const int shown = section >= 0 && section < columnCount() ? section : 0;
  // A row at or past rows_ gives an invalid index.
  return row < static_cast<std::size_t>(rows_) ? index(static_cast<int>(row), shown) : QModelIndex();
}

std::vector<int> TreeModel::ShownColumns() const { return tree_.Header().ShownColumns(); }

}  // namespace portolan::qt
