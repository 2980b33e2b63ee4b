/*
 * Draws a push button itself. The native BUTTON is owner drawn: OnDrawItem paints its face,
 * frames, picture and caption, and OnCommand turns its clicks into the button's click. The window
 * is subclassed, so OnSubclassMessage sees the mouse and keeps hot_, repainting on each change.
 * The glyph strip is cut once, in the constructor, into an image list at the glyph size scaled to
 * the display.
 */
#include "win32/peers/glyph_button_peer.h"

#include <commctrl.h>

#include "win32/peers/gdi.h"

namespace portolan::win32::peers {
namespace {

// Pixels of this colour in the strip become transparent through the image list's mask.
constexpr COLORREF kClear = RGB(255, 0, 255);
constexpr int kGlyphGap = 4;  // between the picture and the caption, in design pixels

// The strip cut into its pictures, each scaled to `size`.
OwnedImageList GlyphList(const ui::TPicture& strip, int size) {
  if (strip.Name.empty() || strip.Height <= 0) {
    return {};
  }
  // The strip's pictures are square and side by side, so a strip 32 wide and 16 high holds 2.
  const int pictures = strip.Width / strip.Height;
  // The whole strip is loaded scaled so that each picture comes out size by size; at size 24, two
  // pictures load as 48 by 24.
  const OwnedBitmap bitmap = LoadPicture(strip, size * pictures, size);
  if (!bitmap) {
    return {};
  }
  OwnedImageList list(ImageList_Create(size, size, ILC_COLOR24 | ILC_MASK, pictures, 0));
  if (list) {
    ImageList_AddMasked(list.Get(), bitmap.Get(), kClear);
  }
  return list;
}

// Draws `width` nested one-pixel frames, each one pixel inside the last.
void Frame(HDC dc, RECT rect, COLORREF color, int width) {
  const OwnedBrush brush(CreateSolidBrush(color));
  for (int i = 0; i < width; ++i) {
    FrameRect(dc, &rect, brush.Get());
    InflateRect(&rect, -1, -1);
  }
}

}  // namespace

// glyphSize_ is declared before glyphs_, so it is set first; the list is cut at that size in the
// initialiser.
GlyphButtonPeer::GlyphButtonPeer(ui::TGlyphButton& button, PeerContext& context, HWND parent)
    : ControlPeer(button, context),
      button_(button),
      glyphSize_(context.dpi.Scale(button.Glyph().Height)),
      glyphs_(GlyphList(button.Glyph(), glyphSize_)) {
  CreateStandard("BUTTON", CommonStyle() | WS_TABSTOP | BS_OWNERDRAW, 0, button.Caption().c_str(), parent,
                 NativeBounds());
  AttachToControl();
  // Subclassing routes the mouse messages that drive hot tracking to OnSubclassMessage.
  Subclass();
}

std::optional<LRESULT> GlyphButtonPeer::OnCommand(WORD code) {
  if (code == BN_CLICKED && IsWindowEnabled(Handle()) != FALSE) {
    button_.Click();
    return 0;
  }
  return std::nullopt;
}

std::optional<LRESULT> GlyphButtonPeer::OnSubclassMessage(UINT message, WPARAM, LPARAM) {
  switch (message) {
    case WM_MOUSEMOVE:
      // The leave notice is asked for once on entering. A TME_LEAVE request ends when
      // WM_MOUSELEAVE is sent, so the next entry asks again.
      if (!hot_) {
        TRACKMOUSEEVENT track{};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = Handle();
        TrackMouseEvent(&track);
        SetHot(true);
      }
      break;
    case WM_MOUSELEAVE:
      SetHot(false);
      break;
    // A change of the enabled state clears the hot frame until the mouse moves again.
    case WM_ENABLE:
      SetHot(false);
      break;
    default:
      break;
  }
  // No result is returned, so these messages still go on to the button's own handling.
  return std::nullopt;
}

void GlyphButtonPeer::SetHot(bool hot) {
  if (hot != hot_) {
    hot_ = hot;
    // FALSE: OnDrawItem fills the whole face itself, so no erase is needed.
    InvalidateRect(Handle(), nullptr, FALSE);
  }
}

bool GlyphButtonPeer::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const HDC dc = item.hDC;
  RECT rect = item.rcItem;
  const bool disabled = (item.itemState & ODS_DISABLED) != 0;
  const bool pressed = (item.itemState & ODS_SELECTED) != 0;
  const bool focused = (item.itemState & ODS_FOCUS) != 0;
  const Dpi& dpi = Context().dpi;

  const SolidBrush face(button_.Color());
  FillRect(dc, &rect, face.Get());
  Frame(dc, rect, GetSysColor(pressed ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW), 1);
  // The hot frame takes precedence over the focus frame, and both sit inside the one-pixel
  // outline.
  if (hot_ && !disabled) {
    RECT inner = rect;
    InflateRect(&inner, -1, -1);
    Frame(dc, inner, ToColorRef(button_.HotTrackColor(), GetSysColor(COLOR_HOTLIGHT)), 2);
  } else if (focused) {
    RECT inner = rect;
    InflateRect(&inner, -1, -1);
    Frame(dc, inner, ToColorRef(button_.HighlightColor(), GetSysColor(COLOR_HIGHLIGHT)), 1);
  }

  // The picture and the caption side by side, centred together.
  const std::string& caption = button_.Caption();
  const HFONT font = Font();
  const SIZE text = TextExtent(font, caption);
  const bool hasGlyph = static_cast<bool>(glyphs_);
  // The gap is there only when there are both a picture and a caption. At 144 dpi the gap is 6, so
  // a 24-pixel glyph and a 60-pixel caption take 90 pixels, centred in the rectangle.
  const int gap = hasGlyph && !caption.empty() ? dpi.Scale(kGlyphGap) : 0;
  const int width = (hasGlyph ? glyphSize_ : 0) + gap + text.cx;
  // A pressed button moves its content one pixel down and to the right.
  const int shift = pressed ? 1 : 0;
  int x = (rect.left + rect.right - width) / 2 + shift;
  const int middle = (rect.top + rect.bottom) / 2 + shift;
  if (hasGlyph) {
    // Picture 0 is the normal one and picture 1 the disabled one.
    ImageList_Draw(glyphs_.Get(), disabled ? 1 : 0, dc, x, middle - glyphSize_ / 2, ILD_TRANSPARENT);
    x += glyphSize_ + gap;
  }
  const SelectedObject selected(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, disabled ? GetSysColor(COLOR_GRAYTEXT)
                            : ToColorRef(button_.Font().Color, GetSysColor(COLOR_BTNTEXT)));
  // The text rectangle starts after the picture, so DT_LEFT puts the caption right beside it.
  RECT textRect{x, rect.top + shift, rect.right, rect.bottom + shift};
  DrawTextA(dc, caption.c_str(), static_cast<int>(caption.size()), &textRect,
            DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  return true;
}

}  // namespace portolan::win32::peers
