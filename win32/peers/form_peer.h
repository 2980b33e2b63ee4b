#pragma once
// The form: a top-level window of the program's own class whose client area
// is the form's bounds, no smaller than the form's minimum, in the topmost
// band while the form stays on top. It stands at the form's normal place
// where the form has one, else it is centred on the desktop, or over the
// window that owns it where the form asks; a dialog form has a fixed frame.
// A form that is maximised is shown so; the user's moves, resizes and
// maximising of a shown window go back to the form as its placement. A
// close request (the close button, the system menu, Alt+F4, the end of the
// session, Escape in a modal form) is the form's Close; a form that closed
// is taken off the screen. Its timers tick through it.
//
// A modal form runs its own message loop until it closes, with its owner
// disabled meanwhile; messages of the other windows of the thread, such as
// the owner's timers, are still handled.

#include <functional>
#include <map>

#include "ui/form.h"
#include "win32/peers/control_peer.h"
#include "win32/peers/gdi.h"

namespace portolan::win32::peers {

class FormPeer final : public ControlPeer {
 public:
  // `owner`: the window the form belongs to, null for none.
  FormPeer(ui::TForm& form, PeerContext& context, HWND owner = nullptr);

  void Changed(ui::TChange what) override;
  // Whether the form closed.
  bool Closed() const { return closed_; }
  // Where the keyboard focus goes when the window is first activated.
  void SetFirstFocus(HWND window) { lastFocus_ = window; }
  // Runs `tick` at each WM_TIMER of that timer id.
  void SetTimerHandler(UINT_PTR id, std::function<void()> tick) { timers_[id] = std::move(tick); }
  // How to show the window first when the program is asked to show it so:
  // maximised where the form is and nothing else was asked.
  int FirstShowCommand(int asked) const;
  // Tells the form where the shown window stands: its normal place only
  // while it is neither maximised nor minimised.
  void ReportPlacement();

 protected:
  void OnSize(int width, int height) override;
  void OnMove() override;
  void OnGetMinMaxInfo(MINMAXINFO& info) override;
  bool OnClose() override;
  bool OnQueryEndSession() override;
  void OnTimer(UINT_PTR id) override;
  void OnActivate(bool active) override;
  void OnSetFocus() override;
  void OnCommandId(WORD id) override;
  HBRUSH Background() const override { return brush_.Get(); }
  COLORREF BackgroundColor() const override { return brush_.Color(); }

 private:
  DWORD Style() const;
  DWORD ExStyle() const;
  // The whole window's rectangle around a client area of the form's size.
  RECT WindowRect() const;
  void ShowStayOnTop();
  void ShowClientSize();
  void ShowPlacement();
  void RunModal();

  ui::TForm& form_;
  HWND owner_;
  SolidBrush brush_;
  bool closed_ = false;
  bool modal_ = false;
  HWND lastFocus_ = nullptr;
  std::map<UINT_PTR, std::function<void()>> timers_;
};

}  // namespace portolan::win32::peers
