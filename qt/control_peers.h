#pragma once
// The peers of the plain controls: panels, labels, glyph buttons, check boxes,
// pictures, edit boxes and shapes.

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "qt/control_peer.h"
#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/glyph_button.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/shape.h"

namespace portolan::qt {

// A coloured panel; a bevel width gives it a raised edge that wide.
class PanelPeer final : public ControlPeer<QFrame> {
 public:
  PanelPeer(ui::TPanel& panel, QWidget* parent, PeerContext& context);
};

// A label shows its caption as plain text, within its bounds as the label
// aligns it. An auto-sized label's width is that of its caption in its
// font, measured here and given to the label, which lines the others up. A
// click on it is the label's click.
class LabelPeer final : public ControlPeer<QLabel> {
 public:
  LabelPeer(ui::TLabel& label, QWidget* parent, PeerContext& context);

 protected:
  void ShowCaption() override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  ui::TLabel& label_;
};

// A push button with the caption and the glyph of the button: the strip's
// normal picture, its disabled one while the button is disabled. The faces
// are the button's colours: the face, a frame in the hot-track colour under
// the mouse and in the highlight colour while it has the focus.
class GlyphButtonPeer final : public ControlPeer<QPushButton> {
 public:
  GlyphButtonPeer(ui::TGlyphButton& button, QWidget* parent, PeerContext& context);

 protected:
  void ShowCaption() override;
};

// A check box. Only the user's clicks are reported (Qt's `clicked`, never
// `toggled`): a state set in code is shown and not reported back.
class CheckBoxPeer final : public ControlPeer<QCheckBox> {
 public:
  CheckBoxPeer(ui::TCheckBox& box, QWidget* parent, PeerContext& context);

 protected:
  void ShowCaption() override;
  void ShowOwnState() override;
  void ShowOwn(ui::TChange what) override;

 private:
  ui::TCheckBox& box_;
};

// A picture shown unscaled at the control's place, or the image's icon
// instead where it holds one: drawn whole at the image's size from its
// top-left corner, what lies beneath showing where the icon is clear.
class ImagePeer final : public ControlPeer<QLabel> {
 public:
  ImagePeer(ui::TImage& image, QWidget* parent, PeerContext& context);

 protected:
  void ShowOwnState() override;
  void ShowOwn(ui::TChange what) override;

 private:
  ui::TImage& image_;
};

// A one-line edit box that shows its text from the start: read-only where
// the edit is, without a frame where it is flat, the edit's colour behind
// the text, its hint in grey while it is empty. What the user types goes
// back to the edit as its text. Escape, Enter and Down go to the edit where
// it has a key handler; Ctrl and the edit's key, anywhere in the window,
// ask the edit for the focus, which the box takes with its text selected.
class EditPeer final : public ControlPeer<QLineEdit> {
 public:
  EditPeer(ui::TEdit& edit, QWidget* parent, PeerContext& context);

 protected:
  void ShowCaption() override;
  void ShowOwn(ui::TChange what) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ui::TEdit& edit_;
};

// The outline of the shape's bounds, one pixel wide in its pen colour; the
// inside stays clear.
class ShapePeer final : public ControlPeer<QWidget> {
 public:
  ShapePeer(ui::TShape& shape, QWidget* parent, PeerContext& context);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ui::TShape& shape_;
};

}  // namespace portolan::qt
