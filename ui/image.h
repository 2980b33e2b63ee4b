#pragma once
// A picture on a form, shown or kept out of sight to be drawn elsewhere. An
// image may hold an icon instead, a copy of its own that goes with the image:
// the icon is drawn whole and unscaled with its top-left corner at the
// image's top-left corner, over what lies beneath it where it is clear.

#include <utility>

#include "ui/control.h"
#include "ui/image_list.h"

namespace portolan::ui {

class TImage final : public TControl {
 public:
  using TControl::TControl;

  const TPicture& Picture() const { return picture_; }

  // The icon shown, empty while the image shows its picture.
  const TIcon& Icon() const { return icon_; }
  // Takes the icon to show, releasing the one held before; an empty icon
  // leaves the picture showing.
  void SetIcon(TIcon icon) {
    icon_ = std::move(icon);
    Changed(TChange::Invalidate);
  }

  void Load(const TControlDesc& desc) override {
    TControl::Load(desc);
    picture_ = desc.picture;
  }

 private:
  TPicture picture_;
  TIcon icon_;
};

}  // namespace portolan::ui
