#pragma once
// A picture on a form, hidden while the component is not visible: its icon
// where it holds one, whole and unscaled at the top-left corner over the
// parent's background, else its bitmap of the program's pictures.

#include "ui/image.h"
#include "win32/handles.h"
#include "win32/peers/control_peer.h"

namespace portolan::win32::peers {

class ImagePeer final : public ControlPeer {
 public:
  ImagePeer(ui::TImage& image, PeerContext& context, HWND parent);

  bool OnDrawItem(const DRAWITEMSTRUCT& item) override;

 private:
  ui::TImage& image_;
  OwnedBitmap bitmap_;
};

}  // namespace portolan::win32::peers
