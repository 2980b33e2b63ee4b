#pragma once
// The peers of the plain controls: panels, labels, glyph buttons, check boxes
// and pictures.

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "qt/control_peer.h"
#include "ui/check_box.h"
#include "ui/glyph_button.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/panel.h"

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

// A picture shown unscaled at the control's place.
class ImagePeer final : public ControlPeer<QLabel> {
 public:
  ImagePeer(ui::TImage& image, QWidget* parent, PeerContext& context);
};

}  // namespace portolan::qt
