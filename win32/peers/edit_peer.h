#pragma once
// An edit box: one line of text in the box's colour and font, scrolled
// sideways where it is longer than the box. A flat box has no sunken edge.
// What the user types into a box that is not read-only is handed back to
// the component; a read-only box still lets its text be selected and copied.

#include "ui/edit.h"
#include "win32/peers/control_peer.h"
#include "win32/peers/gdi.h"

namespace portolan::win32::peers {

class EditPeer final : public ControlPeer {
 public:
  EditPeer(ui::TEdit& edit, PeerContext& context, HWND parent);

  std::optional<LRESULT> OnCommand(WORD code) override;
  HBRUSH OnControlColor(HDC dc) override;

 private:
  ui::TEdit& edit_;
  SolidBrush brush_;
};

}  // namespace portolan::win32::peers
