#include "win32/peers/image_peer.h"

#include "win32/peers/gdi.h"

namespace portolan::win32::peers {

ImagePeer::ImagePeer(ui::TImage& image, PeerContext& context, HWND parent)
    : ControlPeer(image, context), bitmap_(LoadPicture(image.Picture(), 0, 0)) {
  CreateStandard("STATIC", CommonStyle() | SS_BITMAP, 0, "", parent, NativeBounds());
  SendMessageA(Handle(), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap_.Get()));
  AttachToControl();
}

}  // namespace portolan::win32::peers
