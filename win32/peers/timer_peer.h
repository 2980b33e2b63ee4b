#pragma once
// A timer: a system timer of the form's window that runs while the timer is
// enabled, at its interval counted anew each time it is enabled; each tick
// is the timer's Tick.

#include <windows.h>

#include "ui/timer.h"
#include "win32/peers/form_peer.h"

namespace portolan::win32::peers {

class TimerPeer final : public ui::TPeer {
 public:
  // No tick is run while `errors` has a box open.
  TimerPeer(ui::TTimer& timer, FormPeer& form, UINT_PTR id, const ErrorDisplay& errors);
  TimerPeer(const TimerPeer&) = delete;
  TimerPeer& operator=(const TimerPeer&) = delete;
  ~TimerPeer();

  void Changed(ui::TChange what) override;
  // Whether the system timer runs.
  bool Running() const { return running_; }

 private:
  void Start();
  void Stop();

  ui::TTimer& timer_;
  FormPeer& form_;
  UINT_PTR id_;
  bool running_ = false;
};

}  // namespace portolan::win32::peers
