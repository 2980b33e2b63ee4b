/*
 * Builds the dialog for each form that is opened and routes the dialog's life through that form.
 * MakeWindow wraps a DialogPeer in a DialogWindow that deletes it. The peer shows the form and its
 * controls, and Changed applies the form's changes. Closing goes one way: reject asks the form,
 * and done ends the dialog only when the form reports Closed.
 */
#include "qt/dialog_peer.h"

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>

#include "qt/look.h"

namespace portolan::qt {
namespace {

// The dialog goes with the object, unless its owner's window took it first.
class DialogWindow final : public ui::FormWindow {
 public:
  explicit DialogWindow(std::unique_ptr<DialogPeer> dialog) : dialog_(dialog.release()) {}
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;
  // The owner deletes the dialog along with itself as its Qt parent; the QPointer is then null and
  // this delete does nothing.
  ~DialogWindow() override { delete dialog_.data(); }

 private:
  QPointer<DialogPeer> dialog_;
};

}  // namespace

DialogPeer::DialogPeer(ui::TForm& form, QWidget* owner, PeerContext& context)
    : QDialog(owner), form_(form), context_(context), components_(form, this, context) {
  ShowFormLook(*this, form);
  // CustomizeWindowHint with only these hints leaves out the minimise and maximise buttons.
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  if (form.BorderStyle() == ui::TBorderStyle::Dialog) {
    flags |= Qt::MSWindowsFixedSizeDialogHint;
  }
  setWindowFlags(flags);
  setSizeGripEnabled(false);
  MakeControlPeers(form, this, context);
  ShowTabOrder(form, *this);
  // A first placement from the size alone; showEvent repeats it once.
  PlaceOnDesktop(*this, form_, parentWidget());
  // Registered last, so the form reaches the peer only once its controls exist; the destructor
  // clears it before the peer is gone.
  form_.SetPeer(this);
}

DialogPeer::~DialogPeer() { form_.SetPeer(nullptr); }

void DialogPeer::reject() {
  // QDialog::reject is not called, so the dialog stays open unless the form's close leads to the
  // Closed change.
  Guard(context_.errors, [this] { form_.Close(); });
}

void DialogPeer::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (form_.BorderStyle() != ui::TBorderStyle::Dialog) {
    Guard(context_.errors, [this] { form_.SetClientSize(width(), height()); });
  }
}

void DialogPeer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!placed_) {
    placed_ = true;
    PlaceOnDesktop(*this, form_, parentWidget());
  }
}

void DialogPeer::Changed(ui::TChange what) {
  switch (what) {
    case ui::TChange::Caption:
      setWindowTitle(FromText(form_.Caption()));
      break;
    case ui::TChange::Enabled:
      setEnabled(form_.Enabled());
      break;
    case ui::TChange::ShowModal:
      RunModal();
      break;
    case ui::TChange::Closed:
      done(QDialog::Accepted);
      break;
    default:
      break;
  }
}

// The form's handlers run inside the dialog's own event loop, each guarded
// where Qt calls it.
void DialogPeer::RunModal() {
  if (!isVisible()) {
    // exec is reached only while the dialog is hidden, so a ShowModal while it already runs starts
    // no second loop; exec returns after done.
    exec();
  }
}

std::unique_ptr<ui::FormWindow> QtFormWindows::MakeWindow(ui::TForm& form) {
  if (context_ == nullptr) {
    // Null until SetOwner has given a context.
    return nullptr;
  }
  return std::make_unique<DialogWindow>(std::make_unique<DialogPeer>(form, owner_.data(), *context_));
}

std::vector<ui::TBounds> QtFormWindows::Screens() {
  std::vector<ui::TBounds> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect area = screen->availableGeometry();
    screens.push_back(ui::TBounds{area.x(), area.y(), area.width(), area.height()});
  }
  return screens;
}

}  // namespace portolan::qt
