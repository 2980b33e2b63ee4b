/*
 * Shows the panel as a window of the program's panel class, whose background brush is made from
 * the panel's colour.
 */
#include "win32/peers/panel_peer.h"

namespace portolan::win32::peers {

PanelPeer::PanelPeer(ui::TPanel& panel, PeerContext& context, HWND parent)
    : ControlPeer(panel, context), brush_(panel.Color()) {
  CreateOwn(WindowClass::Panel, CommonStyle() | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, "", parent,
            NativeBounds());
  AttachToControl();
}

void PanelPeer::OnPaint(HDC dc) {
  // Any positive bevel width draws the same single raised inner edge.
  if (Control().BevelWidth() > 0) {
    RECT client{};
    GetClientRect(Handle(), &client);
    DrawEdge(dc, &client, BDR_RAISEDINNER, BF_RECT);
  }
}

}  // namespace portolan::win32::peers
