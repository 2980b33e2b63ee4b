#pragma once
// A push button with a caption and a glyph strip: two pictures side by
// side, the normal one and the one shown while the button is disabled. A
// click made in code runs the handler whether or not the button is enabled.
// A button may have a key that, with Alt, clicks it while it is enabled,
// wherever the keyboard focus is in its window.

#include "ui/control.h"

namespace portolan::ui {

class TGlyphButton final : public TControl {
 public:
  using TControl::TControl;

  const TPicture& Glyph() const { return glyph_; }
  TColor HighlightColor() const { return highlightColor_; }
  TColor HotTrackColor() const { return hotTrackColor_; }
  // A capital letter, or 0 for none.
  char AltKey() const { return altKey_; }

  void Load(const TControlDesc& desc) override {
    TControl::Load(desc);
    glyph_ = desc.picture;
    highlightColor_ = desc.highlightColor;
    hotTrackColor_ = desc.hotTrackColor;
    altKey_ = desc.altKey;
  }

 private:
  TPicture glyph_;
  TColor highlightColor_ = clDefault;
  TColor hotTrackColor_ = clDefault;
  char altKey_ = 0;
};

}  // namespace portolan::ui
