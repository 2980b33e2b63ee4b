#pragma once
// The peer of a control: a native window that mirrors the control's
// caption, enabled and visible states, bounds and font, and hands a
// repaint request on. Each kind of control adds its own. A peer never
// writes back to its window the state that the window has just reported:
// it shows a state only where the window does not show it already.

#include <windows.h>

#include "ui/control.h"
#include "win32/peers/window.h"

namespace portolan::win32::peers {

class ControlPeer : public WindowPeer, public ui::TPeer {
 public:
  ControlPeer(ui::TControl& control, PeerContext& context) : WindowPeer(context), control_(control) {}
  ~ControlPeer() override { control_.SetPeer(nullptr); }

  ui::TControl& Control() const { return control_; }
  void Changed(ui::TChange what) override;

 protected:
  // Attaches to the control once its window exists, and gives the window
  // the control's font and states.
  void AttachToControl();
  // The caption, where the window does not hold it already.
  void ShowCaption();
  // The control's bounds within its parent, on the display.
  RECT NativeBounds() const { return Context().dpi.Scale(control_.Bounds()); }
  HFONT Font() const { return Context().fonts.Get(control_.Font()); }
  // The style bits every control window takes from its control.
  DWORD CommonStyle() const;
  // Paints `rect` with the background the parent gives its controls, for a
  // control that draws itself.
  void FillParentBackground(HDC dc, const RECT& rect) const;

 private:
  ui::TControl& control_;
};

}  // namespace portolan::win32::peers
