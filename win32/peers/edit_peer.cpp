#include "win32/peers/edit_peer.h"

#include <string>

namespace portolan::win32::peers {

EditPeer::EditPeer(ui::TEdit& edit, PeerContext& context, HWND parent)
    : ControlPeer(edit, context), edit_(edit), brush_(edit.Color(), ui::clWindow) {
  const DWORD style = CommonStyle() | WS_TABSTOP | ES_AUTOHSCROLL | (edit.ReadOnly() ? ES_READONLY : 0U);
  CreateStandard("EDIT", style, edit.Flat() ? 0U : static_cast<DWORD>(WS_EX_CLIENTEDGE), edit.Text().c_str(),
                 parent, NativeBounds());
  AttachToControl();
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

}  // namespace portolan::win32::peers
