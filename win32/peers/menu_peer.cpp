/*
 * Builds a native popup menu from the menu's items each time the menu asks to be shown, places it,
 * tracks it until the user chooses or dismisses it, and clicks the chosen item. Commands are
 * positions in the full item list plus one, so Popup maps the returned command straight back to an
 * item, and zero means no choice.
 */
#include "win32/peers/menu_peer.h"

#include "win32/peers/window.h"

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
  // Counted before the visibility test, so hidden items still use up a number: with the second of
  // three items hidden, the third keeps command 3.
  UINT_PTR command = 0;
  for (const ui::TMenuItem* item : menu_.Items()) {
    ++command;
    if (!item->Visible()) {
      continue;
    }
    if (item->IsLine()) {
      AppendMenuA(menu.Get(), MF_SEPARATOR, 0, nullptr);
    } else {
      const UINT flags = MF_STRING | (item->Enabled() ? 0U : MF_GRAYED) | (item->Checked() ? MF_CHECKED : 0U);
      AppendMenuA(menu.Get(), flags, command, item->Caption().c_str());
    }
  }
  return menu;
}

void PopupMenuPeer::Popup() {
  const OwnedMenu menu = MakeMenu();
  if (!menu) {
    return;
  }
  const POINT at = Place();
  const UINT chosen = context_.menus.Choose(menu.Get(), owner_, at);
  const std::vector<ui::TMenuItem*>& items = menu_.Items();
  // Zero means the menu closed with no choice; command n is the item at index n - 1.
  if (chosen >= 1 && chosen <= items.size()) {
    items[chosen - 1]->Click();
  }
}

POINT PopupMenuPeer::Place() const {
  const ui::TPopupPlace& place = menu_.Place();
  if (place.kind == ui::TPopupPlace::Kind::ScreenPoint) {
    return POINT{place.point.X, place.point.Y};
  }
  const auto* control = place.control != nullptr ? dynamic_cast<const WindowPeer*>(place.control->Peer()) : nullptr;
  RECT bounds{};
  if (place.kind == ui::TPopupPlace::Kind::BelowControl && control != nullptr &&
      GetWindowRect(control->Handle(), &bounds) != FALSE) {
    return POINT{bounds.left, bounds.bottom};
  }
  // The pointer's position is the fallback when the place is not below a control, the control has
  // no window peer, or its rectangle cannot be read.
  POINT pointer{};
  GetCursorPos(&pointer);
  return pointer;
}

UINT TrackedMenus::Choose(HMENU menu, HWND owner, POINT screenPoint) {
  // The owner must be in front for the menu to close when the user clicks elsewhere.
  SetForegroundWindow(owner);
  const BOOL chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
                                     screenPoint.x, screenPoint.y, 0, owner, nullptr);
  PostMessageA(owner, WM_NULL, 0, 0);
  // With TPM_RETURNCMD the BOOL carries the chosen command id, or zero, rather than a success
  // flag.
  return static_cast<UINT>(chosen);
}

}  // namespace portolan::win32::peers
