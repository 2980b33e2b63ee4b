#pragma once
// The colours both windows share: their panels, the glyph buttons' focus
// frame and the colour under the mouse, and the highlights of the rows a
// refresh changed. A highlight is light enough that a row's text stays
// readable on it; on a selected row, which keeps the selection's colour,
// it shows as a stripe of the stronger colour at the row's left edge.

#include "ui/graphics.h"

namespace portolan::forms {

inline constexpr ui::TColor kPanelColor = 0xF8F5EC;
inline constexpr ui::TColor kButtonHighlight = 0xF48D6A;
inline constexpr ui::TColor kButtonHotTrack = 0x3CC7FF;

// Colours are 0x00BBGGRR.
inline constexpr ui::TColor kAddedRowColor = 0xC8F5C8;    // light green
inline constexpr ui::TColor kChangedRowColor = 0xB4F5FF;  // light yellow
inline constexpr ui::TColor kGoneRowColor = 0xC8C8FF;     // light red
inline constexpr ui::TColor kAddedStripeColor = 0x00A000;
inline constexpr ui::TColor kChangedStripeColor = 0x00B4F0;
inline constexpr ui::TColor kGoneStripeColor = 0x0000D0;

}  // namespace portolan::forms
