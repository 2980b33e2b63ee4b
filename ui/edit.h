#pragma once
// An edit box: one line of text. Its text is its caption; a change notifies
// TChange::Caption like any caption and runs the change handler, whether the
// user typed it or code set it; setting the text it already has runs
// nothing. The user may select and copy the text, and change it unless the
// box is read-only: the native peer then hands the new text back through
// SetText. A flat box has no 3-D frame.

#include <string>
#include <utility>

#include "ui/control.h"

namespace portolan::ui {

class TEdit final : public TControl {
 public:
  using TControl::TControl;

  const std::string& Text() const { return Caption(); }
  void SetText(std::string text) {
    if (text == Caption()) {
      return;
    }
    SetCaption(std::move(text));
    if (OnChange) {
      OnChange(*this);
    }
  }
  bool ReadOnly() const { return readOnly_; }
  bool Flat() const { return flat_; }

  void Load(const TControlDesc& desc) override {
    TControl::Load(desc);
    readOnly_ = desc.readOnly;
    flat_ = desc.flat;
  }

  // The text changed.
  TNotifyEvent OnChange;

 private:
  bool readOnly_ = false;
  bool flat_ = false;
};

}  // namespace portolan::ui
