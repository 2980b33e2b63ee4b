/*
 * Builds and runs the native side of one form. It makes a FormPeer, then a peer for each control
 * by walking the control tree depth first, then peers for the form's timers and popup menus. If
 * building throws, the peers made so far are taken apart before the error goes on. Afterwards the
 * controls' z-order is set to their tab order and the first focus is chosen. The message loop
 * offers each message to the Alt and Ctrl shortcuts, then to the dialog manager, and dispatches
 * the rest.
 */
#include "win32/peers/form_peers.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <stdexcept>
#include <string>

#include "ui/check_box.h"
#include "ui/edit.h"
#include "ui/glyph_button.h"
#include "ui/image.h"
#include "ui/label.h"
#include "ui/panel.h"
#include "ui/shape.h"
#include "ui/tree_list.h"
#include "win32/peers/check_box_peer.h"
#include "win32/peers/edit_peer.h"
#include "win32/peers/glyph_button_peer.h"
#include "win32/peers/image_peer.h"
#include "win32/peers/label_peer.h"
#include "win32/peers/list_view_peer.h"
#include "win32/peers/panel_peer.h"
#include "win32/peers/shape_peer.h"

namespace portolan::win32::peers {
namespace {

// The casts are tried in turn and the first match wins, so a class derived from two listed types
// gets the earlier peer; a control of none of them throws.
std::unique_ptr<ControlPeer> MakePeer(ui::TControl& control, PeerContext& context, HWND parent) {
  if (auto* panel = dynamic_cast<ui::TPanel*>(&control)) {
    return std::make_unique<PanelPeer>(*panel, context, parent);
  }
  if (auto* label = dynamic_cast<ui::TLabel*>(&control)) {
    return std::make_unique<LabelPeer>(*label, context, parent);
  }
  if (auto* button = dynamic_cast<ui::TGlyphButton*>(&control)) {
    return std::make_unique<GlyphButtonPeer>(*button, context, parent);
  }
  if (auto* box = dynamic_cast<ui::TCheckBox*>(&control)) {
    return std::make_unique<CheckBoxPeer>(*box, context, parent);
  }
  if (auto* image = dynamic_cast<ui::TImage*>(&control)) {
    return std::make_unique<ImagePeer>(*image, context, parent);
  }
  if (auto* shape = dynamic_cast<ui::TShape*>(&control)) {
    return std::make_unique<ShapePeer>(*shape, context, parent);
  }
  if (auto* edit = dynamic_cast<ui::TEdit*>(&control)) {
    return std::make_unique<EditPeer>(*edit, context, parent);
  }
  if (auto* tree = dynamic_cast<ui::TTreeListBase*>(&control)) {
    return std::make_unique<ListViewPeer>(*tree, context, parent);
  }
  throw std::logic_error("no native peer for the control " + control.Name());
}

}  // namespace

FormPeers::FormPeers(ui::TForm& form, PeerContext& context, HWND owner)
    : context_(context), form_(std::make_unique<FormPeer>(form, context, owner)) {
  try {
    AddControls(form, form_->Handle());
    AddComponents(form);
  } catch (...) {
    TakeApart();
    throw;
  }
  ShowTabOrder();
}

// The dialog manager walks the windows in their z-order: the controls that
// take the focus are put in it by their tab order.
void FormPeers::ShowTabOrder() {
  std::vector<const ControlPeer*> order;
  for (const std::unique_ptr<ControlPeer>& peer : controls_) {
    // A control with a negative tab order stays out of both the ordering and the first focus;
    // equal tab orders keep their creation order.
    if (peer->Control().TabOrder() >= 0) {
      order.push_back(peer.get());
    }
  }
  std::stable_sort(order.begin(), order.end(), [](const ControlPeer* left, const ControlPeer* right) {
    return left->Control().TabOrder() < right->Control().TabOrder();
  });
  std::map<HWND, HWND> lastOfParent;  // siblings share a z-order
  for (const ControlPeer* peer : order) {
    // Each parent's chain starts at HWND_TOP: tab orders 2, 0, 1 under one panel give 0 on top,
    // then 1 after it, then 2, the order the dialog manager tabs in.
    HWND& last = lastOfParent.try_emplace(GetParent(peer->Handle()), HWND_TOP).first->second;
    SetWindowPos(peer->Handle(), last, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    last = peer->Handle();
  }
  const auto first = std::find_if(order.begin(), order.end(), [](const ControlPeer* peer) {
    return peer->Control().Visible() && peer->Control().Enabled();
  });
  if (first != order.end()) {
    form_->SetFirstFocus((*first)->Handle());
    return;
  }
  // With no visible, enabled control in the tab order, the first list view made takes the first
  // focus.
  for (const std::unique_ptr<ControlPeer>& peer : controls_) {
    if (dynamic_cast<ListViewPeer*>(peer.get()) != nullptr) {
      form_->SetFirstFocus(peer->Handle());
      return;
    }
  }
}

FormPeers::~FormPeers() { TakeApart(); }

void FormPeers::TakeApart() noexcept {
  menus_.clear();
  timers_.clear();
  // Menus and timers go first; controls are then destroyed from the last one made back, so each
  // child goes before its parent, since AddControls pushes a parent before its children.
  while (!controls_.empty()) {
    controls_.pop_back();
  }
}

void FormPeers::AddControls(ui::TControl& parent, HWND parentWindow) {
  for (ui::TControl* control : parent.Controls()) {
    // The peer is made before its children, so their windows can be created inside its handle.
    std::unique_ptr<ControlPeer> peer = MakePeer(*control, context_, parentWindow);
    const HWND window = peer->Handle();
    controls_.push_back(std::move(peer));
    AddControls(*control, window);
  }
}

void FormPeers::AddComponents(ui::TComponent& owner) {
  // Timer ids count from 1 within each form, in the order of its components.
  UINT_PTR timerId = 0;
  for (ui::TComponent* component : owner.Components()) {
    if (auto* timer = dynamic_cast<ui::TTimer*>(component)) {
      timers_.push_back(std::make_unique<TimerPeer>(*timer, *form_, ++timerId, context_.errors));
    } else if (auto* menu = dynamic_cast<ui::TPopupMenu*>(component)) {
      menus_.push_back(std::make_unique<PopupMenuPeer>(*menu, context_, form_->Handle()));
    }
  }
}

HWND FormPeers::WindowOf(const ui::TComponent& component) const {
  const auto* peer = dynamic_cast<const WindowPeer*>(component.Peer());
  return peer != nullptr ? peer->Handle() : nullptr;
}

void FormPeers::Show(int showCommand) {
  ShowWindow(form_->Handle(), form_->FirstShowCommand(showCommand));
  UpdateWindow(form_->Handle());
  // Reported only after showing, since ReportPlacement ignores a hidden window.
  form_->ReportPlacement();
}

int FormPeers::RunMessageLoop() {
  MSG message{};
  // The loop returns 0 when the form closes, the exit code of WM_QUIT when that comes, and 1 on a
  // GetMessage error.
  while (!Closed()) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == 0) {
      return static_cast<int>(message.wParam);
    }
    if (got == -1) {
      return 1;
    }
    if (TranslateAltKey(message) || TranslateCtrlKey(message) ||
        IsDialogMessageA(form_->Handle(), &message) != FALSE) {
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}

bool FormPeers::TranslateCtrlKey(const MSG& message) {
  // Ctrl must be held without Alt, so AltGr, which Windows reports as Ctrl and Alt together, is
  // not taken as a shortcut.
  const bool ctrl = GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
  if (message.message != WM_KEYDOWN || !ctrl || message.wParam < 'A' || message.wParam > 'Z') {
    return false;
  }
  // Example: Ctrl+F arrives as wParam 'F' and focuses the first visible, enabled edit whose
  // CtrlKey is 'F'.
  const char key = static_cast<char>(message.wParam);
  for (const std::unique_ptr<ControlPeer>& peer : controls_) {
    auto* edit = dynamic_cast<ui::TEdit*>(&peer->Control());
    if (edit != nullptr && edit->CtrlKey() == key && edit->Visible() && edit->Enabled()) {
      edit->SetFocus();
      return true;
    }
  }
  return false;
}

bool FormPeers::TranslateAltKey(const MSG& message) {
  // WM_SYSCHAR carries the character typed with Alt. Only ASCII is matched, in upper case, so
  // Alt+s and Alt+S both find a button whose AltKey is 'S'.
  if (message.message != WM_SYSCHAR || message.wParam > 0x7F) {
    return false;
  }
  const char key = static_cast<char>(std::toupper(static_cast<int>(message.wParam)));
  for (const std::unique_ptr<ControlPeer>& peer : controls_) {
    const auto* button = dynamic_cast<const ui::TGlyphButton*>(&peer->Control());
    if (button != nullptr && button->AltKey() != 0 && button->AltKey() == key) {
      // Through the control, which clicks only while it is enabled.
      SendMessageA(peer->Handle(), BM_CLICK, 0, 0);
      return true;
    }
  }
  return false;
}

}  // namespace portolan::win32::peers
