#pragma once
// A panel: a control that holds others, coloured, with an optional raised
// edge inside its bounds.

#include "ui/control.h"

namespace portolan::ui {

class TPanel final : public TControl {
 public:
  using TControl::TControl;
};

}  // namespace portolan::ui
