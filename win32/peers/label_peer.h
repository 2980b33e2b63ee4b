#pragma once
// A label: a static text in the label's font and colour on its parent's
// background, placed within its bounds as the label says, one line, centred
// vertically where the label asks. An auto-sized label is measured in its
// font here and told its width. A click on it is the label's click; a label
// with the hand cursor shows it.

#include "ui/label.h"
#include "win32/peers/control_peer.h"

namespace portolan::win32::peers {

class LabelPeer final : public ControlPeer {
 public:
  LabelPeer(ui::TLabel& label, PeerContext& context, HWND parent);

  void Changed(ui::TChange what) override;
  std::optional<LRESULT> OnCommand(WORD code) override;
  HBRUSH OnControlColor(HDC dc) override;
  bool OnSetCursor() override;

 private:
  void FitWidth();

  ui::TLabel& label_;
};

}  // namespace portolan::win32::peers
