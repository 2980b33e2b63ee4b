#pragma once
// The tree list as a Qt table model: one model row per row of the list, one
// model column per shown column of its header, in the order they are shown.
// It stores no text: every cell's text and icon, and its row's background,
// is asked of the list when the view needs it.
// No proxy sorts or filters behind the list's back; the list's own order is
// the order shown.

#include <QAbstractTableModel>
#include <vector>

#include "qt/errors.h"
#include "ui/tree_list.h"

namespace portolan::qt {

class TreeModel final : public QAbstractTableModel {
 public:
  TreeModel(ui::TTreeListBase& tree, ErrorReporter& errors, QObject* parent);

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Takes the list's number of rows and its shown columns anew: one reset,
  // after which the view has no selection and no current cell.
  void Reload();
  // Tells the view that the rows' cells changed: one notice per row shown.
  void RowsChanged(const std::vector<ui::TTreeListNode*>& nodes);
  // Whether the list shows the columns the model has.
  bool SameColumns() const { return columns_ == ShownColumns(); }

  // The list's column of a model column, and back; -1 for none.
  int ColumnOf(int section) const;
  int SectionOf(int column) const;
  // The row of the list at an index; null for none.
  ui::TTreeListNode* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(const ui::TTreeListNode* node, int section) const;

 private:
  std::vector<int> ShownColumns() const;
  QVariant CellData(const QModelIndex& index, int role) const;
  QVariant SectionData(int section, Qt::Orientation orientation, int role) const;

  ui::TTreeListBase& tree_;
  ErrorReporter& errors_;
  int rows_ = 0;
  std::vector<int> columns_;
};

}  // namespace portolan::qt
