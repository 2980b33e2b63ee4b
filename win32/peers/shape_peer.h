#pragma once
// A shape: the outline of its bounds in the pen's colour, one pixel wide,
// on the parent's background; one pixel high, it is a line.

#include "ui/shape.h"
#include "win32/peers/control_peer.h"

namespace portolan::win32::peers {

class ShapePeer final : public ControlPeer {
 public:
  ShapePeer(ui::TShape& shape, PeerContext& context, HWND parent);

  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;

 private:
  ui::TShape& shape_;
};

}  // namespace portolan::win32::peers
