/*
 * Draws an image control itself. The STATIC window is owner drawn, and OnDrawItem paints the
 * parent's background, then the icon if there is one, or else the bitmap loaded once at
 * construction.
 */
#include "win32/peers/image_peer.h"

#include "win32/peers/gdi.h"

namespace portolan::win32::peers {

ImagePeer::ImagePeer(ui::TImage& image, PeerContext& context, HWND parent)
    : ControlPeer(image, context), image_(image), bitmap_(LoadPicture(image.Picture(), 0, 0)) {
  CreateStandard("STATIC", CommonStyle() | SS_OWNERDRAW, 0, "", parent, NativeBounds());
  AttachToControl();
}

bool ImagePeer::OnDrawItem(const DRAWITEMSTRUCT& item) {
  const HDC dc = item.hDC;
  FillParentBackground(dc, item.rcItem);
  if (!image_.Icon().Empty()) {
    // The icon's own size, every pixel of it.
    const auto icon = reinterpret_cast<HICON>(image_.Icon().Handle());
    DrawIconEx(dc, item.rcItem.left, item.rcItem.top, icon, 0, 0, 0, nullptr, DI_NORMAL);
    return true;
  }
  BITMAP size{};
  // The bitmap is drawn at its own size, read from the bitmap object at each paint; a failed load
  // draws only the background.
  if (bitmap_ && GetObjectA(bitmap_.Get(), sizeof size, &size) != 0) {
    DrawBitmap(dc, item.rcItem.left, item.rcItem.top, bitmap_.Get(), size.bmWidth, size.bmHeight);
  }
  return true;
}

}  // namespace portolan::win32::peers
