/*
 * Makes the peer of each control kind on top of ControlPeer. Each constructor sets the widget's
 * fixed look from the control, connects Qt signals or event handlers to the control's handlers
 * inside Guard so that errors go to the context's reporter, and ends with Attach, which reads the
 * whole state. Later notices reach the ShowCaption, ShowOwnState and ShowOwn overrides. User
 * clicks, typing and keys call into the control, and the control's changes come back as notices.
 */
#include "qt/control_peers.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcut>
#include <optional>

#include "qt/image_lists.h"

namespace portolan::qt {
namespace {

// Formats the colour as "#rrggbb" for use in a style sheet.
QString CssColour(ui::TColor colour) { return ToQColor(colour).name(QColor::HexRgb); }

}  // namespace

PanelPeer::PanelPeer(ui::TPanel& panel, QWidget* parent, PeerContext& context)
    : ControlPeer(panel, parent, context) {
  // A bevel width of zero leaves the panel without a frame.
  if (panel.BevelWidth() > 0) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(panel.BevelWidth());
  }
  Attach();
}

LabelPeer::LabelPeer(ui::TLabel& label, QWidget* parent, PeerContext& context)
    : ControlPeer(label, parent, context), label_(label) {
  // Plain text keeps captions that contain "<" from being read as rich text.
  setTextFormat(Qt::PlainText);
  setAlignment(ToQAlignment(label.Alignment()) |
               (label.CentreVertically() ? Qt::AlignVCenter : Qt::AlignTop));
  Attach();
}

void LabelPeer::ShowCaption() {
  setText(FromText(label_.Caption()));
  if (label_.AutoSize()) {
    // Attach sets the font before it calls ShowCaption, so the width is measured in the control's
    // own font.
    label_.SetWidth(QFontMetrics(font()).horizontalAdvance(text()));
  }
}

void LabelPeer::mouseReleaseEvent(QMouseEvent* event) {
  // A click counts only when the left button is released inside the label, so a press dragged off
  // the label does nothing.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Guard(Errors(), [this] { label_.Click(); });
  }
}

GlyphButtonPeer::GlyphButtonPeer(ui::TGlyphButton& button, QWidget* parent, PeerContext& context)
    : ControlPeer(button, parent, context) {
  setIcon(context.pictures.Glyph(button.Glyph()));
  // The icon is half the glyph's width: a 32-by-16 glyph gives a 16-by-16 icon.
  setIconSize(QSize(button.Glyph().Width / 2, button.Glyph().Height));
  const ui::TColor face = button.Color() == ui::clDefault ? ui::clBtnFace : button.Color();
  const QColor faceColour = ToQColor(face);
  // The pressed face is the face colour made darker by a factor of 1.12 (Qt's darker(112)).
  QString sheet = QString(
                      "QPushButton { background-color: %1; border: 1px solid #a0a0a0; border-radius: 3px;"
                      " padding: 0 4px; }"
                      " QPushButton:pressed { background-color: %2; }")
                      .arg(faceColour.name(), faceColour.darker(112).name());
  // The hover and focus borders are added only where the button sets those colours; otherwise the
  // grey border stays.
  if (button.HotTrackColor() != ui::clDefault) {
    sheet += QString(" QPushButton:hover { border: 1px solid %1; }").arg(CssColour(button.HotTrackColor()));
  }
  if (button.HighlightColor() != ui::clDefault) {
    sheet += QString(" QPushButton:focus { border: 1px solid %1; }").arg(CssColour(button.HighlightColor()));
  }
  setStyleSheet(sheet);
  connect(this, &QPushButton::clicked, this, [this] { Guard(Errors(), [this] { control_.Click(); }); });
  Attach();
}

void GlyphButtonPeer::ShowCaption() {
  setText(FromText(control_.Caption()));
  // A new text sets the button's shortcut to its mnemonic: the Alt key
  // comes after it.
  const char key = static_cast<const ui::TGlyphButton&>(control_).AltKey();
  // Any other key value leaves the shortcut that setText derived from the caption.
  if (key >= 'A' && key <= 'Z') {
    // Qt's key codes of the letters are their capitals' codes.
    setShortcut(QKeySequence(Qt::ALT | static_cast<Qt::Key>(key)));
  }
}

CheckBoxPeer::CheckBoxPeer(ui::TCheckBox& box, QWidget* parent, PeerContext& context)
    : ControlPeer(box, parent, context), box_(box) {
  // Qt has already toggled the box by the time clicked fires, so the control's Click decides the
  // final state.
  connect(this, &QCheckBox::clicked, this, [this] {
    Guard(Errors(), [this] { box_.Click(); });
    // However the handler ended, the box shows the state the control holds.
    setChecked(box_.Checked());
  });
  Attach();
}

void CheckBoxPeer::ShowCaption() { setText(FromText(box_.Caption())); }

void CheckBoxPeer::ShowOwnState() { setChecked(box_.Checked()); }

void CheckBoxPeer::ShowOwn(ui::TChange what) {
  if (what == ui::TChange::Checked) {
    setChecked(box_.Checked());
  }
}

ImagePeer::ImagePeer(ui::TImage& image, QWidget* parent, PeerContext& context)
    : ControlPeer(image, parent, context), image_(image) {
  setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Attach();
}

void ImagePeer::ShowOwnState() {
  // An icon handle takes priority and is scaled to the image's bounds; without one, the picture is
  // shown.
  if (const QIcon* icon = IconOf(image_.Icon().Handle())) {
    setPixmap(icon->pixmap(QSize(image_.Bounds().Width, image_.Bounds().Height)));
  } else {
    setPixmap(Context().pictures.Picture(image_.Picture()));
  }
}

void ImagePeer::ShowOwn(ui::TChange what) {
  if (what == ui::TChange::Invalidate) {
    ShowOwnState();
  }
}

EditPeer::EditPeer(ui::TEdit& edit, QWidget* parent, PeerContext& context)
    : ControlPeer(edit, parent, context), edit_(edit) {
  setReadOnly(edit.ReadOnly());
  setFrame(!edit.Flat());
  setPlaceholderText(FromText(edit.TextHint()));
  if (const char key = edit.CtrlKey(); key >= 'A' && key <= 'Z') {
    // Qt's key codes of the letters are their capitals' codes.
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(key)), this);
    // A window shortcut fires anywhere in the edit's window, so the key focuses the edit even
    // while it does not have focus.
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this] { Guard(Errors(), [this] { edit_.SetFocus(); }); });
  }
  // textEdited fires only on the user's typing, not on setText, so text the control pushes into
  // the widget is not sent back to the control.
  connect(this, &QLineEdit::textEdited, this,
          [this](const QString& text) { Guard(Errors(), [&] { edit_.SetText(ToText(text)); }); });
  Attach();
  // A line edit draws its field in the base colour and its text in the text
  // colour, not in those of a window.
  QPalette colours = palette();
  // The palette is read after Attach, so these Base and Text settings are added on top of the
  // colours ShowColours set.
  if (const QColor field = ToQColor(edit.Color()); field.isValid()) {
    colours.setColor(QPalette::Base, field);
  }
  if (const QColor text = ToQColor(edit.Font().Color); text.isValid()) {
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      colours.setColor(group, QPalette::Text, text);
    }
  }
  setPalette(colours);
}

void EditPeer::ShowCaption() {
  const QString text = FromText(edit_.Text());
  // Skipping an unchanged text keeps the user's cursor where it is if a notice follows their own
  // typing.
  if (text != this->text()) {
    setText(text);
    // Moving the cursor to the start shows the beginning of a new text that is longer than the
    // field.
    setCursorPosition(0);
  }
}

void EditPeer::ShowOwn(ui::TChange what) {
  if (what == ui::TChange::InputFocus) {
    setFocus(Qt::ShortcutFocusReason);
    // Selecting everything on focus means the next keystroke replaces the whole text.
    selectAll();
  }
}

void EditPeer::keyPressEvent(QKeyEvent* event) {
  std::optional<ui::TKey> key;
  switch (event->key()) {
    case Qt::Key_Escape:
      key = ui::TKey::Escape;
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      key = ui::TKey::Enter;
      break;
    case Qt::Key_Down:
      key = ui::TKey::Down;
      break;
    default:
      break;
  }
  // Only Escape, Enter and Down go to the control, and only while it wants keys; every other key,
  // and these keys otherwise, gets the line edit's usual handling.
  if (key && edit_.WantsKeys()) {
    // The accepted event does not propagate to the parent widgets.
    event->accept();
    Guard(Errors(), [this, &key] { edit_.KeyDown(*key); });
    return;
  }
  QLineEdit::keyPressEvent(event);
}

ShapePeer::ShapePeer(ui::TShape& shape, QWidget* parent, PeerContext& context)
    : ControlPeer(shape, parent, context), shape_(shape) {
  Attach();
}

// Only a one-pixel border in the pen colour is drawn and the inside is left unpainted; a 10-by-5
// shape gets lines at x = 0 and 9 and at y = 0 and 4.
void ShapePeer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor pen = ToQColor(shape_.PenColor());
  const int right = width() - 1;
  const int bottom = height() - 1;
  painter.fillRect(0, 0, width(), 1, pen);
  painter.fillRect(0, bottom, width(), 1, pen);
  painter.fillRect(0, 0, 1, height(), pen);
  painter.fillRect(right, 0, 1, height(), pen);
}

}  // namespace portolan::qt
