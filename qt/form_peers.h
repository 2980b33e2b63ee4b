#pragma once
// The window of a form, and the peers of everything the form holds: each
// control gets the peer of its kind inside its parent's widget, each timer
// and popup menu of the form its peer. The window shows the form's caption,
// client size (the user's resizing goes back to the form), minimum size
// (frame included), colour, font, place on the desktop and stay-on-top
// state. A form with a place of its own stands there, at its normal size,
// maximised where the form says so, and the user's moves, resizes and
// maximising go back to the form as its placement. A close request (the
// close button, the window manager, the end of the session) asks the form,
// which may refuse it; once the form has closed, the window goes and
// `OnClosed` runs.
//
// The window must go before the form: it is made after the form's create
// handler has run and reads the whole state as it attaches.

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "qt/component_peers.h"
#include "qt/peer_context.h"
#include "ui/form.h"

namespace portolan::qt {

// The peers of a form's timers and popup menus, made when it is made.
struct ComponentPeers {
  ComponentPeers(ui::TForm& form, QWidget* window, PeerContext& context);

  std::vector<std::unique_ptr<TimerPeer>> timers;
  std::vector<std::unique_ptr<MenuPeer>> menus;
};

// The peers of every control on `parent` and on its children, each inside
// the widget of its own parent; `widget` is the one of `parent`. A control of
// a kind that has no peer is a fault of the program: it throws.
void MakeControlPeers(ui::TControl& parent, QWidget* widget, PeerContext& context);

// The form's caption, font, colour and, for a dialog's border, its fixed
// client size.
void ShowFormLook(QWidget& window, const ui::TForm& form);

// The controls that take the focus, in the order the Tab key walks them by
// their tab order; the first of them has the focus when the window shows.
// Controls without a tab order keep the focus Qt gives their kind.
void ShowTabOrder(const ui::TForm& form, QWidget& window);

// Moves the window, frame included where it has one by now, to the middle of
// its owner's window or of the screen, as the form's position says.
void PlaceOnDesktop(QWidget& window, const ui::TForm& form, const QWidget* owner);

class FormPeer final : public QWidget, private ui::TPeer {
 public:
  FormPeer(ui::TForm& form, PeerContext& context);
  FormPeer(const FormPeer&) = delete;
  FormPeer& operator=(const FormPeer&) = delete;
  ~FormPeer() override;

  // The peer of a timer of the form; null where it has no such timer.
  const TimerPeer* TimerOf(const ui::TTimer& timer) const;

  std::function<void()> OnClosed;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Changed(ui::TChange what) override;
  void ShowStayOnTop();
  // The form's normal place and state; a form without a place of its own is
  // placed on the desktop as it is shown.
  void ShowPlacement();
  // Tells the form where the window stands: its normal place only while it
  // is neither maximised nor minimised.
  void ReportPlacement();
  // The form's minimum holds for the whole window: the frame, once the
  // window manager has put one round the window, comes off it.
  void ShowMinimumSize();

  ui::TForm& form_;
  PeerContext& context_;
  ComponentPeers components_;
  bool closed_ = false;
  bool placed_ = false;  // on the desktop, once the window's frame is known
};

// The program's window of a form: the form's create handler runs first; an
// error in it is told through the context's errors, and the window comes all
// the same, as an application's default error handling does.
std::unique_ptr<FormPeer> MakeWindow(ui::TForm& form, PeerContext& context);

}  // namespace portolan::qt
