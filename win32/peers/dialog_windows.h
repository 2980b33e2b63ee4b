#pragma once
// The native windows of the forms the program makes while it runs, such as
// its dialogs: each a window of its own with the peers of all its controls,
// owned by the main window and sharing its peers' context.

#include <memory>
#include <vector>

#include "ui/form_window.h"
#include "win32/peers/context.h"

namespace portolan::win32::peers {

class DialogWindows final : public ui::FormWindows {
 public:
  // The main window and its context; until they are set, no window is made
  // and a form asking for one is shown nowhere.
  void SetOwner(HWND owner, PeerContext* context) {
    owner_ = owner;
    context_ = context;
  }

  std::unique_ptr<ui::FormWindow> MakeWindow(ui::TForm& form) override;
  // Each monitor's work area, at the display's dots per inch.
  std::vector<ui::TBounds> Screens() override;

 private:
  HWND owner_ = nullptr;
  PeerContext* context_ = nullptr;
};

}  // namespace portolan::win32::peers
