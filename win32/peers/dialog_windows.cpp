/*
 * Makes the native window of a form shown while the program runs: a FormPeers tree under the main
 * window that shares that window's context. It also lists the monitors' work areas in design
 * pixels. No window is made while no context is set.
 */
#include "win32/peers/dialog_windows.h"

#include "win32/peers/form_peers.h"

namespace portolan::win32::peers {
namespace {

// Holds the form's peers for as long as the window object lives, so destroying it takes the peers
// apart.
class PeersWindow final : public ui::FormWindow {
 public:
  PeersWindow(ui::TForm& form, PeerContext& context, HWND owner) : peers_(form, context, owner) {}

 private:
  FormPeers peers_;
};

}  // namespace

std::unique_ptr<ui::FormWindow> DialogWindows::MakeWindow(ui::TForm& form) {
  if (context_ == nullptr) {
    return nullptr;
  }
  return std::make_unique<PeersWindow>(form, *context_, owner_);
}

// Asked before the main window's context is set: the display's own dots
// per inch.
std::vector<ui::TBounds> DialogWindows::Screens() {
  std::vector<RECT> areas;
  // A capture-less lambda converts to the enumeration callback; the vector reaches it through the
  // LPARAM.
  const auto addArea = [](HMONITOR monitor, HDC, LPRECT, LPARAM found) -> BOOL {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(monitor, &info) != FALSE) {
      reinterpret_cast<std::vector<RECT>*>(found)->push_back(info.rcWork);
    }
    return TRUE;
  };
  EnumDisplayMonitors(nullptr, nullptr, addArea, reinterpret_cast<LPARAM>(&areas));
  const Dpi dpi = context_ != nullptr ? context_->dpi : Dpi::OfScreen();
  std::vector<ui::TBounds> screens;
  for (const RECT& area : areas) {
    const ui::TRect rect = dpi.Unscale(area);
    screens.push_back(ui::TBounds{rect.Left, rect.Top, rect.Width(), rect.Height()});
  }
  return screens;
}

}  // namespace portolan::win32::peers
