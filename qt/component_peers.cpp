/*
 * Gives a timer and a popup menu their Qt side. Each peer registers with its component and acts on
 * change notices. The timer peer starts or stops a QTimer to match the timer's Enabled and
 * Interval, and turns each timeout into a guarded Tick. The menu peer builds a fresh QMenu on
 * every Popup notice, runs it through the context's presenter at the place the menu asks for, and
 * then clicks the item whose action came back.
 */
#include "qt/component_peers.h"

#include <QCursor>
#include <QMenu>
#include <utility>
#include <vector>

#include "qt/look.h"

namespace portolan::qt {

TimerPeer::TimerPeer(ui::TTimer& timer, PeerContext& context) : timer_(timer) {
  native_.setObjectName(FromText(timer.Name()));
  QObject::connect(&native_, &QTimer::timeout, &native_,
                   [this, &context] {
                     // A tick inside an error box's event loop would run into the
                     // same error and open a box inside the box.
                     if (!context.errors.BoxOpen()) {
                       Guard(context.errors, [this] { timer_.Tick(); });
                     }
                   });
  // The native timer is brought into line before the peer registers, so it already matches the
  // timer when the first notice arrives.
  Follow();
  timer_.SetPeer(this);
}

void TimerPeer::Changed(ui::TChange what) {
  if (what == ui::TChange::Enabled || what == ui::TChange::Interval) {
    Follow();
  }
}

void TimerPeer::Follow() {
  if (timer_.Enabled()) {
    native_.start(timer_.Interval());
  } else {
    native_.stop();
  }
}

MenuPeer::MenuPeer(ui::TPopupMenu& menu, QWidget* window, PeerContext& context)
    : menu_(menu), window_(window), context_(context) {
  menu_.SetPeer(this);
}

void MenuPeer::Changed(ui::TChange what) {
  if (what == ui::TChange::Popup) {
    Show();
  }
}

void MenuPeer::Show() {
  // The menu lives on the stack and dies when Show returns, so the collected QAction pointers are
  // only compared within this call.
  QMenu shown(window_);
  shown.setObjectName(FromText(menu_.Name()));
  std::vector<std::pair<QAction*, ui::TMenuItem*>> actions;
  for (ui::TMenuItem* item : menu_.Items()) {
    if (!item->Visible()) {
      continue;
    }
    if (item->IsLine()) {
      shown.addSeparator();
      continue;
    }
    QAction* action = shown.addAction(FromText(item->Caption()));
    action->setObjectName(FromText(item->Name()));
    action->setEnabled(item->Enabled());
    action->setCheckable(item->IsCheckItem());
    action->setChecked(item->Checked());
    actions.emplace_back(action, item);
  }
  // Hidden items and separators have no entry in actions, so a chosen value that matches none of
  // them, null included, clicks nothing.
  QAction* chosen = context_.menus.Exec(shown, Place());
  for (const auto& [action, item] : actions) {
    if (action == chosen) {
      item->Click();
    }
  }
}

QPoint MenuPeer::Place() const {
  const ui::TPopupPlace& place = menu_.Place();
  switch (place.kind) {
    case ui::TPopupPlace::Kind::ScreenPoint:
      return {place.point.X, place.point.Y};
    case ui::TPopupPlace::Kind::BelowControl:
      // The control's widget is found by object name, which each control peer takes from its
      // control's name.
      if (const QWidget* control =
              place.control != nullptr ? window_->findChild<QWidget*>(FromText(place.control->Name())) : nullptr) {
        // bottomLeft is (0, height - 1), so adding one row puts the menu just under the control; a
        // 24-pixel-high button gives y = 24.
        return control->mapToGlobal(control->rect().bottomLeft() + QPoint(0, 1));
      }
      break;
    case ui::TPopupPlace::Kind::Pointer:
      break;
  }
  // Used for Pointer, and for BelowControl when there is no control or no widget by that name.
  return QCursor::pos();
}

}  // namespace portolan::qt
