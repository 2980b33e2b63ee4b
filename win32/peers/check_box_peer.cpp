/*
 * Binds a check box component to a native BUTTON of style BS_CHECKBOX. The mark always follows the
 * component: a click on an enabled box goes to the component's Click, and the component's Checked
 * change comes back through Changed to ShowChecked.
 */
#include "win32/peers/check_box_peer.h"

namespace portolan::win32::peers {

CheckBoxPeer::CheckBoxPeer(ui::TCheckBox& box, PeerContext& context, HWND parent)
    : ControlPeer(box, context), box_(box) {
  CreateStandard("BUTTON", CommonStyle() | WS_TABSTOP | BS_CHECKBOX, 0, box.Caption().c_str(), parent,
                 NativeBounds());
  AttachToControl();
  ShowChecked();
}

void CheckBoxPeer::Changed(ui::TChange what) {
  ControlPeer::Changed(what);
  if (what == ui::TChange::Checked) {
    ShowChecked();
  }
}

void CheckBoxPeer::ShowChecked() {
  const WPARAM state = box_.Checked() ? BST_CHECKED : BST_UNCHECKED;
  // The mark is read first, so a state the window already shows is not sent to it again.
  if (static_cast<WPARAM>(SendMessageA(Handle(), BM_GETCHECK, 0, 0)) != state) {
    SendMessageA(Handle(), BM_SETCHECK, state, 0);
  }
}

std::optional<LRESULT> CheckBoxPeer::OnCommand(WORD code) {
  // Only an enabled box can be clicked by the user.
  if (code == BN_CLICKED && IsWindowEnabled(Handle()) != FALSE) {
    box_.Click();
    return 0;
  }
  return std::nullopt;
}

HBRUSH CheckBoxPeer::OnControlColor(HDC dc) {
  SetTextColor(dc, ToColorRef(box_.Font().Color, GetSysColor(COLOR_WINDOWTEXT)));
  return nullptr;
}

}  // namespace portolan::win32::peers
