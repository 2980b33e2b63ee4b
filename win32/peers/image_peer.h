#pragma once
// A picture on a form: a static bitmap of the program's pictures, hidden
// while the component is not visible.

#include "ui/image.h"
#include "win32/handles.h"
#include "win32/peers/control_peer.h"

namespace portolan::win32::peers {

class ImagePeer final : public ControlPeer {
 public:
  ImagePeer(ui::TImage& image, PeerContext& context, HWND parent);

 private:
  OwnedBitmap bitmap_;
};

}  // namespace portolan::win32::peers
