#pragma once
// A panel: a window of the program's own class, filled with the panel's
// colour, with a raised edge of one pixel where the panel has one; the
// controls inside it stand on that colour.

#include "ui/panel.h"
#include "win32/peers/control_peer.h"
#include "win32/peers/gdi.h"

namespace portolan::win32::peers {

class PanelPeer final : public ControlPeer {
 public:
  PanelPeer(ui::TPanel& panel, PeerContext& context, HWND parent);

 protected:
  void OnPaint(HDC dc) override;
  HBRUSH Background() const override { return brush_.Get(); }
  COLORREF BackgroundColor() const override { return brush_.Color(); }

 private:
  SolidBrush brush_;
};

}  // namespace portolan::win32::peers
