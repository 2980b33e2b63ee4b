#include "win32/peers/timer_peer.h"

namespace portolan::win32::peers {

TimerPeer::TimerPeer(ui::TTimer& timer, FormPeer& form, UINT_PTR id, const ErrorDisplay& errors)
    : timer_(timer), form_(form), id_(id) {
  // A tick inside an error box's message loop would run into the same error
  // and open a box inside the box.
  form_.SetTimerHandler(id_, [this, &errors] {
    if (!errors.BoxOpen()) {
      timer_.Tick();
    }
  });
  timer_.SetPeer(this);
  if (timer_.Enabled()) {
    Start();
  }
}

TimerPeer::~TimerPeer() {
  timer_.SetPeer(nullptr);
  Stop();
  form_.SetTimerHandler(id_, [] {});
}

void TimerPeer::Changed(ui::TChange what) {
  if (what != ui::TChange::Enabled && what != ui::TChange::Interval) {
    return;
  }
  Stop();
  if (timer_.Enabled()) {
    Start();
  }
}

void TimerPeer::Start() {
  const UINT interval = timer_.Interval() > 0 ? static_cast<UINT>(timer_.Interval()) : USER_TIMER_MINIMUM;
  running_ = SetTimer(form_.Handle(), id_, interval, nullptr) != 0;
}

void TimerPeer::Stop() {
  if (running_) {
    KillTimer(form_.Handle(), id_);
    running_ = false;
  }
}

}  // namespace portolan::win32::peers
