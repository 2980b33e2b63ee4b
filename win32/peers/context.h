#pragma once
// What every native peer of a window shares: where an error that reached a
// window procedure is shown, how a popup menu is shown, the display's dots
// per inch and the fonts made for it.
//
// Sizes in the component layer are pixels at 96 dots per inch; the peers
// scale them to the display and back.

#include <windows.h>

#include <functional>
#include <string>
#include <unordered_map>

#include "ui/error_boxes.h"
#include "ui/graphics.h"
#include "win32/peers/gdi.h"

namespace portolan::win32::peers {

// Shows the text of an error that a handler let through, as the program's
// default error handler does.
class ErrorDisplay {
 public:
  ErrorDisplay() = default;
  ErrorDisplay(const ErrorDisplay&) = delete;
  ErrorDisplay& operator=(const ErrorDisplay&) = delete;
  virtual void ShowError(const std::string& text) = 0;
  // Whether an error's box is open: the timers' ticks are not run meanwhile.
  virtual bool BoxOpen() const { return false; }

 protected:
  ~ErrorDisplay() = default;
};

// Errors in modal boxes by the rules of ui/error_boxes.h: one box at a
// time, and no tick of a timer while it is open.
class ModalErrorBoxes final : public ErrorDisplay {
 public:
  explicit ModalErrorBoxes(std::function<void(const std::string&)> showModal) : boxes_(std::move(showModal)) {}
  void ShowError(const std::string& text) override { boxes_.Report(text); }
  bool BoxOpen() const override { return boxes_.Open(); }

 private:
  ui::ErrorBoxes boxes_;
};

// Shows a popup menu at a point of the screen and answers the command the
// user chose, 0 for none. The menu blocks until it closes.
class MenuPresenter {
 public:
  MenuPresenter() = default;
  MenuPresenter(const MenuPresenter&) = delete;
  MenuPresenter& operator=(const MenuPresenter&) = delete;
  virtual UINT Choose(HMENU menu, HWND owner, POINT screenPoint) = 0;

 protected:
  ~MenuPresenter() = default;
};

// The system's own popup menu: TrackPopupMenu.
class TrackedMenus final : public MenuPresenter {
 public:
  UINT Choose(HMENU menu, HWND owner, POINT screenPoint) override;
};

// Scaling between the component layer's 96 dots per inch and the display's.
class Dpi {
 public:
  static constexpr int kDesign = 96;

  explicit Dpi(int dotsPerInch = kDesign) : value_(dotsPerInch > 0 ? dotsPerInch : kDesign) {}
  // The display's, as the program was told at its start.
  static Dpi OfScreen();

  int Value() const { return value_; }
  int Scale(int pixels) const { return MulDiv(pixels, value_, kDesign); }
  int Unscale(int pixels) const { return MulDiv(pixels, kDesign, value_); }
  // The fewest design pixels that hold this many display pixels.
  int UnscaleUp(int pixels) const { return (pixels * kDesign + value_ - 1) / value_; }
  // Edges are scaled, not sizes, so that neighbours stay joined.
  RECT Scale(const ui::TBounds& bounds) const {
    return RECT{Scale(bounds.Left), Scale(bounds.Top), Scale(bounds.Left + bounds.Width),
                Scale(bounds.Top + bounds.Height)};
  }
  ui::TRect Unscale(const RECT& rect) const {
    return ui::TRect{Unscale(rect.left), Unscale(rect.top), Unscale(rect.right), Unscale(rect.bottom)};
  }

 private:
  int value_;
};

class WindowPeer;

struct PeerContext {
  ErrorDisplay& errors;
  MenuPresenter& menus;
  Dpi dpi;
  FontCache fonts{dpi.Value()};
  // The peer of each window the peers made, by its handle. (A map of the
  // program's own: window properties would ask Wine's server each time.)
  std::unordered_map<HWND, WindowPeer*> windows{};
};

}  // namespace portolan::win32::peers
