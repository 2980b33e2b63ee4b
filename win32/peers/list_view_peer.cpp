/*
 * Shows a tree list as a virtual report-mode list view. The control holds only a row count and
 * asks for each cell's text and image through LVN_GETDISPINFO, which AnswerDispInfo answers from
 * the tree. The Show methods push the tree's look, rows, columns and selection into the control,
 * while notifications from the list, its header and its tooltip become calls on the tree. The
 * flags pushing_, taking_ and building_ keep each direction from echoing back the other. shown_
 * maps native columns to the tree's column indexes, and every lookup between the two goes through
 * it.
 */
#include "win32/peers/list_view_peer.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "ui/scoped_flag.h"

namespace portolan::win32::peers {
namespace {

constexpr int kTextPadding = 12;      // a cell's text margins, in design pixels
constexpr int kImageGap = 4;          // between a cell's image and its text
constexpr int kTipWidth = 600;        // the widest tip before it wraps
constexpr BYTE kSelectionBlend = 64;  // of 255: the selection colour over the background
constexpr int kStripeWidth = 5;        // the selected row's highlight, at its left edge

int ColumnFormat(ui::TAlignment alignment) {
  switch (alignment) {
    case ui::TAlignment::RightJustify:
      return LVCFMT_RIGHT;
    case ui::TAlignment::Center:
      return LVCFMT_CENTER;
    case ui::TAlignment::LeftJustify:
      break;
  }
  return LVCFMT_LEFT;
}

// Mixes each channel by `amount` out of 255, rounded. At 64, a channel of 255 over 0 gives
// (255*64+127)/255 = 64.
COLORREF Blend(COLORREF over, COLORREF under, BYTE amount) {
  const auto mix = [amount](BYTE a, BYTE b) {
    return static_cast<BYTE>((a * amount + b * (255 - amount) + 127) / 255);
  };
  return RGB(mix(GetRValue(over), GetRValue(under)), mix(GetGValue(over), GetGValue(under)),
             mix(GetBValue(over), GetBValue(under)));
}

// The text cut to fit `size` bytes with its zero, never inside a character
// of two bytes.
void CopyText(const std::string& text, char* buffer, int size) {
  if (buffer == nullptr || size <= 0) {
    return;
  }
  std::size_t length = text.size();
  // Only a text that does not fit is walked, and the walk stops before a pair that would pass the
  // room. With size 4, "ab" and a pair leave room 3: a, then b, and the pair would end at 4, so 2
  // bytes are kept.
  if (length >= static_cast<std::size_t>(size)) {
    length = 0;
    const std::size_t room = static_cast<std::size_t>(size) - 1;
    while (length < room) {
      const std::size_t step = IsDBCSLeadByte(static_cast<BYTE>(text[length])) != FALSE ? 2 : 1;
      if (length + step > room) {
        break;
      }
      length += step;
    }
  }
  std::copy_n(text.data(), length, buffer);
  buffer[length] = '\0';
}

void CopyText(const std::string& text, wchar_t* buffer, int size) {
  if (buffer == nullptr || size <= 0) {
    return;
  }
  // At most size - 1 wide characters are written; a conversion that fails writes nothing and
  // leaves an empty string.
  const int written = text.empty() ? 0
                                   : MultiByteToWideChar(CP_ACP, 0, text.data(),
                                                         static_cast<int>(text.size()), buffer, size - 1);
  buffer[written > 0 ? written : 0] = L'\0';
}

std::wstring Widened(const std::string& text) {
  // Text in the ANSI code page never converts to more wide characters than it has bytes, so
  // text.size() is room enough.
  std::wstring wide(text.size(), L'\0');
  const int written = text.empty()
                          ? 0
                          : MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                                wide.data(), static_cast<int>(wide.size()));
  wide.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
  return wide;
}

}  // namespace

ListViewPeer::ListViewPeer(ui::TTreeListBase& tree, PeerContext& context, HWND parent)
    : ControlPeer(tree, context), tree_(tree) {
  // LVS_OWNERDATA makes the list virtual, storing only a count. LVS_SHAREIMAGELISTS keeps the
  // control from destroying the image lists it is given.
  CreateStandard(WC_LISTVIEWA,
                 CommonStyle() | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                     LVS_SHAREIMAGELISTS,
                 0, "", parent, NativeBounds());
  Send(LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
       LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER | LVS_EX_HEADERDRAGDROP);
  AttachToControl();
  Subclass();

  // The tooltip window is owned by the list. LPSTR_TEXTCALLBACKA makes it ask for its text each
  // time through TTN_GETDISPINFO, which AnswerTip answers.
  tips_ = OwnedWindow(CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX,
                                      CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(),
                                      nullptr, GetModuleHandleA(nullptr), nullptr));
  if (tips_) {
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    // TTF_SUBCLASS lets the tooltip see the list's mouse messages itself, and TTF_IDISHWND makes
    // the whole list a single tool.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(Handle());
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(tips_.Get(), TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
    SendMessageA(tips_.Get(), TTM_SETMAXTIPWIDTH, 0, Context().dpi.Scale(kTipWidth));
    SendMessageA(tips_.Get(), WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  }

  // The row count and the selection come last, after the columns exist.
  ShowLook();
  ShowImages();
  ShowColumns();
  ShowRows();
}

ListViewPeer::~ListViewPeer() {
  // The lists are the tree's and this peer's: the control lets go of them first.
  Send(LVM_SETIMAGELIST, LVSIL_SMALL, 0);
  Send(LVM_SETIMAGELIST, LVSIL_STATE, 0);
}

void ListViewPeer::Changed(ui::TChange what) {
  switch (what) {
    case ui::TChange::Rows:
      ShowRows();
      break;
    case ui::TChange::Selection:
      // A selection that the peer is taking from the control itself is not pushed back into it.
      if (!taking_) {
        ShowSelection();
      }
      break;
    case ui::TChange::Header:
      ShowSortArrow();
      break;
    case ui::TChange::Columns:
      ShowColumns();
      break;
    case ui::TChange::Invalidate:
      ShowImages();
      InvalidateRect(Handle(), nullptr, FALSE);
      break;
    case ui::TChange::RowTexts:
      // Only rows that are currently shown are redrawn; a node outside them gives kNoRow.
      for (const ui::TTreeListNode* node : tree_.RowsToRepaint()) {
        const std::size_t row = tree_.ShownIndex(node);
        if (row != ui::TTreeListBase::kNoRow) {
          Send(LVM_REDRAWITEMS, row, static_cast<LPARAM>(row));
        }
      }
      break;
    case ui::TChange::InputFocus:
      TakeFocus();
      break;
    case ui::TChange::ViewWanted:
      // Tells the tree which rows are in view: the top row and how many fit a page, at least 1
      // even for a list too short for one row.
      tree_.ViewShows(NodeAt(static_cast<int>(Send(LVM_GETTOPINDEX, 0))),
                      static_cast<std::size_t>(std::max<LRESULT>(1, Send(LVM_GETCOUNTPERPAGE, 0))));
      break;
    default:
      ControlPeer::Changed(what);
      break;
  }
}

// ---- The tree to the control -------------------------------------------------

void ListViewPeer::ShowLook() {
  const ui::TTreeLook& look = tree_.Look();
  const COLORREF background = ToColorRef(look.Color, GetSysColor(COLOR_WINDOW));
  Send(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(background));
  Send(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(background));
  Send(LVM_SETTEXTCOLOR, 0,
       static_cast<LPARAM>(ToColorRef(tree_.Font().Color, GetSysColor(COLOR_WINDOWTEXT))));
  SendMessageA(HeaderWindow(), WM_SETFONT, reinterpret_cast<WPARAM>(Context().fonts.Get(look.HeaderFont)),
               TRUE);
  const int height = Context().dpi.Scale(look.DefaultNodeHeight);
  // The control adds a pixel to the tallest of its font, its icons and its
  // state images.
  rowHeight_ = OwnedImageList(ImageList_Create(1, std::max(height - 1, 1), ILC_COLOR, 0, 1));
  Send(LVM_SETIMAGELIST, LVSIL_STATE, reinterpret_cast<LPARAM>(rowHeight_.Get()));
}

void ListViewPeer::ShowImages() {
  ui::TImageList* images = tree_.StateImages();
  const ui::NativeImageList handle = images != nullptr ? images->Handle() : 0;
  // The image list is set only when it differs, so each Invalidate does not set the same list
  // again.
  if (Send(LVM_GETIMAGELIST, LVSIL_SMALL) != static_cast<LRESULT>(handle)) {
    Send(LVM_SETIMAGELIST, LVSIL_SMALL, static_cast<LPARAM>(handle));
  }
}

void ListViewPeer::ShowColumns() {
  const std::vector<ui::TColumn>& columns = tree_.Header().Columns();
  const std::vector<int> wanted = tree_.Header().ShownColumns();
  const Dpi& dpi = Context().dpi;
  // building_ makes HeaderNotify ignore the header messages that deleting, inserting and resizing
  // columns raise here.
  const ui::ScopedFlag building(building_);
  // A change in which columns are shown, or in their order, rebuilds them all; otherwise only the
  // widths are brought up to date.
  if (wanted != shown_) {
    // Deletes column 0 until none remain.
    while (Send(LVM_DELETECOLUMN, 0) != FALSE) {
    }
    shown_.clear();
    for (const int column : wanted) {
      const ui::TColumn& shown = columns[static_cast<std::size_t>(column)];
      std::string text(shown.Text);
      LVCOLUMNA native{};
      native.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
      native.fmt = ColumnFormat(shown.Alignment);
      native.cx = dpi.Scale(shown.Width);
      native.pszText = text.data();
      // Native column i shows tree column shown_[i]. For example, wanted {3, 0} makes native 0
      // show tree column 3 and native 1 show tree column 0.
      native.iSubItem = static_cast<int>(shown_.size());
      Send(LVM_INSERTCOLUMNA, shown_.size(), reinterpret_cast<LPARAM>(&native));
      shown_.push_back(column);
    }
  } else {
    for (std::size_t native = 0; native < shown_.size(); ++native) {
      const int width = dpi.Scale(columns[static_cast<std::size_t>(shown_[native])].Width);
      if (Send(LVM_GETCOLUMNWIDTH, native) != width) {
        Send(LVM_SETCOLUMNWIDTH, native, width);
      }
    }
  }
  ShowSortArrow();
  InvalidateRect(Handle(), nullptr, FALSE);
}

void ListViewPeer::ShowSortArrow() {
  const HWND header = HeaderWindow();
  const int sorted = NativeColumn(tree_.Header().SortColumn());
  const int arrow =
      tree_.Header().SortDirection() == ui::TSortDirection::Ascending ? HDF_SORTUP : HDF_SORTDOWN;
  for (int native = 0; native < static_cast<int>(shown_.size()); ++native) {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(native), reinterpret_cast<LPARAM>(&item));
    // Clears both arrow flags and then sets the arrow of the sort direction on the sorted column
    // only. A sort column that is not shown maps to -1 and gets no arrow.
    const int format = (item.fmt & ~(HDF_SORTUP | HDF_SORTDOWN)) | (native == sorted ? arrow : 0);
    if (format != item.fmt) {
      item.fmt = format;
      SendMessageA(header, HDM_SETITEMA, static_cast<WPARAM>(native), reinterpret_cast<LPARAM>(&item));
    }
  }
}

void ListViewPeer::ShowRows() {
  {
    const ui::ScopedFlag pushing(pushing_);
    // pushing_ keeps any state notices that the new count raises from being read as the user's
    // selection. LVSICF_NOSCROLL keeps the position, which ScrollToTop then sets.
    Send(LVM_SETITEMCOUNT, tree_.ShownCount(), LVSICF_NOINVALIDATEALL | LVSICF_NOSCROLL);
  }
  ScrollToTop();
  // The rows on screen may hold other records now: only they are painted again.
  InvalidateRect(Handle(), nullptr, FALSE);
  ShowSelection();
}

// The row the tree names as the first in view goes to the top: the list
// scrolls by whole rows, the pixels of as many rows.
void ListViewPeer::ScrollToTop() {
  const int wanted = RowOf(tree_.TopNode());
  if (wanted < 0) {
    return;
  }
  RECT row{};
  // LVIR_BOUNDS in left asks for the whole row's rectangle, and row 0's height stands for every
  // row's.
  row.left = LVIR_BOUNDS;
  Send(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
  const int rows = wanted - static_cast<int>(Send(LVM_GETTOPINDEX, 0));
  if (rows != 0 && row.bottom > row.top) {
    // In report view LVM_SCROLL takes pixels: 5 rows of 20 pixels scroll by 100, downward when
    // positive.
    Send(LVM_SCROLL, 0, rows * (row.bottom - row.top));
  }
}

void ListViewPeer::ShowSelection() {
  const ui::ScopedFlag pushing(pushing_);
  const int selected = RowOf(tree_.SelectedNode());
  const int focused = RowOf(tree_.FocusedNode());
  LVITEMA state{};
  // The mask limits each call to the one state bit being changed.
  const auto setState = [&](int row, UINT value, UINT mask) {
    state.stateMask = mask;
    state.state = value;
    Send(LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  };
  // The list is single-select, so searching from -1 finds its one selected row, or -1 for none.
  const int nativeSelected = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  if (nativeSelected >= 0 && nativeSelected != selected) {
    setState(nativeSelected, 0, LVIS_SELECTED);
  }
  // States are set only where the control differs from the tree, so unchanged rows cause no
  // notifications.
  if (selected >= 0 && nativeSelected != selected) {
    setState(selected, LVIS_SELECTED, LVIS_SELECTED);
  }
  const int nativeFocused = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  if (focused >= 0 && nativeFocused != focused) {
    setState(focused, LVIS_FOCUSED, LVIS_FOCUSED);
    Send(LVM_SETSELECTIONMARK, 0, focused);
  } else if (focused < 0 && nativeFocused >= 0) {
    setState(nativeFocused, 0, LVIS_FOCUSED);
  }
}

// The focus moves within the window only while it is the active one: a
// refresh does not pull the window in front of the user's other work.
void ListViewPeer::TakeFocus() {
  if (GetActiveWindow() == GetAncestor(Handle(), GA_ROOT)) {
    SetFocus(Handle());
  }
}

// ---- The control to the tree -------------------------------------------------

void ListViewPeer::TakeSelection() {
  // taking_ stops Changed(Selection) from pushing this selection straight back while the tree
  // hears of it.
  const ui::ScopedFlag taking(taking_);
  const int selected = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  const int focused = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  if (selected >= 0) {
    tree_.SetSelected(NodeAt(selected), true);
  } else if (ui::TTreeListNode* was = tree_.SelectedNode()) {
    tree_.SetSelected(was, false);
  }
  tree_.SetFocusedNode(NodeAt(focused));
}

std::optional<LRESULT> ListViewPeer::OnNotify(NMHDR& header) {
  // Only notifications from the list itself are handled here; the header's reach
  // OnSubclassMessage.
  if (header.hwndFrom != Handle()) {
    return std::nullopt;
  }
  switch (header.code) {
    case LVN_GETDISPINFOA:
      AnswerDispInfo(reinterpret_cast<NMLVDISPINFOA&>(header));
      return 0;
    // Both character forms are answered by the one template.
    case LVN_GETDISPINFOW:
      AnswerDispInfo(reinterpret_cast<NMLVDISPINFOW&>(header));
      return 0;
    case NM_CUSTOMDRAW:
      return AnswerCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(header));
    case LVN_ITEMCHANGED:
    case LVN_ODSTATECHANGED:
      // State changes that the peer pushes itself are not read back.
      if (!pushing_) {
        TakeSelection();
      }
      return 0;
    case LVN_COLUMNCLICK:
      tree_.HeaderClick(TreeColumn(reinterpret_cast<const NMLISTVIEW&>(header).iSubItem));
      return 0;
    case NM_CLICK:
      Click(reinterpret_cast<const NMITEMACTIVATE&>(header).ptAction);
      return 0;
    case NM_RCLICK:
      RightClick(reinterpret_cast<const NMITEMACTIVATE&>(header).ptAction);
      // A nonzero answer stops the control's default right-click handling; RightClick has shown
      // the tree's popup.
      return TRUE;
    case NM_DBLCLK:
      tree_.DblClick();
      return 0;
    case NM_RETURN:
      tree_.DblClick();
      return 0;
    case LVN_ODFINDITEMA:
    case LVN_ODFINDITEMW:
      // -1 reports no match, so the control's own search finds nothing and TypeAhead is the only
      // search.
      return -1;  // the peer's own type-ahead searches
    default:
      return std::nullopt;
  }
}

template <typename DispInfo>
void ListViewPeer::AnswerDispInfo(DispInfo& info) {
  auto& item = info.item;
  ui::TTreeListNode* node = NodeAt(item.iItem);
  const int column = TreeColumn(item.iSubItem);
  if ((item.mask & LVIF_TEXT) != 0) {
    // The text is cut to the control's buffer; the image is the tree's state image for the cell,
    // or none when the index is negative.
    CopyText(tree_.GetText(node, column), item.pszText, item.cchTextMax);
  }
  if ((item.mask & LVIF_IMAGE) != 0) {
    const int image = tree_.GetImageIndex(node, column, ui::TImageKind::State);
    item.iImage = image >= 0 ? image : I_IMAGENONE;
  }
}

LRESULT ListViewPeer::AnswerCustomDraw(NMLVCUSTOMDRAW& draw) {
  switch (draw.nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      // Asks for item notices: each row then goes through its pre-paint, each cell's pre-paint and
      // post-paint, and the row's post-paint.
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      // Its cells and its frame are painted next: the row's state is asked once.
      rowSelected_ = Send(LVM_GETITEMSTATE, draw.nmcd.dwItemSpec, LVIS_SELECTED) != 0;
      rowColors_ = tree_.GetRowColors(NodeAt(static_cast<int>(draw.nmcd.dwItemSpec)));
      SetCellColors(draw);
      // The row's post-paint is where FrameSelection draws over the finished cells.
      return CDRF_NOTIFYSUBITEMDRAW | CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      SetCellColors(draw);
      return CDRF_NOTIFYPOSTPAINT;
    case CDDS_ITEMPOSTPAINT | CDDS_SUBITEM:
      AfterCellPaint(draw);
      return CDRF_DODEFAULT;
    case CDDS_ITEMPOSTPAINT:
      FrameSelection(draw);
      return CDRF_DODEFAULT;
    default:
      return CDRF_DODEFAULT;
  }
}

// A selected row stands on the selection colour blended into the list's
// background, framed in the selection colour; elsewhere a row's highlight
// covers it, and a column of its own colour keeps it.
void ListViewPeer::SetCellColors(NMLVCUSTOMDRAW& draw) {
  const ui::TTreeLook& look = tree_.Look();
  const COLORREF background = ToColorRef(look.Color, GetSysColor(COLOR_WINDOW));
  draw.clrText = ToColorRef(tree_.Font().Color, GetSysColor(COLOR_WINDOWTEXT));
  if (rowSelected_ && look.SelectionColor != ui::clDefault) {
    // Clearing CDIS_SELECTED stops the control painting its own highlight, so the blended
    // clrTextBk shows instead.
    draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
    draw.clrTextBk =
        Blend(ToColorRef(look.SelectionColor, GetSysColor(COLOR_HIGHLIGHT)), background, kSelectionBlend);
    return;
  }
  // A row colour comes before a column's colour.
  if (rowColors_.Background != ui::clDefault) {
    draw.clrTextBk = ToColorRef(rowColors_.Background, background);
    return;
  }
  // The row's own pre-paint has no subitem and takes the plain background.
  const int column = (draw.nmcd.dwDrawStage & CDDS_SUBITEM) != 0 ? TreeColumn(draw.iSubItem) : -1;
  const std::vector<ui::TColumn>& columns = tree_.Header().Columns();
  const bool ownColor = column >= 0 && columns[static_cast<std::size_t>(column)].Color != ui::clDefault;
  draw.clrTextBk =
      ownColor ? ToColorRef(columns[static_cast<std::size_t>(column)].Color, background) : background;
}

void ListViewPeer::AfterCellPaint(const NMLVCUSTOMDRAW& draw) {
  const int row = static_cast<int>(draw.nmcd.dwItemSpec);
  ui::TTreeListNode* node = NodeAt(row);
  const Dpi& dpi = Context().dpi;
  DcCanvas canvas(draw.nmcd.hdc, pictures_, dpi.Value());
  // The control gives a cell's bounds but for the first column's, which are the row's.
  const RECT cell =
      draw.iSubItem > 0 && IsRectEmpty(&draw.nmcd.rc) == FALSE ? draw.nmcd.rc : CellRect(row, draw.iSubItem);
  // The tree gets the cell in design pixels; the canvas scales its drawing back to the display.
  tree_.AfterCellPaint(canvas, node, TreeColumn(draw.iSubItem), dpi.Unscale(cell));
}

void ListViewPeer::FrameSelection(const NMLVCUSTOMDRAW& draw) {
  const ui::TTreeLook& look = tree_.Look();
  const int row = static_cast<int>(draw.nmcd.dwItemSpec);
  // Without a selection colour, the control's own highlight marks the selection and no frame is
  // drawn.
  if (look.SelectionColor == ui::clDefault || !rowSelected_) {
    return;
  }
  RECT bounds{};
  bounds.left = LVIR_BOUNDS;
  Send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&bounds));
  const OwnedBrush frame(CreateSolidBrush(ToColorRef(look.SelectionColor, GetSysColor(COLOR_HIGHLIGHT))));
  FrameRect(draw.nmcd.hdc, &bounds, frame.Get());
  // The row's highlight, which the selection covers: a stripe inside the
  // frame at the row's left edge.
  if (rowColors_.Stripe != ui::clDefault) {
    const RECT stripe{bounds.left + 1, bounds.top + 1, bounds.left + 1 + Context().dpi.Scale(kStripeWidth),
                      bounds.bottom - 1};
    const OwnedBrush brush(CreateSolidBrush(ToColorRef(rowColors_.Stripe, GetSysColor(COLOR_HIGHLIGHT))));
    FillRect(draw.nmcd.hdc, &stripe, brush.Get());
  }
}

RECT ListViewPeer::CellRect(int row, int nativeColumn) const {
  RECT rect{};
  if (nativeColumn > 0) {
    // For LVM_GETSUBITEMRECT, top carries the subitem index and left the part wanted.
    rect.top = nativeColumn;
    rect.left = LVIR_BOUNDS;
    Send(LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
  } else {
    // The first column's bounds are the whole row's.
    rect.left = LVIR_BOUNDS;
    Send(LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
    // Subitem 0's bounds span the whole row, so its right edge is cut to column 0's width.
    rect.right = rect.left + static_cast<int>(Send(LVM_GETCOLUMNWIDTH, 0));
  }
  return rect;
}

std::pair<int, int> ListViewPeer::CellAt(POINT point) const {
  LVHITTESTINFO hit{};
  hit.pt = point;
  Send(LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  // A point off every item gives -1 for both row and column.
  if (hit.iItem < 0 || (hit.flags & LVHT_ONITEM) == 0) {
    return {-1, -1};
  }
  return {hit.iItem, hit.iSubItem};
}

// A left click on a cell: its row is the focused one, then the tree hears
// which column was clicked.
void ListViewPeer::Click(POINT point) {
  const auto [row, native] = CellAt(point);
  ui::TTreeListNode* node = NodeAt(row);
  if (node == nullptr) {
    return;
  }
  {
    // The tree is told first, under taking_, and then ShowSelection brings the control into line
    // with it.
    const ui::ScopedFlag taking(taking_);
    tree_.SetSelected(node, true);
    tree_.SetFocusedNode(node);
  }
  ShowSelection();
  tree_.ColumnClick(TreeColumn(native));
}

void ListViewPeer::RightClick(POINT point) {
  const auto [row, native] = CellAt(point);
  POINT screen = point;
  // The tree's popup takes screen coordinates.
  ClientToScreen(Handle(), &screen);
  tree_.ContextPopup(NodeAt(row), TreeColumn(native), ui::TPoint{screen.x, screen.y});
}

// The row menu of the focused row, at the middle of its first cell.
void ListViewPeer::MenuKey() {
  const int focused = static_cast<int>(Send(LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  ui::TTreeListNode* node = NodeAt(focused);
  if (node == nullptr) {
    return;
  }
  // The row is scrolled into view first, so the menu opens over it.
  Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(focused), FALSE);
  const RECT cell = CellRect(focused, 0);
  POINT screen{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  ClientToScreen(Handle(), &screen);
  tree_.ContextPopup(node, TreeColumn(0), ui::TPoint{screen.x, screen.y});
}

// What the header says of a divider dragged or a column resized.
std::optional<LRESULT> ListViewPeer::HeaderNotify(NMHDR& header) {
  const auto& change = reinterpret_cast<const NMHEADERA&>(header);
  const int column = TreeColumn(change.iItem);
  // Ignores columns that are not shown, and the header's messages while ShowColumns is rebuilding.
  if (column < 0 || building_) {
    return std::nullopt;
  }
  const ui::TColumn& shown = tree_.Header().Columns()[static_cast<std::size_t>(column)];
  const Dpi& dpi = Context().dpi;
  switch (header.code) {
    case HDN_BEGINTRACKA:
    case HDN_BEGINTRACKW:
    case HDN_DIVIDERDBLCLICKA:
    case HDN_DIVIDERDBLCLICKW:
      // A column of one width cannot be resized.
      return shown.MinWidth >= shown.MaxWidth ? std::optional<LRESULT>(TRUE) : std::nullopt;
    case HDN_ITEMCHANGINGA:
    case HDN_ITEMCHANGINGW:
      if (change.pitem != nullptr && (change.pitem->mask & HDI_WIDTH) != 0) {
        const int width = change.pitem->cxy;
        // The limits are in design pixels and are scaled: MinWidth 40 at 144 dpi refuses any width
        // under 60.
        return width < dpi.Scale(shown.MinWidth) || width > dpi.Scale(shown.MaxWidth)
                   ? std::optional<LRESULT>(TRUE)
                   : std::nullopt;
      }
      return std::nullopt;
    case HDN_ENDDRAG:
      // The header's own order never changes: the list moves the column once
      // the header is done with the drag, and the native columns are made
      // anew in its order.
      if (change.pitem != nullptr && (change.pitem->mask & HDI_ORDER) != 0) {
        // The tree column goes in wParam and the header's new order position in lParam, and both
        // reach kMoveColumn in OnSubclassMessage.
        PostMessageA(Handle(), kMoveColumn, static_cast<WPARAM>(column), static_cast<LPARAM>(change.pitem->iOrder));
      }
      // TRUE cancels the header's own reordering.
      return TRUE;
    case HDN_ITEMCHANGEDA:
    case HDN_ITEMCHANGEDW:
      if (change.pitem != nullptr && (change.pitem->mask & HDI_WIDTH) != 0) {
        // The user's width goes back to the tree in design pixels. Widths that ShowColumns sets do
        // not, since building_ is set then.
        tree_.Header().SetColumnWidth(column, dpi.Unscale(change.pitem->cxy));
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

int ListViewPeer::NativeColumn(int column) const {
  const auto found = std::find(shown_.begin(), shown_.end(), column);
  // Gives -1 for a tree column that is not shown.
  return found != shown_.end() ? static_cast<int>(found - shown_.begin()) : -1;
}

int ListViewPeer::TreeColumn(int nativeColumn) const {
  return nativeColumn >= 0 && nativeColumn < static_cast<int>(shown_.size())
             ? shown_[static_cast<std::size_t>(nativeColumn)]
             : -1;
}

// ---- The control's own messages ---------------------------------------------

std::optional<LRESULT> ListViewPeer::OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CHAR:
      // Control characters below 0x20 and DEL go on to the control; printable ones feed the
      // search.
      if (wParam >= 0x20 && wParam != 0x7F) {
        TypeAhead(wParam);
        return 0;
      }
      return std::nullopt;
    case WM_CONTEXTMENU:
      // The menu key or Shift+F10; the mouse's right click came as NM_RCLICK.
      if (lParam == -1) {
        MenuKey();
        return 0;
      }
      return std::nullopt;
    case kMoveColumn:
      tree_.Header().MoveColumn(static_cast<int>(wParam), static_cast<int>(lParam));
      return 0;
    case WM_MOUSEMOVE:
      // The coordinates are signed 16-bit values, so a point left of or above the client area
      // stays negative.
      TrackTip(POINT{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))});
      return std::nullopt;
    case WM_NOTIFY: {
      auto& header = *reinterpret_cast<NMHDR*>(lParam);
      // The header tells its list, before the list acts on it.
      if (header.hwndFrom == HeaderWindow()) {
        return HeaderNotify(header);
      }
      if (tips_ && header.hwndFrom == tips_.Get()) {
        if (header.code == TTN_GETDISPINFOA) {
          AnswerTip(reinterpret_cast<NMTTDISPINFOA&>(header));
          return 0;
        }
        if (header.code == TTN_GETDISPINFOW) {
          AnswerTip(reinterpret_cast<NMTTDISPINFOW&>(header));
          return 0;
        }
      }
      return std::nullopt;
    }
    default:
      return std::nullopt;
  }
}

// Letters typed close together make one search; a pause longer than the
// tree's timeout starts a new one. A character of two bytes comes as two.
void ListViewPeer::TypeAhead(WPARAM character) {
  const DWORD now = static_cast<DWORD>(GetMessageTime());
  // Unsigned subtraction keeps the gap right across the tick count's wrap. With a timeout of 1000,
  // keys at 0 and 600 ms search together, and a third at 1700 starts anew.
  if (typed_.empty() || now - lastTyped_ > static_cast<DWORD>(tree_.Look().IncrementalSearchTimeout)) {
    typed_.clear();
  }
  lastTyped_ = now;
  // A double-byte character carries its lead byte in the high byte, which is appended first.
  if (character > 0xFF) {
    typed_ += static_cast<char>((character >> 8) & 0xFF);
  }
  typed_ += static_cast<char>(character & 0xFF);
  if (ui::TTreeListNode* found = tree_.IncrementalSearch(typed_)) {
    // The row that is found is scrolled into view.
    Send(LVM_ENSUREVISIBLE, static_cast<WPARAM>(RowOf(found)), FALSE);
  }
}

std::string ListViewPeer::CellTip(int row, int nativeColumn) {
  ui::TTreeListNode* node = NodeAt(row);
  const int column = TreeColumn(nativeColumn);
  if (node == nullptr || column < 0) {
    return {};
  }
  std::string text = tree_.GetText(node, column);
  if (text.empty()) {
    return {};
  }
  const Dpi& dpi = Context().dpi;
  // A cell gets a tip only when its text is wider than its column: the string width plus margins,
  // plus the image and its gap where there is one. Text 150 wide plus 18 of padding at 144 dpi, in
  // a column 160 wide, shows the tip.
  int needed = static_cast<int>(Send(LVM_GETSTRINGWIDTHA, 0, reinterpret_cast<LPARAM>(text.c_str()))) +
               dpi.Scale(kTextPadding);
  if (tree_.GetImageIndex(node, column, ui::TImageKind::State) >= 0) {
    int width = 0;
    int height = 0;
    ImageList_GetIconSize(reinterpret_cast<HIMAGELIST>(Send(LVM_GETIMAGELIST, LVSIL_SMALL)), &width, &height);
    needed += width + dpi.Scale(kImageGap);
  }
  return needed > Send(LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(nativeColumn)) ? text : std::string();
}

// The tip follows the cell under the mouse: moving to another cell takes the
// old tip away, and the next one asks anew.
void ListViewPeer::TrackTip(POINT point) {
  const std::pair<int, int> cell = CellAt(point);
  if (cell != tipCell_) {
    tipCell_ = cell;
    if (tips_) {
      // TTM_POP hides the old tip; the tooltip asks for the text again when it next shows.
      SendMessageA(tips_.Get(), TTM_POP, 0, 0);
    }
  }
}

template <typename TipInfo>
void ListViewPeer::AnswerTip(TipInfo& info) {
  // The texts are kept in members because the tooltip reads the pointer after this returns.
  tipText_ = CellTip(tipCell_.first, tipCell_.second);
  if constexpr (std::is_same_v<TipInfo, NMTTDISPINFOW>) {
    tipWideText_ = Widened(tipText_);
    info.lpszText = tipWideText_.data();
  } else {
    info.lpszText = tipText_.data();
  }
  // A null hinst makes lpszText a string and not a resource identifier.
  info.hinst = nullptr;
}

}  // namespace portolan::win32::peers
