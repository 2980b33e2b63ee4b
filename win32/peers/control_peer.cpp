#include "win32/peers/control_peer.h"

namespace portolan::win32::peers {

void ControlPeer::AttachToControl() {
  SendMessageA(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(Font()), FALSE);
  control_.SetPeer(this);
}

DWORD ControlPeer::CommonStyle() const {
  return WS_CHILD | WS_CLIPSIBLINGS | (control_.Visible() ? WS_VISIBLE : 0U) |
         (control_.Enabled() ? 0U : static_cast<DWORD>(WS_DISABLED));
}

void ControlPeer::FillParentBackground(HDC dc, const RECT& rect) const {
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageA(GetParent(Handle()), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                   reinterpret_cast<LPARAM>(Handle())));
  FillRect(dc, &rect, brush != nullptr ? brush : GetSysColorBrush(COLOR_BTNFACE));
}

void ControlPeer::Changed(ui::TChange what) {
  const HWND window = Handle();
  switch (what) {
    case ui::TChange::Caption:
      SetWindowTextA(window, control_.Caption().c_str());
      break;
    case ui::TChange::Enabled:
      EnableWindow(window, control_.Enabled() ? TRUE : FALSE);
      break;
    case ui::TChange::Visible:
      ShowWindow(window, control_.Visible() ? SW_SHOWNA : SW_HIDE);
      break;
    case ui::TChange::Bounds: {
      const RECT bounds = NativeBounds();
      SetWindowPos(window, nullptr, bounds.left, bounds.top, bounds.right - bounds.left,
                   bounds.bottom - bounds.top, SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    }
    case ui::TChange::Invalidate:
      InvalidateRect(window, nullptr, FALSE);
      break;
    default:
      break;
  }
}

}  // namespace portolan::win32::peers
