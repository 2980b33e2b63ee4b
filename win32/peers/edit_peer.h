#pragma once
// An edit box: one line of text in the box's colour and font, scrolled
// sideways where it is longer than the box. A flat box has no sunken edge.
// What the user types into a box that is not read-only is handed back to
// the component; a read-only box still lets its text be selected and copied.
// The box's hint shows in grey while it is empty. A box with a key handler
// takes Escape, Enter and Down from the dialog manager and hands them to
// the component; a box asked for the focus takes it with its text selected.

#include "ui/edit.h"
#include "win32/peers/control_peer.h"
#include "win32/peers/gdi.h"

namespace portolan::win32::peers {

class EditPeer final : public ControlPeer {
 public:
  EditPeer(ui::TEdit& edit, PeerContext& context, HWND parent);

  ui::TEdit& Edit() const { return edit_; }
  void Changed(ui::TChange what) override;
  std::optional<LRESULT> OnCommand(WORD code) override;
  HBRUSH OnControlColor(HDC dc) override;

 protected:
  std::optional<LRESULT> OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  ui::TEdit& edit_;
  SolidBrush brush_;
};

}  // namespace portolan::win32::peers
