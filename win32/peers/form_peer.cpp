#include "win32/peers/form_peer.h"

#include <algorithm>

namespace portolan::win32::peers {

FormPeer::FormPeer(ui::TForm& form, PeerContext& context)
    : ControlPeer(form, context), form_(form), brush_(form.Color()) {
  const RECT bounds = WindowRect();
  CreateOwn(WindowClass::Form, Style(), ExStyle(), form.Caption().c_str(), nullptr, bounds);
  AttachToControl();
}

DWORD FormPeer::Style() const {
  const DWORD frame = form_.BorderStyle() == ui::TBorderStyle::Sizeable
                          ? static_cast<DWORD>(WS_OVERLAPPEDWINDOW)
                          : static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  return frame | WS_CLIPCHILDREN;
}

DWORD FormPeer::ExStyle() const {
  return WS_EX_CONTROLPARENT | WS_EX_APPWINDOW | (form_.StayOnTop() ? static_cast<DWORD>(WS_EX_TOPMOST) : 0U);
}

RECT FormPeer::WindowRect() const {
  const Dpi& dpi = Context().dpi;
  RECT rect{0, 0, dpi.Scale(form_.ClientWidth()), dpi.Scale(form_.ClientHeight())};
  AdjustWindowRectEx(&rect, Style(), FALSE, ExStyle());
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  RECT desktop{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &desktop, 0);
  // Centred on the work area; a window taller than it keeps its caption in view.
  const int left = desktop.left + (desktop.right - desktop.left - width) / 2;
  const int top = std::max(desktop.top, desktop.top + (desktop.bottom - desktop.top - height) / 2);
  return RECT{left, top, left + width, top + height};
}

void FormPeer::Changed(ui::TChange what) {
  switch (what) {
    case ui::TChange::StayOnTop:
      ShowStayOnTop();
      break;
    case ui::TChange::Closed:
      closed_ = true;
      ShowWindow(Handle(), SW_HIDE);
      break;
    case ui::TChange::Bounds:
      ShowClientSize();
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
}

void FormPeer::OnGetMinMaxInfo(MINMAXINFO& info) {
  const Dpi& dpi = Context().dpi;
  info.ptMinTrackSize.x = dpi.Scale(form_.MinWidth());
  info.ptMinTrackSize.y = dpi.Scale(form_.MinHeight());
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
