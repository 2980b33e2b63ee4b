#pragma once
// The tree list: a report-mode ListView in owner-data mode. It stores no
// row and no text: it holds the number of rows, and asks the tree for what
// it shows, by row number, when it paints. Only the shown columns are native
// columns, in the order the tree shows them, each mapped to its column of
// the tree.
//
// What the tree tells: Rows (one item-count update that neither scrolls nor
// repaints everything, the tree's top row scrolled to the top where it names
// one, then the selection and focus by row number), Selection, Header (the
// sort arrow), Columns, Invalidate, InputFocus; and as an update begins, the
// peer tells it the rows in view. What the user does goes back as the tree's
// own calls: a header click, a left click on a cell (ColumnClick), a right
// click or the menu key (ContextPopup), a double click or Enter, the selection
// and focus moved by mouse or keys, a column's divider dragged, a header
// dragged to another place (moved in the tree once the drag is over), typed
// letters (IncrementalSearch in the tree's search column, a pause longer than the
// tree's timeout starting a new search). A cell whose column cuts its text
// shows the whole text as a tip.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "ui/tree_list.h"
#include "win32/handles.h"
#include "win32/peers/control_peer.h"
#include "win32/peers/gdi.h"

namespace portolan::win32::peers {

class ListViewPeer final : public ControlPeer {
 public:
  // Posted to the list as a header drag ends: wParam the tree column,
  // lParam its new place among the shown columns.
  static constexpr UINT kMoveColumn = WM_APP + 1;

 public:
  ListViewPeer(ui::TTreeListBase& tree, PeerContext& context, HWND parent);
  ~ListViewPeer() override;

  void Changed(ui::TChange what) override;
  std::optional<LRESULT> OnNotify(NMHDR& header) override;

  // The native column that shows a tree column, -1 where none does; and the
  // tree column a native column shows, -1 for none.
  int NativeColumn(int column) const;
  int TreeColumn(int nativeColumn) const;
  // What the tip over a cell says: the cell's whole text where its column
  // is too narrow for it, else nothing.
  std::string CellTip(int row, int nativeColumn);

 protected:
  std::optional<LRESULT> OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return SendMessageA(Handle(), message, wParam, lParam);
  }
  HWND HeaderWindow() const { return reinterpret_cast<HWND>(Send(LVM_GETHEADER)); }
  ui::TTreeListNode* NodeAt(int row) const {
    return row >= 0 ? tree_.ShownAt(static_cast<std::size_t>(row)) : nullptr;
  }
  int RowOf(const ui::TTreeListNode* node) const {
    const std::size_t row = tree_.ShownIndex(node);
    return row != ui::TTreeListBase::kNoRow ? static_cast<int>(row) : -1;
  }

  // ---- The tree to the control -------------------------------------------
  void ShowLook();
  void ShowImages();
  void ShowColumns();
  void ShowSortArrow();
  void ShowRows();
  void ScrollToTop();
  void ShowSelection();
  void TakeFocus();

  // ---- The control to the tree -------------------------------------------
  void TakeSelection();
  template <typename DispInfo>
  void AnswerDispInfo(DispInfo& info);
  LRESULT AnswerCustomDraw(NMLVCUSTOMDRAW& draw);
  void SetCellColors(NMLVCUSTOMDRAW& draw);
  void AfterCellPaint(const NMLVCUSTOMDRAW& draw);
  void FrameSelection(const NMLVCUSTOMDRAW& draw);
  // The row and native column at a point of the client area; -1 where none.
  std::pair<int, int> CellAt(POINT point) const;
  void Click(POINT point);
  void RightClick(POINT point);
  void MenuKey();
  std::optional<LRESULT> HeaderNotify(NMHDR& header);
  void TypeAhead(WPARAM character);
  void TrackTip(POINT point);
  template <typename TipInfo>
  void AnswerTip(TipInfo& info);

  RECT CellRect(int row, int nativeColumn) const;

  ui::TTreeListBase& tree_;
  std::vector<int> shown_;  // the tree column of each native column
  PictureCache pictures_;
  // A state image list of no images, one pixel wide and a row high, so that
  // the rows are as high as the tree's look says.
  OwnedImageList rowHeight_;
  OwnedWindow tips_;
  std::pair<int, int> tipCell_{-1, -1};
  std::string tipText_;
  std::wstring tipWideText_;
  std::string typed_;
  DWORD lastTyped_ = 0;
  bool pushing_ = false;      // telling the control: what it reports back is ours
  bool taking_ = false;       // telling the tree: what it reports back is the control's
  bool building_ = false;     // the native columns are being made
  bool rowSelected_ = false;  // of the row being painted
  ui::TRowColors rowColors_;  // of the row being painted
};

}  // namespace portolan::win32::peers
