#include "win32/peers/dialog_windows.h"

#include "win32/peers/form_peers.h"

namespace portolan::win32::peers {
namespace {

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

}  // namespace portolan::win32::peers
