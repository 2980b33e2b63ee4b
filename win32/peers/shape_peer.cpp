/*
 * Draws the shape as an owner-drawn static control: the parent's background fills the item, then a
 * one-pixel frame in the pen colour.
 */
#include "win32/peers/shape_peer.h"

#include "win32/peers/gdi.h"

namespace portolan::win32::peers {

ShapePeer::ShapePeer(ui::TShape& shape, PeerContext& context, HWND parent)
    : ControlPeer(shape, context), shape_(shape) {
  CreateStandard("STATIC", CommonStyle() | SS_OWNERDRAW, 0, "", parent, NativeBounds());
  AttachToControl();
}

bool ShapePeer::OnDrawItem(const DRAWITEMSTRUCT& item) {
  FillParentBackground(item.hDC, item.rcItem);
  const SolidBrush pen(shape_.PenColor(), ui::clBlack);
  FrameRect(item.hDC, &item.rcItem, pen.Get());
  // True tells the parent's WM_DRAWITEM handling that the item was drawn.
  return true;
}

}  // namespace portolan::win32::peers
