/*
 * Reads the screen's vertical dots per inch; without a screen context it falls back to 96.
 */
#include "win32/peers/context.h"

namespace portolan::win32::peers {

Dpi Dpi::OfScreen() {
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) {
    return Dpi();
  }
  const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return Dpi(dotsPerInch);
}

}  // namespace portolan::win32::peers
