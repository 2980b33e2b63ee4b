#pragma once
// The program's own pictures, by the resource names the native peers load
// them by. A glyph strip holds two pictures side by side: the normal one
// and the one for a disabled button.

#include "ui/graphics.h"

namespace portolan::forms {

inline constexpr ui::TPicture kGlyphHomePage{"GLYPH_HOMEPAGE", 32, 16};
inline constexpr ui::TPicture kGlyphHelp{"GLYPH_HELP", 32, 16};
inline constexpr ui::TPicture kGlyphRefresh{"GLYPH_REFRESH", 32, 16};
inline constexpr ui::TPicture kGlyphEndProcess{"GLYPH_ENDPROCESS", 32, 16};
inline constexpr ui::TPicture kGlyphOptions{"GLYPH_OPTIONS", 32, 16};
// A small window with a green plus sign, painted into every row's manage cell.
inline constexpr ui::TPicture kManageGlyph{"IMAGE_MANAGE", 19, 18};

}  // namespace portolan::forms
