#pragma once
// The connection list's peer: a QTableView over a TreeModel. It shows the
// list's shown columns with their widths, the header's sort indicator (the
// list's, never one of the view's own), grid lines and the selection in the
// list's colours, the state image of each cell, and whatever the list's
// after-paint handler draws into a cell. It hands the user's input to the
// list: header clicks, column widths, a header dragged to another place,
// selection and focus, a left click on a
// cell, a right click (or the menu key), a double click (or Enter), and typed
// characters, gathered into one search while they follow each other within
// the list's incremental search timeout.
//
// A fill or a refresh reaches it as one notice of the rows: the model is
// reset once, and the selection and the focused row are put back, the rows
// by their place in the list; the scroll position too, but where the list
// names the row to show first, so that the row it keeps in place stands at
// the height it had.

#include <QElapsedTimer>
#include <QTableView>

#include "qt/control_peer.h"
#include "qt/tree_model.h"
#include "ui/tree_list.h"

namespace portolan::qt {

class TreeListPeer final : public ControlPeer<QTableView> {
 public:
  TreeListPeer(ui::TTreeListBase& tree, QWidget* parent, PeerContext& context);
  ~TreeListPeer() override;

  const TreeModel& Model() const { return *model_; }

 protected:
  void ShowOwnState() override;
  void ShowOwn(ui::TChange what) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyboardSearch(const QString& search) override;
  // Enter acts as a double click.
  void keyPressEvent(QKeyEvent* event) override;
  // Home and End go to the first and the last row, not the row's first and
  // last cell.
  QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;

 private:
  void SetUpLook();
  void Connect();
  // The rows or the shown columns changed: the model is reset and the
  // selection, the focus and the scroll position come back.
  void Reload();
  void ShowColumnWidths();
  void ShowSortIndicator();
  // The list's selection and focused row, keeping the scroll position.
  void ShowSelection();
  void TakeSelection();
  // The user dragged a header from one place to another: the header goes
  // back, and the list moves the column, which the model then follows.
  void TakeColumnMove(int section, int from, int to);
  void TakeFocus(const QModelIndex& current);

  ui::TTreeListBase& tree_;
  TreeModel* model_;
  // While the peer itself changes the view, the view's signals are not the
  // user's and are not reported.
  bool showing_ = false;
  // While the peer hands the user's selection to the list, the list's notice
  // of it is the peer's own news.
  bool taking_ = false;
  int focusColumn_ = -1;  // the list's column of the current cell
  QString typed_;
  QElapsedTimer lastTyped_;
};

}  // namespace portolan::qt
