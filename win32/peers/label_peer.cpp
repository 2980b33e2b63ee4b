/*
 * Shows a label as a native static window. While the label is auto-sized, its width is kept in
 * step with the caption, both on creation and on each caption change. Its clicks, text colour and
 * cursor are handled by OnCommand, OnControlColor and OnSetCursor.
 */
#include "win32/peers/label_peer.h"

namespace portolan::win32::peers {
namespace {

DWORD AlignmentStyle(const ui::TLabel& label) {
  DWORD style = label.CentreVertically() ? SS_CENTERIMAGE : 0U;
  switch (label.Alignment()) {
    case ui::TAlignment::RightJustify:
      return style | SS_RIGHT;
    case ui::TAlignment::Center:
      return style | SS_CENTER;
    case ui::TAlignment::LeftJustify:
      break;
  }
  return style | SS_LEFT;
}

}  // namespace

LabelPeer::LabelPeer(ui::TLabel& label, PeerContext& context, HWND parent)
    : ControlPeer(label, context), label_(label) {
  // SS_NOTIFY makes the static report the clicks that OnCommand turns into the label's click, and
  // SS_NOPREFIX shows an ampersand as written.
  CreateStandard("STATIC", CommonStyle() | AlignmentStyle(label) | SS_NOPREFIX | SS_NOTIFY, 0,
                 label.Caption().c_str(), parent, NativeBounds());
  AttachToControl();
  // The width is fitted only after the window exists, since the text is measured in its font.
  FitWidth();
}

void LabelPeer::Changed(ui::TChange what) {
  ControlPeer::Changed(what);
  if (what == ui::TChange::Caption) {
    FitWidth();
    InvalidateRect(Handle(), nullptr, TRUE);
  }
}

void LabelPeer::FitWidth() {
  if (label_.AutoSize()) {
    // The caption's width in display pixels is turned back into design pixels before the label is
    // told it.
    label_.SetWidth(Context().dpi.UnscaleUp(TextExtent(Font(), label_.Caption()).cx));
  }
}

std::optional<LRESULT> LabelPeer::OnCommand(WORD code) {
  if (code == STN_CLICKED && IsWindowEnabled(Handle()) != FALSE) {
    label_.Click();
    return 0;
  }
  return std::nullopt;
}

// A disabled label is greyed, whatever its font's colour.
HBRUSH LabelPeer::OnControlColor(HDC dc) {
  SetTextColor(dc, label_.Enabled() ? ToColorRef(label_.Font().Color, GetSysColor(COLOR_WINDOWTEXT))
                                    : GetSysColor(COLOR_GRAYTEXT));
  return nullptr;
}

bool LabelPeer::OnSetCursor() {
  // Only the hand cursor is set here; for any other cursor, false is returned.
  if (label_.Cursor() != ui::TCursor::HandPoint) {
    return false;
  }
  SetCursor(LoadCursorA(nullptr, IDC_HAND));
  return true;
}

}  // namespace portolan::win32::peers
