#pragma once
// A check box: a standard check box whose mark the peer sets from the
// component. The native control never turns over by itself: a click is
// handed to the component, which turns over and tells the peer; a state set
// in code is shown without being reported back as a click.

#include "ui/check_box.h"
#include "win32/peers/control_peer.h"

namespace portolan::win32::peers {

class CheckBoxPeer final : public ControlPeer {
 public:
  CheckBoxPeer(ui::TCheckBox& box, PeerContext& context, HWND parent);

  void Changed(ui::TChange what) override;
  std::optional<LRESULT> OnCommand(WORD code) override;
  HBRUSH OnControlColor(HDC dc) override;

 private:
  void ShowChecked();

  ui::TCheckBox& box_;
};

}  // namespace portolan::win32::peers
