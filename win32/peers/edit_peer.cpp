#include "win32/peers/edit_peer.h"

#include <commctrl.h>

#include <optional>
#include <string>

namespace portolan::win32::peers {
namespace {

std::wstring Wide(const std::string& text) {
  const int size = MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
  if (size > 0) {
    MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  }
  return wide;
}

// The component's key for a key pressed in the box, if it is one.
std::optional<ui::TKey> KeyOf(WPARAM key) {
  switch (key) {
    case VK_ESCAPE:
      return ui::TKey::Escape;
    case VK_RETURN:
      return ui::TKey::Enter;
    case VK_DOWN:
      return ui::TKey::Down;
    default:
      return std::nullopt;
  }
}

}  // namespace

EditPeer::EditPeer(ui::TEdit& edit, PeerContext& context, HWND parent)
    : ControlPeer(edit, context), edit_(edit), brush_(edit.Color(), ui::clWindow) {
  const DWORD style = CommonStyle() | WS_TABSTOP | ES_AUTOHSCROLL | (edit.ReadOnly() ? ES_READONLY : 0U);
  CreateStandard("EDIT", style, edit.Flat() ? 0U : static_cast<DWORD>(WS_EX_CLIENTEDGE), edit.Text().c_str(), parent,
                 NativeBounds());
  if (!edit.TextHint().empty()) {
    const std::wstring hint = Wide(edit.TextHint());
    // Shown also while the box has the focus, as it has after Ctrl and its key.
    SendMessageW(Handle(), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(hint.c_str()));
  }
  Subclass();
  AttachToControl();
}

void EditPeer::Changed(ui::TChange what) {
  if (what == ui::TChange::InputFocus) {
    SetFocus(Handle());
    SendMessageA(Handle(), EM_SETSEL, 0, -1);
    return;
  }
  ControlPeer::Changed(what);
}

std::optional<LRESULT> EditPeer::OnCommand(WORD code) {
  if (code != EN_CHANGE || edit_.ReadOnly()) {
    return std::nullopt;
  }
  std::string text(static_cast<std::size_t>(GetWindowTextLengthA(Handle())) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowTextA(Handle(), text.data(), static_cast<int>(text.size()))));
  edit_.SetText(std::move(text));
  return 0;
}

HBRUSH EditPeer::OnControlColor(HDC dc) {
  SetTextColor(dc, ToColorRef(edit_.Font().Color, GetSysColor(COLOR_WINDOWTEXT)));
  SetBkColor(dc, brush_.Color());
  return brush_.Get();
}

std::optional<LRESULT> EditPeer::OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!edit_.WantsKeys()) {
    return std::nullopt;
  }
  switch (message) {
    case WM_GETDLGCODE: {
      // The dialog manager would make Escape and Enter the window's Cancel
      // and OK; the box keeps them.
      const auto* keyMessage = reinterpret_cast<const MSG*>(lParam);
      const LRESULT wanted = DefSubclassProc(Handle(), message, wParam, lParam);
      if (keyMessage != nullptr && keyMessage->message == WM_KEYDOWN && KeyOf(keyMessage->wParam)) {
        return wanted | DLGC_WANTALLKEYS;
      }
      return wanted;
    }
    case WM_KEYDOWN:
      if (const std::optional<ui::TKey> key = KeyOf(wParam)) {
        edit_.KeyDown(*key);
        return 0;
      }
      return std::nullopt;
    case WM_CHAR:
      // The characters of Escape and Enter, which a one-line box would answer with a beep.
      if (wParam == VK_ESCAPE || wParam == VK_RETURN) {
        return 0;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

}  // namespace portolan::win32::peers
