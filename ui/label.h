#pragma once
// A label: a caption shown as text. An auto-sized label is as wide as its
// caption: its native peer measures the text and sets the width, since only
// the toolkit knows the font's metrics.

#include "ui/control.h"

namespace portolan::ui {

class TLabel final : public TControl {
 public:
  using TControl::TControl;

  bool AutoSize() const { return autoSize_; }
  // Where the text stands within the label's bounds.
  TAlignment Alignment() const { return alignment_; }
  bool CentreVertically() const { return centreVertically_; }

  void Load(const TControlDesc& desc) override {
    TControl::Load(desc);
    autoSize_ = desc.autoSize;
    alignment_ = desc.alignment;
    centreVertically_ = desc.centreVertically;
  }

 private:
  bool autoSize_ = false;
  TAlignment alignment_ = TAlignment::LeftJustify;
  bool centreVertically_ = false;
};

}  // namespace portolan::ui
