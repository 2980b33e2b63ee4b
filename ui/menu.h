#pragma once
// Popup menus and their items. An item has a caption, where "&" marks the
// accelerator letter and "-" makes the item a separator, an enabled state,
// a visible state, a tag, and, where it is a check item, a check mark; a
// click on it, by the user or in code, runs its command only while it is
// enabled. A popup menu asks its native peer to show it at the mouse
// pointer, at a point of the screen, or below a control; the peer shows the
// visible items and turns the user's choice into the item's Click.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/component.h"
#include "ui/graphics.h"

namespace portolan::ui {

struct TMenuItemDesc {
  std::string_view name{};
  std::string_view caption{};
  bool enabled = true;
  bool checkItem = false;  // shows a check mark while checked
  bool checked = false;
  int tag = 0;
  std::string_view onClick{};
};

class TMenuItem final : public TComponent {
 public:
  using TComponent::TComponent;

  const std::string& Caption() const { return caption_; }
  bool IsLine() const { return caption_ == "-"; }
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) {
    if (enabled != enabled_) {
      enabled_ = enabled;
      Changed(TChange::Enabled);
    }
  }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  bool IsCheckItem() const { return checkItem_; }
  bool Checked() const { return checked_; }
  void SetChecked(bool checked) { checked_ = checked; }
  int Tag() const { return tag_; }

  void Click() {
    if (enabled_ && OnClick) {
      OnClick(*this);
    }
  }
  TNotifyEvent OnClick;

  void Load(const TMenuItemDesc& desc) {
    caption_ = desc.caption;
    enabled_ = desc.enabled;
    checkItem_ = desc.checkItem;
    checked_ = desc.checked;
    tag_ = desc.tag;
  }

 private:
  std::string caption_;
  bool enabled_ = true;
  bool visible_ = true;
  bool checkItem_ = false;
  bool checked_ = false;
  int tag_ = 0;
};

class TControl;

// Where a popup menu is shown: at the mouse pointer, with its top left
// corner at a point of the screen, or below a control, its left edges lined
// up.
struct TPopupPlace {
  enum class Kind { Pointer, ScreenPoint, BelowControl };
  Kind kind = Kind::Pointer;
  TPoint point{};
  const TControl* control = nullptr;
};

class TPopupMenu final : public TComponent {
 public:
  using TComponent::TComponent;

  const std::vector<TMenuItem*>& Items() const { return items_; }
  void Add(TMenuItem& item) { items_.push_back(&item); }

  // Shows the menu through the native peer, which returns once the menu
  // has closed: at the mouse pointer, at a point of the screen, or below a
  // control of the menu's form.
  void Popup() { Show({}); }
  void Popup(TPoint screenPoint) { Show({.kind = TPopupPlace::Kind::ScreenPoint, .point = screenPoint}); }
  void PopupBelow(const TControl& control) { Show({.kind = TPopupPlace::Kind::BelowControl, .control = &control}); }
  // Where the menu was last asked to be shown.
  const TPopupPlace& Place() const { return place_; }

 private:
  void Show(TPopupPlace place) {
    place_ = place;
    Changed(TChange::Popup);
  }

  std::vector<TMenuItem*> items_;
  TPopupPlace place_;
};

}  // namespace portolan::ui
