#pragma once
// The form: a top-level window of the program's own class whose client area
// is the form's bounds, centred on the desktop, no smaller than the form's
// minimum, in the topmost band while the form stays on top. A close request
// (the close button, the system menu, Alt+F4, the end of the session) is the
// form's Close; a form that closed is taken off the screen. Its timers tick
// through it.

#include <functional>
#include <map>

#include "ui/form.h"
#include "win32/peers/control_peer.h"
#include "win32/peers/gdi.h"

namespace portolan::win32::peers {

class FormPeer final : public ControlPeer {
 public:
  FormPeer(ui::TForm& form, PeerContext& context);

  void Changed(ui::TChange what) override;
  // Whether the form closed.
  bool Closed() const { return closed_; }
  // Where the keyboard focus goes when the window is first activated.
  void SetFirstFocus(HWND window) { lastFocus_ = window; }
  // Runs `tick` at each WM_TIMER of that timer id.
  void SetTimerHandler(UINT_PTR id, std::function<void()> tick) { timers_[id] = std::move(tick); }

 protected:
  void OnSize(int width, int height) override;
  void OnGetMinMaxInfo(MINMAXINFO& info) override;
  bool OnClose() override;
  bool OnQueryEndSession() override;
  void OnTimer(UINT_PTR id) override;
  void OnActivate(bool active) override;
  void OnSetFocus() override;
  HBRUSH Background() const override { return brush_.Get(); }
  COLORREF BackgroundColor() const override { return brush_.Color(); }

 private:
  DWORD Style() const;
  DWORD ExStyle() const;
  // The whole window's rectangle around a client area of the form's size.
  RECT WindowRect() const;
  void ShowStayOnTop();
  void ShowClientSize();

  ui::TForm& form_;
  SolidBrush brush_;
  bool closed_ = false;
  HWND lastFocus_ = nullptr;
  std::map<UINT_PTR, std::function<void()>> timers_;
};

}  // namespace portolan::win32::peers
