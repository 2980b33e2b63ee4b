#include "win32/peers/menu_peer.h"

namespace portolan::win32::peers {

PopupMenuPeer::PopupMenuPeer(ui::TPopupMenu& menu, PeerContext& context, HWND owner)
    : menu_(menu), context_(context), owner_(owner) {
  menu_.SetPeer(this);
}

void PopupMenuPeer::Changed(ui::TChange what) {
  if (what == ui::TChange::Popup) {
    Popup();
  }
}

OwnedMenu PopupMenuPeer::MakeMenu() const {
  OwnedMenu menu(CreatePopupMenu());
  if (!menu) {
    return menu;
  }
  UINT_PTR command = 0;
  for (const ui::TMenuItem* item : menu_.Items()) {
    ++command;
    if (item->IsLine()) {
      AppendMenuA(menu.Get(), MF_SEPARATOR, 0, nullptr);
    } else {
      AppendMenuA(menu.Get(), item->Enabled() ? MF_STRING : MF_STRING | MF_GRAYED, command,
                  item->Caption().c_str());
    }
  }
  return menu;
}

void PopupMenuPeer::Popup() {
  const OwnedMenu menu = MakeMenu();
  if (!menu) {
    return;
  }
  POINT at{};
  GetCursorPos(&at);
  const UINT chosen = context_.menus.Choose(menu.Get(), owner_, at);
  const std::vector<ui::TMenuItem*>& items = menu_.Items();
  if (chosen >= 1 && chosen <= items.size()) {
    items[chosen - 1]->Click();
  }
}

UINT TrackedMenus::Choose(HMENU menu, HWND owner, POINT screenPoint) {
  // The owner must be in front for the menu to close when the user clicks elsewhere.
  SetForegroundWindow(owner);
  const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                                     screenPoint.x, screenPoint.y, 0, owner, nullptr);
  PostMessageA(owner, WM_NULL, 0, 0);
  return static_cast<UINT>(chosen);
}

}  // namespace portolan::win32::peers
