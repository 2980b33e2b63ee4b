/*
 * Builds the Qt window for a form and keeps the two in step in both directions. The FormPeer
 * constructor makes the timer and menu peers, applies the look, minimum size and stay-on-top flag,
 * builds a widget peer for every control, chains the tab order and applies the form's placement,
 * and only then registers with the form through SetPeer. Form-side changes arrive through Changed;
 * Qt's close, resize, move, show and state events go back to the form, its handlers run through
 * Guard so their errors reach the context's reporter. `placed_` holds back placement reports until
 * the window stands where it belongs, and `closed_` lets a close event through once the form has
 * already closed.
 */
#include "qt/form_peers.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>

#include "qt/control_peers.h"
#include "qt/look.h"
#include "qt/tree_peer.h"

namespace portolan::qt {
namespace {

// Every control on `parent` and below it, parents before their children.
void CollectControls(const ui::TControl& parent, std::vector<const ui::TControl*>& controls) {
  for (const ui::TControl* control : parent.Controls()) {
    controls.push_back(control);
    // Depth-first, so a parent always precedes its children; ShowTabOrder's multimap keeps this
    // order among controls with equal tab orders.
    CollectControls(*control, controls);
  }
}

}  // namespace

ComponentPeers::ComponentPeers(ui::TForm& form, QWidget* window, PeerContext& context) {
  for (ui::TComponent* component : form.Components()) {
    // Components that are neither timers nor popup menus get no peer and are passed over.
    if (auto* timer = dynamic_cast<ui::TTimer*>(component)) {
      timers.push_back(std::make_unique<TimerPeer>(*timer, context));
    } else if (auto* menu = dynamic_cast<ui::TPopupMenu*>(component)) {
      menus.push_back(std::make_unique<MenuPeer>(*menu, window, context));
    }
  }
}

void MakeControlPeers(ui::TControl& parent, QWidget* widget, PeerContext& context) {
  for (ui::TControl* control : parent.Controls()) {
    // The dynamic_cast chain is tried in order and the first kind that matches makes the peer.
    QWidget* made = nullptr;
    if (auto* panel = dynamic_cast<ui::TPanel*>(control)) {
      made = new PanelPeer(*panel, widget, context);
    } else if (auto* label = dynamic_cast<ui::TLabel*>(control)) {
      made = new LabelPeer(*label, widget, context);
    } else if (auto* button = dynamic_cast<ui::TGlyphButton*>(control)) {
      made = new GlyphButtonPeer(*button, widget, context);
    } else if (auto* box = dynamic_cast<ui::TCheckBox*>(control)) {
      made = new CheckBoxPeer(*box, widget, context);
    } else if (auto* image = dynamic_cast<ui::TImage*>(control)) {
      made = new ImagePeer(*image, widget, context);
    } else if (auto* edit = dynamic_cast<ui::TEdit*>(control)) {
      made = new EditPeer(*edit, widget, context);
    } else if (auto* shape = dynamic_cast<ui::TShape*>(control)) {
      made = new ShapePeer(*shape, widget, context);
    } else if (auto* tree = dynamic_cast<ui::TTreeListBase*>(control)) {
      made = new TreeListPeer(*tree, widget, context);
    } else {
      throw std::logic_error("no Qt peer for the control " + control->Name());
    }
    // The children's peers are made inside this control's own peer, so the widget tree mirrors the
    // control tree.
    MakeControlPeers(*control, made, context);
  }
}

void ShowFormLook(QWidget& window, const ui::TForm& form) {
  window.setObjectName(FromText(form.Name()));
  window.setWindowTitle(FromText(form.Caption()));
  window.setFont(ToQFont(form.Font()));
  QPalette colours = window.palette();
  colours.setColor(QPalette::Window, ToQColor(form.Color()));
  window.setPalette(colours);
  window.setAutoFillBackground(true);
  // A fixed size pins both the minimum and the maximum, so a dialog cannot be resized; the resize
  // that follows sets the size for every other border.
  if (form.BorderStyle() == ui::TBorderStyle::Dialog) {
    window.setFixedSize(form.ClientWidth(), form.ClientHeight());
  }
  window.resize(form.ClientWidth(), form.ClientHeight());
}

void ShowTabOrder(const ui::TForm& form, QWidget& window) {
  std::vector<const ui::TControl*> controls;
  CollectControls(form, controls);
  std::multimap<int, QWidget*> order;
  for (const ui::TControl* control : controls) {
    // A negative tab order keeps the control out of the Tab walk entirely.
    if (control->TabOrder() < 0) {
      continue;
    }
    // findChild searches every descendant by object name, so a control is found only where its
    // peer's object name equals its Name; others are skipped.
    if (auto* widget = window.findChild<QWidget*>(FromText(control->Name()))) {
      order.emplace(control->TabOrder(), widget);
    }
  }
  // Links each widget to the next in key order: tab orders 2, 0, 5 walk 0 → 2 → 5.
  QWidget* previous = nullptr;
  for (const auto& [place, widget] : order) {
    if (previous != nullptr) {
      QWidget::setTabOrder(previous, widget);
    }
    previous = widget;
  }
  // isHidden rather than isVisible, because at construction the window is not shown and no child
  // counts as visible yet; only explicitly hidden or disabled widgets are passed over.
  const auto first = std::find_if(order.begin(), order.end(), [](const auto& entry) {
    return !entry.second->isHidden() && entry.second->isEnabled();
  });
  if (first != order.end()) {
    // In a window not yet active, Qt keeps this as the widget to focus once it becomes active.
    first->second->setFocus(Qt::TabFocusReason);
  }
}

void PlaceOnDesktop(QWidget& window, const ui::TForm& form, const QWidget* owner) {
  QRect area;
  // Only an owner's top-level window is used; any other position, or no owner, centres on the
  // primary screen's area without its panels.
  if (form.Position() == ui::TFormPosition::OwnerFormCenter && owner != nullptr) {
    area = owner->window()->frameGeometry();
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    area = screen->availableGeometry();
  }
  // Centring uses the frame size, matching move(), which places the frame's corner: area 1920×1040
  // at (0,0) has centre (959,519); a frame of 800×600 moves to (559,219).
  const QSize whole = window.frameGeometry().size();
  // Without a primary screen the default QRect stays invalid and the window is not moved.
  if (area.isValid()) {
    window.move(area.center() - QPoint(whole.width() / 2, whole.height() / 2));
  }
}

FormPeer::FormPeer(ui::TForm& form, PeerContext& context)
    : form_(form), context_(context), components_(form, this, context) {
  ShowFormLook(*this, form);
  if (form.BorderStyle() == ui::TBorderStyle::Dialog) {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
  }
  ShowMinimumSize();
  ShowStayOnTop();
  // Controls are made before the tab order, which finds them by name, and ShowPlacement comes
  // after ShowFormLook so the normal place's size wins over the client size.
  MakeControlPeers(form, this, context);
  ShowTabOrder(form, *this);
  ShowPlacement();
  // Registration comes last, so the form reaches this peer only once it is built; the destructor
  // clears it again.
  form_.SetPeer(this);
}

FormPeer::~FormPeer() { form_.SetPeer(nullptr); }

// Matches by object name against the timer's Name; with two timers of one name the first wins.
const TimerPeer* FormPeer::TimerOf(const ui::TTimer& timer) const {
  for (const auto& peer : components_.timers) {
    if (peer->Native().objectName() == FromText(timer.Name())) {
      return peer.get();
    }
  }
  return nullptr;
}

void FormPeer::Changed(ui::TChange what) {
  switch (what) {
    case ui::TChange::Caption:
      setWindowTitle(FromText(form_.Caption()));
      break;
    case ui::TChange::Bounds:
      // Resizes only when the sizes differ, so a Bounds change that merely echoes the window's own
      // size does nothing.
      if (size() != QSize(form_.ClientWidth(), form_.ClientHeight())) {
        resize(form_.ClientWidth(), form_.ClientHeight());
      }
      break;
    case ui::TChange::StayOnTop:
      ShowStayOnTop();
      break;
    case ui::TChange::Placement:
      ShowPlacement();
      break;
    case ui::TChange::Visible:
      setVisible(form_.Visible());
      break;
    case ui::TChange::Enabled:
      setEnabled(form_.Enabled());
      break;
    case ui::TChange::Closed:
      // Set before hide and OnClosed, so a close event arriving afterwards is accepted without
      // asking the form again.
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
  // If Close throws, Guard reports it and `closed` stays false, so the window stays open.
  Guard(context_.errors, [&] { closed = form_.Close(); });
  if (closed) {
    event->accept();
  } else {
    event->ignore();
  }
}

void FormPeer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The user's new client size goes back to the form; the minimum is recomputed because the frame
  // may be known only now.
  Guard(context_.errors, [this] { form_.SetClientSize(width(), height()); });
  ShowMinimumSize();
  ReportPlacement();
}

void FormPeer::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // Recomputed on every move and show: until the window manager frames the window, frameGeometry
  // equals geometry and the frame counts as zero.
  ShowMinimumSize();
  ReportPlacement();
}

void FormPeer::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  ShowMinimumSize();
  // Placed once, on the first show; a form with a corner of its own already set `placed_` in
  // ShowPlacement and is not recentred.
  if (!placed_) {
    placed_ = true;
    // A maximised window is where the desktop puts it.
    if (!isMaximized()) {
      PlaceOnDesktop(*this, form_, parentWidget());
    }
  }
  ReportPlacement();
}

void FormPeer::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) {
    ReportPlacement();
  }
}

void FormPeer::ShowPlacement() {
  const ui::TNormalPlace& place = form_.NormalPlace();
  const bool maximized = form_.WindowState() == ui::TWindowState::Maximized;
  // A maximised window is restored first, so the move and resize below act on its normal geometry.
  if (isMaximized() && !maximized) {
    showNormal();
  }
  // While it stays maximised, the normal place is not applied.
  if (!isMaximized()) {
    if (place.Corner) {
      placed_ = true;
      move(place.Corner->X, place.Corner->Y);
    }
    resize(place.ClientWidth, place.ClientHeight);
  }
  // A window not yet shown takes the state as it is shown.
  setWindowState(maximized ? (windowState() | Qt::WindowMaximized) : (windowState() & ~Qt::WindowMaximized));
}

// Before the window is placed on the desktop, where it stands is not yet its
// place.
void FormPeer::ReportPlacement() {
  // Only a sizeable window reports, and not before it has been placed.
  if (!placed_ || form_.BorderStyle() != ui::TBorderStyle::Sizeable) {
    return;
  }
  const Qt::WindowStates state = windowState();
  const bool maximized = (state & Qt::WindowMaximized) != 0;
  ui::TNormalPlace place = form_.NormalPlace();
  // While maximised, minimised or full screen the form keeps its previous normal place and only
  // the state is reported; Qt keeps the maximised flag on a window minimised from maximised, so
  // that one still reports Maximized.
  if ((state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) == 0) {
    // x() and y() give the frame's corner, the same coordinate ShowPlacement's move takes, while
    // width and height are the client size.
    place = ui::TNormalPlace{ui::TPoint{x(), y()}, width(), height()};
  }
  form_.PlacementShown(place, maximized ? ui::TWindowState::Maximized : ui::TWindowState::Normal);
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
  // Example: frameGeometry 804×630 and geometry 800×600 give a frame of 4×30; MinWidth 300 and
  // MinClientWidth 250 give max(0, 296, 250) = 296, MinHeight 200 gives 170.
  const QSize frame = frameGeometry().size() - geometry().size();
  setMinimumSize(std::max({0, form_.MinWidth() - frame.width(), form_.MinClientWidth()}),
                 std::max(0, form_.MinHeight() - frame.height()));
}

std::unique_ptr<FormPeer> MakeWindow(ui::TForm& form, PeerContext& context) {
  // The create handler runs before the peer reads the form; if it throws, the error is reported
  // and the window is built anyway.
  Guard(context.errors, [&form] { form.DoCreate(); });
  return std::make_unique<FormPeer>(form, context);
}

}  // namespace portolan::qt
