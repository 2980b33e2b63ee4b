#pragma once
// A popup menu: when the menu asks to be shown, a native menu is made from
// its visible items (separators, "&" accelerators, greyed where an item is
// disabled, checked where it is checked) and shown where the menu asks
// through the context's presenter; the item chosen is clicked.

#include <windows.h>

#include "ui/menu.h"
#include "win32/handles.h"
#include "win32/peers/context.h"

namespace portolan::win32::peers {

class PopupMenuPeer final : public ui::TPeer {
 public:
  PopupMenuPeer(ui::TPopupMenu& menu, PeerContext& context, HWND owner);
  PopupMenuPeer(const PopupMenuPeer&) = delete;
  PopupMenuPeer& operator=(const PopupMenuPeer&) = delete;
  ~PopupMenuPeer() { menu_.SetPeer(nullptr); }

  void Changed(ui::TChange what) override;

  // The native menu of the visible items as they are now; item i of all
  // the menu's items has command i + 1.
  OwnedMenu MakeMenu() const;

 private:
  void Popup();
  // The screen point of the menu's top left corner.
  POINT Place() const;

  ui::TPopupMenu& menu_;
  PeerContext& context_;
  HWND owner_;
};

}  // namespace portolan::win32::peers
