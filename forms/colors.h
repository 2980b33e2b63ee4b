#pragma once
// The colours both windows share: their panels, and the glyph buttons'
// focus frame and the colour under the mouse.

#include "ui/graphics.h"

namespace portolan::forms {

inline constexpr ui::TColor kPanelColor = 0xF8F5EC;
inline constexpr ui::TColor kButtonHighlight = 0xF48D6A;
inline constexpr ui::TColor kButtonHotTrack = 0x3CC7FF;

}  // namespace portolan::forms
