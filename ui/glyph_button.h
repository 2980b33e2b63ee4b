#pragma once
// A push button with a caption and a glyph strip: two pictures side by
// side, the normal one and the one shown while the button is disabled. A
// click made in code runs the handler whether or not the button is enabled.

#include "ui/control.h"

namespace portolan::ui {

class TGlyphButton final : public TControl {
 public:
  using TControl::TControl;

  const TPicture& Glyph() const { return glyph_; }
  TColor HighlightColor() const { return highlightColor_; }
  TColor HotTrackColor() const { return hotTrackColor_; }

  void Load(const TControlDesc& desc) override {
    TControl::Load(desc);
    glyph_ = desc.picture;
    highlightColor_ = desc.highlightColor;
    hotTrackColor_ = desc.hotTrackColor;
  }

 private:
  TPicture glyph_;
  TColor highlightColor_ = clDefault;
  TColor hotTrackColor_ = clDefault;
};

}  // namespace portolan::ui
