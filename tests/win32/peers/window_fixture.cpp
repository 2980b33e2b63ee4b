/*
 * Helpers for driving the main window in Wine: a menu presenter that records each popup instead of
 * showing it, readers for window text and painted pixels, message pumps bounded in milliseconds,
 * and the WindowTest methods that read the list view and its header back through their messages.
 * Start builds the peer context and the form over the fakes. It then creates the native peers,
 * subclasses the form so every z-order request lands in zOrders, shows the window and pumps.
 * Refresh and the click helpers also pump afterwards, so whatever the controls posted runs before
 * the test reads any state. TopmostBand answers from the log that the subclass fills.
 */
#include "tests/win32/peers/window_fixture.h"

#include <algorithm>
#include <array>

namespace portolan::testing {

// Walks the menu by position and records each item's state and text into one ShownMenu. A
// separator becomes "-" and is never reported as greyed or checked, so the three vectors stay the
// same length and share one index. Nothing is displayed; Answer is handed back as the chosen
// command id, so the caller acts on it without a modal loop.
UINT RecordingMenus::Choose(HMENU menu, HWND owner, POINT screenPoint) {
  ShownMenu shown;
  shown.Owner = owner;
  shown.At = screenPoint;
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    // The zeroed buffer keeps the text terminated even if GetMenuStringA copies nothing; longer
    // texts come back cut to 255 bytes.
    std::array<char, 256> text{};
    GetMenuStringA(menu, static_cast<UINT>(i), text.data(), static_cast<int>(text.size()), MF_BYPOSITION);
    const bool line = (state & MF_SEPARATOR) != 0;
    shown.Items.push_back(line ? std::string("-") : std::string(text.data()));
    shown.Greyed.push_back(!line && (state & MF_GRAYED) != 0);
    shown.Checked.push_back(!line && (state & MF_CHECKED) != 0);
  }
  Shown.push_back(std::move(shown));
  return Answer;
}

std::string WindowText(HWND window) {
  // The length may exceed what GetWindowTextA copies. The buffer therefore gets one extra byte for
  // the terminator and is afterwards cut to the count actually copied, which makes a failed read
  // (0) an empty string.
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  const int length = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  return text;
}

Pixels Read(HBITMAP bitmap, int width, int height) {
  // One uint32 per pixel, row after row, matching the top-down 32-bit DIB asked for below.
  Pixels pixels{width, height, std::vector<std::uint32_t>(static_cast<std::size_t>(width * height))};
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height asks for a top-down DIB, so row 0 of Values is the top row, as Pixels::At
  // expects.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  const HDC screen = GetDC(nullptr);
  GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.Values.data(), &info, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  for (std::uint32_t& value : pixels.Values) {
    value &= 0xFFFFFF;
  }
  return pixels;
}

// Has the window paint its client area into an off-screen bitmap through WM_PRINTCLIENT, so no
// visible screen is needed. The canvas is client.right by client.bottom because GetClientRect's
// origin is 0,0. It is selected out and the DC deleted before Read, since GetDIBits wants a bitmap
// that is not selected into a DC.
Pixels PaintedClient(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const HDC screen = GetDC(nullptr);
  const HDC dc = CreateCompatibleDC(screen);
  // Made compatible with the screen DC rather than the fresh memory DC, whose default bitmap would
  // make it monochrome.
  const HBITMAP canvas = CreateCompatibleBitmap(screen, client.right, client.bottom);
  ReleaseDC(nullptr, screen);
  const HGDIOBJ old = SelectObject(dc, canvas);
  SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  SelectObject(dc, old);
  DeleteDC(dc);
  Pixels pixels = Read(canvas, client.right, client.bottom);
  DeleteObject(canvas);
  return pixels;
}

// Dispatches everything queued, then waits for new input for at most 10 ms, and repeats until the
// time has passed. With 0 it dispatches once and returns. The unsigned tick difference stays right
// across GetTickCount wrapping around.
void Pump(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  for (;;) {
    MSG message{};
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    const DWORD passed = GetTickCount() - start;
    if (passed >= milliseconds) {
      return;
    }
    // The wait never runs past the deadline. For example, with milliseconds 25 and passed 18, it
    // waits min(10, 7) = 7.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(10, milliseconds - passed), QS_ALLINPUT);
  }
}

// `done` is tested before each 10 ms pump, so a condition that already holds returns true without
// pumping. The limit is checked only while `done` is false.
bool PumpUntil(const std::function<bool()>& done, DWORD limit) {
  const DWORD start = GetTickCount();
  while (!done()) {
    if (GetTickCount() - start >= limit) {
      return false;
    }
    Pump(10);
  }
  return true;
}

// Tcp takes port, state, then name. The row's path is then set to the same C:\windows form that
// the row-menu WithPath case uses.
File_Rec Row(const std::string& name, const std::string& port, std::int32_t state) {
  File_Rec entry = Tcp(port, state, name);
  entry.FilePath = "C:\\windows\\" + name;
  return entry;
}

namespace {

// Installed by Start with &zOrders as reference data. Each WM_WINDOWPOSCHANGING that does not
// carry SWP_NOZORDER appends hwndInsertAfter (a band marker or a sibling) before the window acts
// on it, so the log keeps the request even when the move is ignored. Every message then goes on to
// DefSubclassProc.
LRESULT CALLBACK NoteZOrder(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR log) {
  if (message == WM_WINDOWPOSCHANGING) {
    const auto& position = *reinterpret_cast<const WINDOWPOS*>(lParam);
    if ((position.flags & SWP_NOZORDER) == 0) {
      reinterpret_cast<std::vector<HWND>*>(log)->push_back(position.hwndInsertAfter);
    }
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace

// Reads the log newest first and answers from the first HWND_TOPMOST or HWND_NOTOPMOST, skipping
// sibling placements, which do not change the band. For example, {HWND_TOPMOST, sibling,
// HWND_NOTOPMOST} gives false.
bool WindowTest::TopmostBand() const {
  for (auto order = zOrders.rbegin(); order != zOrders.rend(); ++order) {
    if (*order == HWND_TOPMOST || *order == HWND_NOTOPMOST) {
      return *order == HWND_TOPMOST;
    }
  }
  return Topmost();
}

// SetNext comes first so the tables are ready for any snapshot taken while the form is made. The
// context must exist before the peers, and the peers before anything calls Window.
void WindowTest::Start(FileTable tcp, FileTable udp) {
  snapshot.SetNext(std::move(tcp), std::move(udp));
  // A test's own errorDisplay replaces the recording one; the Dpi value is what the peers scale
  // sizes by.
  context.emplace(errorDisplay != nullptr ? *errorDisplay : errors, menus, win32::peers::Dpi(dotsPerInch));
  // nativeDialogs picks the real dialog windows over the fakes. Either is bound by reference, so
  // it must outlive the form.
  ui::FormWindows& formWindows = nativeDialogs ? static_cast<ui::FormWindows&>(dialogs) : windows;
  form.emplace(Desktop{snapshot, privilege, *imageLists, *systemIcons, settings, shell, messages, places, processes,
                       clipboard, files, formWindows, windowThread, hostNames});
  // Set on the menu item before DoCreate, so the form starts with the option as the test chose it.
  form->NHighlightChanges.SetChecked(highlightChanges);
  form->DoCreate();
  peers = std::make_unique<win32::peers::FormPeers>(*form, *context);
  dialogs.SetOwner(Window(*form), &*context);
  // Subclass id 1. It is installed before the window is shown, so the first placement is already
  // logged.
  SetWindowSubclass(Window(*form), NoteZOrder, 1, reinterpret_cast<DWORD_PTR>(&zOrders));
  peers->Show(SW_SHOWNORMAL);
  Pump();
}

// Goes through the refresh button's click, which is the path the user takes, then pumps so posted
// work lands.
void WindowTest::Refresh(FileTable tcp, FileTable udp) {
  snapshot.SetNext(std::move(tcp), std::move(udp));
  Click(form->BTNRefresh);
  Pump();
}

// Reads section "Set". Values longer than 63 bytes come back cut short.
std::string WindowTest::IniValue(const std::string& key) const {
  std::array<char, 64> value{};
  GetPrivateProfileStringA("Set", key.c_str(), "(none)", value.data(), static_cast<DWORD>(value.size()),
                           IniPath().c_str());
  return value.data();
}

// Only HDI_TEXT is asked for. A failed call leaves the zeroed buffer, which gives "".
std::string WindowTest::HeaderText(int nativeColumn) const {
  std::array<char, 256> text{};
  HDITEMA item{};
  item.mask = HDI_TEXT;
  item.pszText = text.data();
  item.cchTextMax = static_cast<int>(text.size());
  SendMessageA(Header(), HDM_GETITEMA, static_cast<WPARAM>(nativeColumn), reinterpret_cast<LPARAM>(&item));
  return text.data();
}

std::vector<std::string> WindowTest::HeaderTexts() const {
  std::vector<std::string> texts;
  for (int i = 0; i < NativeColumns(); ++i) {
    texts.push_back(HeaderText(i));
  }
  return texts;
}

// LVM_GETITEMTEXTA reads the subitem named by iSubItem into the buffer, up to 1023 bytes.
std::string WindowTest::CellText(int row, int nativeColumn) const {
  std::array<char, 1024> text{};
  LVITEMA item{};
  item.iSubItem = nativeColumn;
  item.pszText = text.data();
  item.cchTextMax = static_cast<int>(text.size());
  SendMessageA(List(), LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return text.data();
}

int WindowTest::CellImage(int row) const {
  LVITEMA item{};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  SendMessageA(List(), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return item.iImage;
}

// Every column is checked even after a match. A second arrow fails the test, but the last one
// found is what comes back.
std::pair<int, bool> WindowTest::SortArrow() const {
  std::pair<int, bool> arrow{-1, false};
  for (int i = 0; i < NativeColumns(); ++i) {
    HDITEMA item{};
    item.mask = HDI_FORMAT;
    SendMessageA(Header(), HDM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    if ((item.fmt & (HDF_SORTUP | HDF_SORTDOWN)) != 0) {
      EXPECT_EQ(arrow.first, -1) << "a second arrow on column " << i;
      arrow = {i, (item.fmt & HDF_SORTUP) != 0};
    }
  }
  return arrow;
}

// A start of -1 searches from the first item; the result is -1 when no item is selected.
int WindowTest::NativeSelected() const {
  return static_cast<int>(SendMessageA(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

int WindowTest::NativeFocused() const {
  return static_cast<int>(SendMessageA(List(), LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
}

// LVM_GETSUBITEMRECT takes the subitem in top and the rectangle kind in left. For column 0 the
// bounds span the whole row, so the right edge is set to left plus the first column's width. For
// example, a row 0..600 wide with column 0 at 120 gives x = 60.
POINT WindowTest::CellPoint(int row, int nativeColumn) const {
  RECT cell{};
  cell.top = nativeColumn;
  cell.left = LVIR_BOUNDS;
  SendMessageA(List(), LVM_GETSUBITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&cell));
  if (nativeColumn == 0) {
    cell.right = cell.left + static_cast<int>(SendMessageA(List(), LVM_GETCOLUMNWIDTH, 0, 0));
  }
  return POINT{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
}

// Coordinates are in the list's client area. The pump afterwards dispatches the queued release and
// whatever the handlers posted.
void WindowTest::ClickCell(int row, int nativeColumn, bool right) {
  const POINT at = CellPoint(row, nativeColumn);
  const LPARAM where = MAKELPARAM(at.x, at.y);
  // The control follows the mouse until the button comes up: the release waits in the queue.
  PostMessageA(List(), right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, where);
  SendMessageA(List(), right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, where);
  Pump();
}

// Selected and focused are set in one call with the same mask and state, then the pump lets the
// form handle what followed.
void WindowTest::SelectRow(int row) {
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(List(), LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&state));
  Pump();
}

// Screen coordinates are mapped into the parent's client area, treating the RECT as two POINTs:
// top-left and bottom-right.
RECT WindowTest::ClientBounds(const ui::TComponent& control) const {
  const HWND window = Window(control);
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

}  // namespace portolan::testing
