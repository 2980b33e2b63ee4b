#pragma once
// The peers of the components that are not controls: the timer and the
// popup menu. The window's peer owns them.

#include <QTimer>
#include <QWidget>

#include "qt/peer_context.h"
#include "ui/menu.h"
#include "ui/timer.h"

namespace portolan::qt {

// A QTimer that runs while the timer is enabled, every Interval
// milliseconds, counted anew whenever it is enabled or its interval changes.
class TimerPeer final : private ui::TPeer {
 public:
  TimerPeer(ui::TTimer& timer, PeerContext& context);
  TimerPeer(const TimerPeer&) = delete;
  TimerPeer& operator=(const TimerPeer&) = delete;
  ~TimerPeer() { timer_.SetPeer(nullptr); }

  const QTimer& Native() const { return native_; }

 private:
  void Changed(ui::TChange what) override;
  void Follow();

  ui::TTimer& timer_;
  QTimer native_;
};

// Shows the menu when it asks to pop up: a QMenu made of its visible items
// as they are now (greyed where disabled, checked where checked, "&"
// marking accelerators, "-" a separator), where the menu asks, through the
// presenter. The chosen item is clicked once the menu has closed.
class MenuPeer final : private ui::TPeer {
 public:
  MenuPeer(ui::TPopupMenu& menu, QWidget* window, PeerContext& context);
  MenuPeer(const MenuPeer&) = delete;
  MenuPeer& operator=(const MenuPeer&) = delete;
  ~MenuPeer() { menu_.SetPeer(nullptr); }

 private:
  void Changed(ui::TChange what) override;
  void Show();
  // The screen point of the menu's top left corner.
  QPoint Place() const;

  ui::TPopupMenu& menu_;
  QWidget* window_;
  PeerContext& context_;
};

}  // namespace portolan::qt
