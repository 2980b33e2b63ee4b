/*
 * Gives the main form a top-level Qt window. The constructor copies the form's look and size,
 * builds a peer for each control, timer and popup menu, places the window, and registers with the
 * form last. Changed then applies the form's changes to the window. resizeEvent and closeEvent
 * carry the user's resizes and close requests back to the form.
 */
#include "qt/form_peer.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <stdexcept>
#include <string>

#include "qt/control_peers.h"
#include "qt/look.h"
#include "qt/tree_peer.h"

namespace portolan::qt {

FormPeer::FormPeer(ui::TForm& form, PeerContext& context) : form_(form), context_(context) {
  setObjectName(FromText(form.Name()));
  setWindowTitle(FromText(form.Caption()));
  setFont(ToQFont(form.Font()));
  QPalette colours = palette();
  colours.setColor(QPalette::Window, ToQColor(form.Color()));
  setPalette(colours);
  setAutoFillBackground(true);
  if (form.BorderStyle() == ui::TBorderStyle::Dialog) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    // A dialog border fixes the size, and ShowMinimumSize then leaves it alone.
    setFixedSize(form.ClientWidth(), form.ClientHeight());
  }
  resize(form.ClientWidth(), form.ClientHeight());
  ShowMinimumSize();
  ShowStayOnTop();
  MakePeers(form, this);
  for (ui::TComponent* component : form.Components()) {
    if (auto* timer = dynamic_cast<ui::TTimer*>(component)) {
      timers_.push_back(std::make_unique<TimerPeer>(*timer, context));
    } else if (auto* menu = dynamic_cast<ui::TPopupMenu*>(component)) {
      menus_.push_back(std::make_unique<MenuPeer>(*menu, this, context));
    }
  }
  PlaceOnDesktop();
  form_.SetPeer(this);
}

FormPeer::~FormPeer() { form_.SetPeer(nullptr); }

const TimerPeer* FormPeer::TimerOf(const ui::TTimer& timer) const {
  for (const auto& peer : timers_) {
    // Matched by name: the first timer peer whose object name equals the timer's name is returned,
    // or null if none does.
    if (peer->Native().objectName() == FromText(timer.Name())) {
      return peer.get();
    }
  }
  return nullptr;
}

void FormPeer::MakePeers(ui::TControl& parent, QWidget* widget) {
  for (ui::TControl* control : parent.Controls()) {
    QWidget* made = nullptr;
    // The first matching cast decides the kind of peer. The widget made becomes the parent of its
    // children's peers, and Qt's parent ownership frees them with the window.
    if (auto* panel = dynamic_cast<ui::TPanel*>(control)) {
      made = new PanelPeer(*panel, widget, context_);
    } else if (auto* label = dynamic_cast<ui::TLabel*>(control)) {
      made = new LabelPeer(*label, widget, context_);
    } else if (auto* button = dynamic_cast<ui::TGlyphButton*>(control)) {
      made = new GlyphButtonPeer(*button, widget, context_);
    } else if (auto* box = dynamic_cast<ui::TCheckBox*>(control)) {
      made = new CheckBoxPeer(*box, widget, context_);
    } else if (auto* image = dynamic_cast<ui::TImage*>(control)) {
      made = new ImagePeer(*image, widget, context_);
    } else if (auto* tree = dynamic_cast<ui::TTreeListBase*>(control)) {
      made = new TreeListPeer(*tree, widget, context_);
    } else {
      // A control of any other kind stops the building with a logic_error that names it.
      throw std::logic_error("no Qt peer for the control " + control->Name());
    }
    MakePeers(*control, made);
  }
}

void FormPeer::Changed(ui::TChange what) {
  switch (what) {
    case ui::TChange::Caption:
      setWindowTitle(FromText(form_.Caption()));
      break;
    case ui::TChange::Bounds:
      // Compared first, so a size the form has just taken from resizeEvent is not applied again.
      if (size() != QSize(form_.ClientWidth(), form_.ClientHeight())) {
        resize(form_.ClientWidth(), form_.ClientHeight());
      }
      break;
    case ui::TChange::StayOnTop:
      ShowStayOnTop();
      break;
    case ui::TChange::Visible:
      setVisible(form_.Visible());
      break;
    case ui::TChange::Enabled:
      setEnabled(form_.Enabled());
      break;
    case ui::TChange::Closed:
      // Set before hide, so any later close event is accepted without asking the form again.
      closed_ = true;
      hide();
      if (OnClosed) {
        OnClosed();
      }
      break;
    default:
      break;
  }
}

void FormPeer::closeEvent(QCloseEvent* event) {
  if (closed_) {
    event->accept();
    return;
  }
  bool closed = false;
  // An exception leaves closed false, so the window stays open after the error is reported.
  Guard(context_.errors, [&] { closed = form_.Close(); });
  if (closed) {
    event->accept();
  } else {
    event->ignore();
  }
}

void FormPeer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Guard(context_.errors, [this] { form_.SetClientSize(width(), height()); });
  // The frame can change, so the minimum is worked out again here and on each move and show.
  ShowMinimumSize();
}

void FormPeer::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  ShowMinimumSize();
}

void FormPeer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ShowMinimumSize();
  if (!placed_) {
    placed_ = true;
    PlaceOnDesktop();
  }
}

void FormPeer::ShowStayOnTop() {
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, form_.StayOnTop());
  // A new flag takes the window down; it comes back where it was.
  if (wasVisible && !isVisible()) {
    show();
  }
}

void FormPeer::ShowMinimumSize() {
  if (form_.BorderStyle() == ui::TBorderStyle::Dialog) {
    return;
  }
  // MinWidth and MinHeight bound the whole window, so the frame's share is taken off. A 400-pixel
  // minimum with 16 pixels of side frame gives a client minimum of 384, never below 0.
  const QSize frame = frameGeometry().size() - geometry().size();
  setMinimumSize(std::max(0, form_.MinWidth() - frame.width()),
                 std::max(0, form_.MinHeight() - frame.height()));
}

void FormPeer::PlaceOnDesktop() {
  const QWidget* owner = parentWidget();
  QRect area;
  if (form_.Position() == ui::TFormPosition::OwnerFormCenter && owner != nullptr) {
    // Where the form asks to be centred on its owner and has one, the centre is that of the
    // owner's whole window, not of the owner widget itself.
    area = owner->window()->frameGeometry();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  // The frame, where the window has one by now, is part of what is centred.
  const QSize whole = frameGeometry().size();
  if (area.isValid()) {
    // On an available area of 0,0 1920x1040, QRect::center gives 959,519, so an 800x600 window
    // goes to 559,219. With no primary screen the area stays invalid and the window is not moved.
    move(area.center() - QPoint(whole.width() / 2, whole.height() / 2));
  }
}

}  // namespace portolan::qt
