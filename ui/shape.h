#pragma once
// A shape: the outline of its bounds drawn with a pen of one colour, one
// pixel wide; a shape one pixel high is a line.

#include "ui/control.h"

namespace portolan::ui {

class TShape final : public TControl {
 public:
  using TControl::TControl;

  TColor PenColor() const { return penColor_; }

  void Load(const TControlDesc& desc) override {
    TControl::Load(desc);
    penColor_ = desc.penColor;
  }

 private:
  TColor penColor_ = clBlack;
};

}  // namespace portolan::ui
