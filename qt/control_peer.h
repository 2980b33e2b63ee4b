#pragma once
// The peer of a control: a Qt widget of the control's kind, placed at the
// control's bounds within its parent's widget, showing its visibility,
// enabled state, colour, font and cursor. The widget is the peer: it
// attaches when made and detaches when Qt destroys it with its parent.

#include <QPalette>
#include <QWidget>

#include "qt/look.h"
#include "qt/peer_context.h"
#include "ui/control.h"

namespace portolan::qt {

template <typename Widget>
class ControlPeer : public Widget, protected ui::TPeer {
 public:
  ControlPeer(const ControlPeer&) = delete;
  ControlPeer& operator=(const ControlPeer&) = delete;
  ~ControlPeer() override { control_.SetPeer(nullptr); }

 protected:
  ControlPeer(ui::TControl& control, QWidget* parent, PeerContext& context)
      : Widget(parent), control_(control), context_(context) {
    Widget::setObjectName(FromText(control.Name()));
  }

  // The last step of a peer's making: it hears of each change from now on
  // (also of those it makes itself, as a label that measures its caption),
  // and reads the whole state of the control.
  void Attach() {
    control_.SetPeer(this);
    ShowBounds();
    ShowColours();
    Widget::setFont(ToQFont(control_.Font()));
    if (control_.Cursor() == ui::TCursor::HandPoint) {
      Widget::setCursor(Qt::PointingHandCursor);
    }
    Widget::setEnabled(control_.Enabled());
    ShowCaption();
    ShowOwnState();
    Widget::setVisible(control_.Visible());
  }

  void Changed(ui::TChange what) override {
    switch (what) {
      case ui::TChange::Bounds:
        ShowBounds();
        break;
      case ui::TChange::Visible:
        Widget::setVisible(control_.Visible());
        break;
      case ui::TChange::Enabled:
        Widget::setEnabled(control_.Enabled());
        break;
      case ui::TChange::Caption:
        ShowCaption();
        break;
      default:
        ShowOwn(what);
        break;
    }
  }

  virtual void ShowCaption() {}
  // The whole state of the kind's own, as the peer attaches.
  virtual void ShowOwnState() {}
  // A change of the kind's own state.
  virtual void ShowOwn(ui::TChange) {}

  // Background (where the control has a colour of its own) and text colour.
  void ShowColours() {
    QPalette palette = Widget::palette();
    const QColor background = ToQColor(control_.Color());
    if (background.isValid()) {
      palette.setColor(QPalette::Window, background);
      palette.setColor(QPalette::Button, background);
      Widget::setAutoFillBackground(true);
    }
    // A disabled control's text keeps the desktop's greyed colour.
    const QColor text = ToQColor(control_.Font().Color);
    if (text.isValid()) {
      for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::ButtonText, text);
      }
    }
    Widget::setPalette(palette);
  }

  void ShowBounds() {
    const ui::TBounds& bounds = control_.Bounds();
    Widget::setGeometry(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
  }

  ErrorReporter& Errors() const { return context_.errors; }
  PeerContext& Context() const { return context_; }

  ui::TControl& control_;

 private:
  PeerContext& context_;
};

}  // namespace portolan::qt
