#pragma once
// A picture on a form, shown or kept out of sight to be drawn elsewhere.

#include "ui/control.h"

namespace portolan::ui {

class TImage final : public TControl {
 public:
  using TControl::TControl;

  const TPicture& Picture() const { return picture_; }

  void Load(const TControlDesc& desc) override {
    TControl::Load(desc);
    picture_ = desc.picture;
  }

 private:
  TPicture picture_;
};

}  // namespace portolan::ui
