#pragma once
// Popup menus and their items. An item has a caption, where "&" marks the
// accelerator letter and "-" makes the item a separator, and an enabled
// state; a click on it, by the user or in code, runs its command only while
// it is enabled. A popup menu asks its native peer to show it at the mouse
// pointer; the peer turns the user's choice into the item's Click.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/component.h"

namespace portolan::ui {

struct TMenuItemDesc {
  std::string_view name{};
  std::string_view caption{};
  bool enabled = true;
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

  void Click() {
    if (enabled_ && OnClick) {
      OnClick(*this);
    }
  }
  TNotifyEvent OnClick;

  void Load(const TMenuItemDesc& desc) {
    caption_ = desc.caption;
    enabled_ = desc.enabled;
  }

 private:
  std::string caption_;
  bool enabled_ = true;
};

class TPopupMenu final : public TComponent {
 public:
  using TComponent::TComponent;

  const std::vector<TMenuItem*>& Items() const { return items_; }
  void Add(TMenuItem& item) { items_.push_back(&item); }

  // Shows the menu at the mouse pointer, through the native peer, which
  // returns once the menu has closed.
  void Popup() { Changed(TChange::Popup); }

 private:
  std::vector<TMenuItem*> items_;
};

}  // namespace portolan::ui
