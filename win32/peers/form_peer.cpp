/*
 * Keeps a top-level window and its form in step. The window is made from the form's client size,
 * frame and place, and the form's changes are shown on it. The user's resizing and moving go back
 * to the form in design pixels. Style and ExStyle are computed from the form on each call, so
 * every rectangle built around the client area uses the frame the form asks for now. A modal show
 * runs a nested message loop that ends when Close sets closed_ or the thread's quit message comes.
 */
#include "win32/peers/form_peer.h"

#include <algorithm>
#include <optional>

namespace portolan::win32::peers {

FormPeer::FormPeer(ui::TForm& form, PeerContext& context, HWND owner)
    : ControlPeer(form, context), form_(form), owner_(owner), brush_(form.Color()) {
  const RECT bounds = WindowRect();
  CreateOwn(WindowClass::Form, Style(), ExStyle(), form.Caption().c_str(), owner, bounds);
  AttachToControl();
}

DWORD FormPeer::Style() const {
  // Only Sizeable gets the resizable overlapped frame; every other border style gets a fixed popup
  // frame with a caption and a system menu.
  const DWORD frame = form_.BorderStyle() == ui::TBorderStyle::Sizeable
                          ? static_cast<DWORD>(WS_OVERLAPPEDWINDOW)
                          : static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  return frame | WS_CLIPCHILDREN;
}

// An owned window has no button of its own on the taskbar.
DWORD FormPeer::ExStyle() const {
  // WS_EX_CONTROLPARENT lets tab navigation reach the controls inside child windows such as
  // panels.
  DWORD style = WS_EX_CONTROLPARENT | (owner_ != nullptr ? 0U : static_cast<DWORD>(WS_EX_APPWINDOW));
  if (form_.BorderStyle() == ui::TBorderStyle::Dialog) {
    style |= WS_EX_DLGMODALFRAME;
  }
  return style | (form_.StayOnTop() ? static_cast<DWORD>(WS_EX_TOPMOST) : 0U);
}

RECT FormPeer::WindowRect() const {
  const Dpi& dpi = Context().dpi;
  // Example: at 120 dots per inch a client width of 400 becomes 500 display pixels, then
  // AdjustWindowRectEx adds the frame and caption around it.
  RECT rect{0, 0, dpi.Scale(form_.ClientWidth()), dpi.Scale(form_.ClientHeight())};
  AdjustWindowRectEx(&rect, Style(), FALSE, ExStyle());
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  RECT desktop{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &desktop, 0);
  // A form with a remembered corner is placed there as it is, without being kept on the work area.
  if (const std::optional<ui::TPoint> corner = form_.NormalPlace().Corner) {
    const LONG left = dpi.Scale(corner->X);
    const LONG top = dpi.Scale(corner->Y);
    return RECT{left, top, left + width, top + height};
  }
  RECT area = desktop;
  if (form_.Position() == ui::TFormPosition::OwnerFormCenter && owner_ != nullptr) {
    GetWindowRect(owner_, &area);
  }
  // Centred on the area, then kept on the work area as far as it fits there:
  // a window larger than the work area keeps its caption in view.
  LONG left = area.left + (area.right - area.left - width) / 2;
  LONG top = area.top + (area.bottom - area.top - height) / 2;
  // Example: on a work area from 0 to 1920, a window 1000 wide centres at 460 and stays there; one
  // 2000 wide centres at -40, the min gives -80, and the max lifts it to 0.
  left = std::max(desktop.left, std::min(left, desktop.right - width));
  top = std::max(desktop.top, std::min(top, desktop.bottom - height));
  return RECT{left, top, left + width, top + height};
}

void FormPeer::Changed(ui::TChange what) {
  switch (what) {
    case ui::TChange::StayOnTop:
      ShowStayOnTop();
      break;
    case ui::TChange::Closed:
      closed_ = true;
      // A modal form is hidden once its owner takes the input again.
      if (!modal_) {
        ShowWindow(Handle(), SW_HIDE);
      }
      break;
    case ui::TChange::ShowModal:
      RunModal();
      break;
    case ui::TChange::Bounds:
      ShowClientSize();
      break;
    case ui::TChange::Placement:
      ShowPlacement();
      break;
    default:
      ControlPeer::Changed(what);
      break;
  }
}

// In the topmost band or out of it, where the window stands now.
void FormPeer::ShowStayOnTop() {
  RECT rect{};
  GetWindowRect(Handle(), &rect);
  SetWindowPos(Handle(), form_.StayOnTop() ? HWND_TOPMOST : HWND_NOTOPMOST, rect.left, rect.top,
               rect.right - rect.left, rect.bottom - rect.top, 0);
}

void FormPeer::ShowClientSize() {
  const Dpi& dpi = Context().dpi;
  RECT client{};
  GetClientRect(Handle(), &client);
  // Compared in design pixels, so a size the window has just reported through OnSize is not set
  // again; at 144 dots per inch a 600 pixel client reads as 400.
  if (dpi.Unscale(client.right) == form_.ClientWidth() &&
      dpi.Unscale(client.bottom) == form_.ClientHeight()) {
    return;
  }
  RECT rect{0, 0, dpi.Scale(form_.ClientWidth()), dpi.Scale(form_.ClientHeight())};
  AdjustWindowRectEx(&rect, Style(), FALSE, ExStyle());
  SetWindowPos(Handle(), nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormPeer::OnSize(int width, int height) {
  const Dpi& dpi = Context().dpi;
  form_.SetClientSize(dpi.Unscale(width), dpi.Unscale(height));
  ReportPlacement();
}

void FormPeer::OnMove() { ReportPlacement(); }

int FormPeer::FirstShowCommand(int asked) const {
  // Example: a maximised form asked with SW_SHOWNORMAL opens with SW_SHOWMAXIMIZED; asked with
  // SW_SHOWMINIMIZED, it opens minimised as asked.
  const bool plain = asked == SW_SHOWNORMAL || asked == SW_SHOWDEFAULT || asked == SW_SHOW;
  return plain && form_.WindowState() == ui::TWindowState::Maximized ? SW_SHOWMAXIMIZED : asked;
}

// A hidden window is not yet where the user sees it, and a minimised one
// keeps the place and state it had.
void FormPeer::ReportPlacement() {
  if (form_.BorderStyle() != ui::TBorderStyle::Sizeable || IsWindowVisible(Handle()) == FALSE ||
      IsIconic(Handle()) != FALSE) {
    return;
  }
  const bool maximized = IsZoomed(Handle()) != FALSE;
  // While the window is maximised, the form keeps its previous normal place and only the state
  // changes, so a restore goes back there.
  ui::TNormalPlace place = form_.NormalPlace();
  if (!maximized) {
    const Dpi& dpi = Context().dpi;
    RECT window{};
    RECT client{};
    GetWindowRect(Handle(), &window);
    GetClientRect(Handle(), &client);
    place = ui::TNormalPlace{ui::TPoint{dpi.Unscale(window.left), dpi.Unscale(window.top)},
                             dpi.Unscale(client.right), dpi.Unscale(client.bottom)};
  }
  form_.PlacementShown(place, maximized ? ui::TWindowState::Maximized : ui::TWindowState::Normal);
}

// The normal place first, from a restored window; then the state.
void FormPeer::ShowPlacement() {
  const bool visible = IsWindowVisible(Handle()) != FALSE;
  if (IsZoomed(Handle()) != FALSE) {
    // A maximised window is taken out of that state first, so that SetWindowPos below sets its
    // normal rectangle.
    ShowWindow(Handle(), visible ? SW_RESTORE : SW_HIDE);
  }
  const RECT rect = WindowRect();
  SetWindowPos(Handle(), nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE);
  if (visible && form_.WindowState() == ui::TWindowState::Maximized) {
    ShowWindow(Handle(), SW_MAXIMIZE);
  }
}

void FormPeer::OnGetMinMaxInfo(MINMAXINFO& info) {
  const Dpi& dpi = Context().dpi;
  // The minimum width is the larger of MinWidth and the frame around MinClientWidth, both scaled;
  // the minimum height is MinHeight scaled, with no frame added. The window's live styles are read
  // here.
  RECT client{0, 0, dpi.Scale(form_.MinClientWidth()), 0};
  AdjustWindowRectEx(&client, static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(Handle(), GWL_EXSTYLE)));
  info.ptMinTrackSize.x = std::max(dpi.Scale(form_.MinWidth()), static_cast<int>(client.right - client.left));
  info.ptMinTrackSize.y = dpi.Scale(form_.MinHeight());
}

void FormPeer::RunModal() {
  // A ShowModal that comes while this form's loop runs returns at once instead of nesting a second
  // loop.
  if (modal_) {
    return;
  }
  closed_ = false;
  modal_ = true;
  // The owner is enabled again afterwards only if this call disabled it, so an owner that an outer
  // modal form had disabled stays disabled.
  const bool ownerWasEnabled = owner_ != nullptr && IsWindowEnabled(owner_) != FALSE;
  if (ownerWasEnabled) {
    EnableWindow(owner_, FALSE);
  }
  ShowWindow(Handle(), SW_SHOW);
  UpdateWindow(Handle());
  std::optional<WPARAM> quit;
  MSG message{};
  while (!closed_) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    // GetMessage returns 0 for WM_QUIT and takes it off the queue, so its exit code is kept for
    // later.
    if (got == 0) {
      quit = message.wParam;
      break;
    }
    if (got == -1) {
      break;
    }
    // IsDialogMessage handles Tab between the controls, and turns Escape and Enter into IDCANCEL
    // and IDOK for OnCommandId.
    if (IsDialogMessageA(Handle(), &message) == FALSE) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  // The owner first takes the input again, so that it is the window
  // activated when this one goes.
  if (ownerWasEnabled) {
    EnableWindow(owner_, TRUE);
  }
  ShowWindow(Handle(), SW_HIDE);
  if (owner_ != nullptr) {
    SetActiveWindow(owner_);
  }
  modal_ = false;
  // The program's loop must still hear that the program is to end.
  if (quit) {
    PostQuitMessage(static_cast<int>(*quit));
  }
}

// Escape closes a modal form; Enter clicks the push button with the focus.
void FormPeer::OnCommandId(WORD id) {
  if (id == IDCANCEL && modal_) {
    form_.Close();
    return;
  }
  const HWND focus = GetFocus();
  if (id != IDOK || focus == nullptr || IsChild(Handle(), focus) == FALSE) {
    return;
  }
  // Only a push button with the focus is clicked; with a check box or another button style
  // focused, Enter does nothing here.
  const auto type = static_cast<DWORD>(GetWindowLongPtrA(focus, GWL_STYLE)) & BS_TYPEMASK;
  const bool pushButton = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_OWNERDRAW;
  if (pushButton && (SendMessageA(focus, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) != 0) {
    SendMessageA(focus, BM_CLICK, 0, 0);
  }
}

bool FormPeer::OnClose() {
  form_.Close();
  return true;
}

bool FormPeer::OnQueryEndSession() { return form_.Close(); }

void FormPeer::OnTimer(UINT_PTR id) {
  const auto found = timers_.find(id);
  if (found != timers_.end()) {
    found->second();
  }
}

void FormPeer::OnActivate(bool active) {
  // The focus is remembered on deactivation, and only when it is one of this form's windows, so
  // OnSetFocus can put it back.
  if (!active) {
    const HWND focus = GetFocus();
    if (focus != nullptr && IsChild(Handle(), focus) != FALSE) {
      lastFocus_ = focus;
    }
  }
}

void FormPeer::OnSetFocus() {
  if (lastFocus_ != nullptr && IsWindow(lastFocus_) != FALSE && IsWindowVisible(lastFocus_) != FALSE) {
    SetFocus(lastFocus_);
  }
}

}  // namespace portolan::win32::peers
