#pragma once
// A timer: while enabled, its native peer calls Tick every Interval
// milliseconds, counted anew each time it is enabled; a tick of a disabled
// timer runs nothing.

#include <string_view>

#include "ui/component.h"

namespace portolan::ui {

struct TTimerDesc {
  std::string_view name{};
  bool enabled = true;
  int interval = 1000;  // milliseconds
  std::string_view onTimer{};
};

class TTimer final : public TComponent {
 public:
  using TComponent::TComponent;

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled) {
    if (enabled != enabled_) {
      enabled_ = enabled;
      Changed(TChange::Enabled);
    }
  }
  int Interval() const { return interval_; }
  void SetInterval(int interval) {
    if (interval != interval_) {
      interval_ = interval;
      Changed(TChange::Interval);
    }
  }

  void Tick() {
    if (enabled_ && OnTimer) {
      OnTimer(*this);
    }
  }
  TNotifyEvent OnTimer;

  void Load(const TTimerDesc& desc) {
    enabled_ = desc.enabled;
    interval_ = desc.interval;
  }

 private:
  bool enabled_ = true;
  int interval_ = 1000;
};

}  // namespace portolan::ui
