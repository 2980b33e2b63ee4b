#pragma once
// The windows of the forms the main window opens while it runs, such as the
// details dialog: a QDialog over the form with the peers of its controls,
// timers and menus, standing over the window that opened it. It shows the
// form's caption, colour, font and client size (fixed for a dialog's border,
// which has no minimise or maximise button) and is placed as the form says.
// Asked to show modally, it runs until the form reports that it has closed;
// every way the user closes it (Escape, the close box, the window manager)
// is a close request to the form, which decides.

#include <QDialog>
#include <QPointer>
#include <memory>
#include <vector>

#include "qt/form_peers.h"
#include "qt/peer_context.h"
#include "ui/form_window.h"

namespace portolan::qt {

class DialogPeer final : public QDialog, private ui::TPeer {
 public:
  DialogPeer(ui::TForm& form, QWidget* owner, PeerContext& context);
  DialogPeer(const DialogPeer&) = delete;
  DialogPeer& operator=(const DialogPeer&) = delete;
  ~DialogPeer() override;

  // Escape and the close box end a QDialog through here.
  void reject() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void Changed(ui::TChange what) override;
  void RunModal();

  ui::TForm& form_;
  PeerContext& context_;
  ComponentPeers components_;
  bool placed_ = false;  // over its owner, once the window's frame is known
};

// Makes a DialogPeer for each form it is asked for, once the window the
// dialogs stand over and their peers' context are known; until then it
// makes none.
class QtFormWindows final : public ui::FormWindows {
 public:
  // Both outlive every window made.
  void SetOwner(QWidget* owner, PeerContext* context) {
    owner_ = owner;
    context_ = context;
  }

  std::unique_ptr<ui::FormWindow> MakeWindow(ui::TForm& form) override;
  // Each screen's available geometry.
  std::vector<ui::TBounds> Screens() override;

 private:
  QPointer<QWidget> owner_;
  PeerContext* context_ = nullptr;
};

}  // namespace portolan::qt
