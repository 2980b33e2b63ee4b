#pragma once
// A check box: a caption, a checked state and a click handler. A change of
// the state made in code runs the click handler exactly as the user's click
// does; setting the state it already has runs nothing. The native peer
// learns of the new state before the handler runs, and shows it without
// reporting it back as a click.

#include "ui/control.h"

namespace portolan::ui {

class TCheckBox final : public TControl {
 public:
  using TControl::TControl;

  bool Checked() const { return checked_; }
  void SetChecked(bool checked) {
    if (checked == checked_) {
      return;
    }
    checked_ = checked;
    Changed(TChange::Checked);
    TControl::Click();
  }

  // The user's click: the state turns over.
  void Click() override { SetChecked(!checked_); }

  void Load(const TControlDesc& desc) override {
    TControl::Load(desc);
    checked_ = desc.checked;
  }

 private:
  bool checked_ = false;
};

}  // namespace portolan::ui
