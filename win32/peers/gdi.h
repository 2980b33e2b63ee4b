#pragma once
// Drawing helpers of the native peers: the component layer's colours, fonts
// and pictures as GDI objects, and a canvas over a device context.

#include <windows.h>

#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "ui/control.h"
#include "ui/graphics.h"
#include "win32/handles.h"

namespace portolan::win32::peers {

// A colour of the component layer; a system colour is looked up, and
// clDefault gives `fallback`.
COLORREF ToColorRef(ui::TColor color, COLORREF fallback);

// A brush of one colour: the system's own for system colours, else one made
// and owned here.
class SolidBrush {
 public:
  explicit SolidBrush(ui::TColor color, ui::TColor fallback = ui::clBtnFace);
  HBRUSH Get() const { return brush_; }
  COLORREF Color() const { return color_; }

 private:
  OwnedBrush owned_;
  COLORREF color_;
  HBRUSH brush_;
};

// The fonts of the component layer, made once each for the display's dots
// per inch. Any face name takes the character set of the system's code page,
// so Chinese captions show in every font.
class FontCache {
 public:
  explicit FontCache(int dotsPerInch) : dotsPerInch_(dotsPerInch) {}
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  HFONT Get(const ui::TFont& font);

 private:
  using Key = std::tuple<std::string, int, bool, bool>;
  int dotsPerInch_;
  std::map<Key, OwnedFont> fonts_;
};

// The width and height of a text in a font, in display pixels.
SIZE TextExtent(HFONT font, std::string_view text);

// A picture of the program's resources, as a bitmap of the given size.
OwnedBitmap LoadPicture(const ui::TPicture& picture, int width, int height);

// Copies a bitmap, unscaled, with its top-left corner at x, y.
void DrawBitmap(HDC dc, int x, int y, HBITMAP bitmap, int width, int height);

// The program's pictures, each loaded once at its own size.
class PictureCache {
 public:
  HBITMAP Get(const ui::TPicture& picture);

 private:
  std::map<std::string, OwnedBitmap, std::less<>> bitmaps_;
};

// What a list cell's handler draws on: a device context, in design pixels
// that the canvas scales to the display; pictures are drawn unscaled.
class DcCanvas final : public ui::TCanvas {
 public:
  DcCanvas(HDC dc, PictureCache& pictures, int dotsPerInch)
      : dc_(dc), pictures_(pictures), dpi_(dotsPerInch) {}
  void Draw(int x, int y, const ui::TPicture& picture) override;

 private:
  HDC dc_;
  PictureCache& pictures_;
  int dpi_;
};

}  // namespace portolan::win32::peers
