#pragma once
// A glyph button: a push button drawn here (owner draw) in the button's face
// colour, with its caption and the picture of its glyph strip, the disabled
// picture while it is disabled. The mouse over it frames it in the hot-track
// colour; the keyboard focus frames it in the highlight colour. A click is
// the button's click; a disabled button is not clicked by the user.

#include "ui/glyph_button.h"
#include "win32/handles.h"
#include "win32/peers/control_peer.h"

namespace portolan::win32::peers {

class GlyphButtonPeer final : public ControlPeer {
 public:
  GlyphButtonPeer(ui::TGlyphButton& button, PeerContext& context, HWND parent);

  std::optional<LRESULT> OnCommand(WORD code) override;
  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;

 protected:
  std::optional<LRESULT> OnSubclassMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  void SetHot(bool hot);

  ui::TGlyphButton& button_;
  int glyphSize_;
  // The strip's two pictures, normal and disabled, with magenta clear.
  OwnedImageList glyphs_;
  bool hot_ = false;
};

}  // namespace portolan::win32::peers
