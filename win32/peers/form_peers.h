#pragma once
// The native peers of a whole form: its window, a peer for every control
// inside it (panels, labels, glyph buttons, check boxes, pictures, shapes,
// edit boxes, tree lists), its timers and its popup menus, made after the
// form was created (they read the whole state as they attach) and taken
// apart children first. The Tab key walks the controls in their tab order,
// and the first of them that can take the focus has it when the form is
// first shown; a form without one starts in its first list. Alt and a
// glyph button's key click that button; Ctrl and an edit box's key put the
// focus in that box. A control of a kind no peer is made
// for is a fault of the program (std::logic_error), as the peers are made.
// Also the message loop, which runs until the form closes.

#include <memory>
#include <vector>

#include "ui/form.h"
#include "win32/peers/context.h"
#include "win32/peers/control_peer.h"
#include "win32/peers/form_peer.h"
#include "win32/peers/menu_peer.h"
#include "win32/peers/timer_peer.h"

namespace portolan::win32::peers {

class FormPeers {
 public:
  // `owner`: the window the form belongs to, null for none.
  FormPeers(ui::TForm& form, PeerContext& context, HWND owner = nullptr);
  FormPeers(const FormPeers&) = delete;
  FormPeers& operator=(const FormPeers&) = delete;
  ~FormPeers();

  HWND FormWindow() const { return form_->Handle(); }
  // The window that shows a control; null for none.
  HWND WindowOf(const ui::TComponent& component) const;
  // The peer of a control, of the kind asked; null for none.
  template <typename Peer>
  Peer* PeerOf(const ui::TComponent& component) const {
    return dynamic_cast<Peer*>(component.Peer());
  }

  void Show(int showCommand);
  bool Closed() const { return form_->Closed(); }
  // Dispatches messages until the form has closed or the session ends;
  // answers the program's exit code.
  int RunMessageLoop();
  // A message of the loop that Alt and a button's key make (WM_SYSCHAR):
  // clicks the enabled button of that key and answers true; false for any
  // other message.
  bool TranslateAltKey(const MSG& message);
  // A key pressed with Ctrl held (WM_KEYDOWN): puts the focus in the edit
  // box of that key and answers true; false for any other message.
  bool TranslateCtrlKey(const MSG& message);

 private:
  void AddControls(ui::TControl& parent, HWND parentWindow);
  void AddComponents(ui::TComponent& owner);
  void ShowTabOrder();
  // The peers of the menus, the timers and the controls (children first);
  // the form's window goes after them.
  void TakeApart() noexcept;

  PeerContext& context_;
  std::unique_ptr<FormPeer> form_;
  std::vector<std::unique_ptr<ControlPeer>> controls_;  // parents before their children
  std::vector<std::unique_ptr<TimerPeer>> timers_;
  std::vector<std::unique_ptr<PopupMenuPeer>> menus_;
};

}  // namespace portolan::win32::peers
