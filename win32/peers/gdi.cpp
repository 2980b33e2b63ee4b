/*
 * Turns the component layer's colours, fonts and pictures into GDI objects for the peers.
 * ToColorRef resolves every colour, and the brush and the text colours are built on it. Fonts and
 * pictures are made on first request and kept in caches keyed by their description or name, so a
 * handle they return lives as long as its cache. DcCanvas scales a handler's design coordinates by
 * the dots per inch, then draws a cached picture at its own size.
 */
#include "win32/peers/gdi.h"

#include <algorithm>
#include <cstring>

namespace portolan::win32::peers {

COLORREF ToColorRef(ui::TColor color, COLORREF fallback) {
  if (color == ui::clDefault) {
    return fallback;
  }
  // System colours are looked up on each call, so they follow the user's current scheme.
  if (ui::IsSystemColor(color)) {
    return GetSysColor(ui::SystemColorIndex(color));
  }
  return RGB(ui::RedOf(color), ui::GreenOf(color), ui::BlueOf(color));
}

SolidBrush::SolidBrush(ui::TColor color, ui::TColor fallback) {
  const ui::TColor chosen = color == ui::clDefault ? fallback : color;
  color_ = ToColorRef(chosen, GetSysColor(COLOR_BTNFACE));
  if (ui::IsSystemColor(chosen)) {
    // A system brush belongs to the system and is not deleted here; owned_ is left unset in this
    // branch.
    brush_ = GetSysColorBrush(ui::SystemColorIndex(chosen));
  } else {
    owned_ = OwnedBrush(CreateSolidBrush(color_));
    brush_ = owned_.Get();
  }
}

HFONT FontCache::Get(const ui::TFont& font) {
  // Name, height, bold and underline make the key. Two fonts that differ only in colour share one
  // handle, since the text colour is set on the device context and not in the font.
  Key key{std::string(font.Name), font.Height, font.Bold, font.Underline};
  const auto found = fonts_.find(key);
  if (found != fonts_.end()) {
    return found->second.Get();
  }
  LOGFONTA description{};
  // Heights are in design pixels at 96 dots per inch: a height of -12 at 144 dpi becomes -18.
  description.lfHeight = MulDiv(font.Height, dotsPerInch_, 96);
  description.lfWeight = font.Bold ? FW_BOLD : FW_NORMAL;
  description.lfUnderline = font.Underline ? TRUE : FALSE;
  description.lfCharSet = DEFAULT_CHARSET;
  description.lfOutPrecision = OUT_DEFAULT_PRECIS;
  description.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  description.lfQuality = DEFAULT_QUALITY;
  description.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
  // Leaves room for the terminating zero, which the zero-initialised description already holds; a
  // longer name is cut.
  const std::size_t length = std::min(font.Name.size(), sizeof description.lfFaceName - 1);
  std::memcpy(description.lfFaceName, font.Name.data(), length);
  OwnedFont made(CreateFontIndirectA(&description));
  const HFONT handle = made.Get();
  // The handle is read before the OwnedFont is moved into the map.
  fonts_.emplace(std::move(key), std::move(made));
  return handle;
}

SIZE TextExtent(HFONT font, std::string_view text) {
  SIZE size{};
  const HDC dc = GetDC(nullptr);
  // Without a screen device context the extent is 0 by 0.
  if (dc == nullptr) {
    return size;
  }
  {
    // The font is put back out of the context when this scope ends, before the context is
    // released.
    const SelectedObject selected(dc, font);
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
  }
  ReleaseDC(nullptr, dc);
  return size;
}

OwnedBitmap LoadPicture(const ui::TPicture& picture, int width, int height) {
  const std::string name(picture.Name);
  return OwnedBitmap(static_cast<HBITMAP>(
      LoadImageA(GetModuleHandleA(nullptr), name.c_str(), IMAGE_BITMAP, width, height, LR_CREATEDIBSECTION)));
}

HBITMAP PictureCache::Get(const ui::TPicture& picture) {
  const auto found = bitmaps_.find(picture.Name);
  if (found != bitmaps_.end()) {
    return found->second.Get();
  }
  // A size of 0, 0 loads the bitmap at its own size.
  OwnedBitmap loaded = LoadPicture(picture, 0, 0);
  const HBITMAP handle = loaded.Get();
  bitmaps_.emplace(std::string(picture.Name), std::move(loaded));
  return handle;
}

void DrawBitmap(HDC dc, int x, int y, HBITMAP bitmap, int width, int height) {
  // A null bitmap makes no memory context, so nothing is drawn.
  const OwnedDc source(bitmap != nullptr ? CreateCompatibleDC(dc) : nullptr);
  if (!source) {
    return;
  }
  const SelectedObject selected(source.Get(), bitmap);
  BitBlt(dc, x, y, width, height, source.Get(), 0, 0, SRCCOPY);
}

void DcCanvas::Draw(int x, int y, const ui::TPicture& picture) {
  // Only the position is scaled, and the picture keeps its own Width and Height; x 10 at 144 dpi
  // draws at 15.
  DrawBitmap(dc_, MulDiv(x, dpi_, 96), MulDiv(y, dpi_, 96), pictures_.Get(picture), picture.Width,
             picture.Height);
}

}  // namespace portolan::win32::peers
