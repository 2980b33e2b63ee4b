#include "win32/peers/control_peer.h"

#include <string>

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

// The text the window holds is left alone where it is the caption already:
// mostly the window has just reported it itself, as an edit box does with
// each key typed, and writing it back would move the caret to the start.
void ControlPeer::ShowCaption() {
  const HWND window = Handle();
  const std::string& caption = control_.Caption();
  std::string shown(static_cast<std::size_t>(GetWindowTextLengthA(window)) + 1, '\0');
  const int length = GetWindowTextA(window, shown.data(), static_cast<int>(shown.size()));
  shown.resize(static_cast<std::size_t>(length > 0 ? length : 0));
  if (shown != caption) {
    SetWindowTextA(window, caption.c_str());
  }
}

void ControlPeer::Changed(ui::TChange what) {
  const HWND window = Handle();
  switch (what) {
    case ui::TChange::Caption:
      ShowCaption();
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
