#pragma once
// The native window of a peer. A window of the program's own classes (the
// form, the panels) has one window procedure, which decodes each message
// once into the typed handlers below; a standard control may be subclassed
// to see its own messages first. What a parent hears about a child
// (commands, notifications, drawing, colours, the cursor) goes to the
// child's peer. No exception passes through a window procedure: it is shown
// through the context's error display, and the message gets its default
// answer.

#include <windows.h>

#include <optional>

#include "win32/handles.h"
#include "win32/peers/context.h"

namespace portolan::win32::peers {

// The program's own window classes, each registered once.
enum class WindowClass { Form, Panel };
// The class of a form's window, by which another process finds it.
inline constexpr const char* kFormClassName = "PortolanForm";

class WindowPeer {
 public:
  explicit WindowPeer(PeerContext& context) : context_(context) {}
  WindowPeer(const WindowPeer&) = delete;
  WindowPeer& operator=(const WindowPeer&) = delete;
  // Lets go of the window first, then destroys it: no message reaches the
  // peer while it is taken apart.
  virtual ~WindowPeer();

  HWND Handle() const { return window_.Get(); }

  // ---- What the parent hears about this window -----------------------------
  // Each answers the message's result, or nothing for the parent's default.
  virtual std::optional<LRESULT> OnCommand(WORD /*code*/) { return std::nullopt; }
  virtual std::optional<LRESULT> OnNotify(NMHDR& /*header*/) { return std::nullopt; }
  virtual bool OnDrawItem(const DRAWITEMSTRUCT& /*item*/) { return false; }
  // Sets the colours before the control paints; answers the brush of its
  // background, or null for the parent's.
  virtual HBRUSH OnControlColor(HDC /*dc*/) { return nullptr; }
  // True when the peer has set the cursor over its window.
  virtual bool OnSetCursor() { return false; }

 protected:
  PeerContext& Context() const { return context_; }

  // Makes a window of one of the program's own classes.
  void CreateOwn(WindowClass kind, DWORD style, DWORD exStyle, const char* caption, HWND parent,
                 const RECT& bounds);
  // Makes a standard control of the named class.
  void CreateStandard(const char* className, DWORD style, DWORD exStyle, const char* caption, HWND parent,
                      const RECT& bounds);
  // Has the control's own messages come to OnSubclassMessage first.
  void Subclass();

  // ---- Messages of the program's own classes --------------------------------
  virtual void OnPaint(HDC /*dc*/) {}
  virtual void OnSize(int /*width*/, int /*height*/) {}
  virtual void OnMove() {}
  virtual void OnGetMinMaxInfo(MINMAXINFO& /*info*/) {}
  // True when the close is handled; false lets the window be destroyed.
  virtual bool OnClose() { return false; }
  // Whether the session may end.
  virtual bool OnQueryEndSession() { return true; }
  virtual void OnTimer(UINT_PTR /*id*/) {}
  virtual void OnActivate(bool /*active*/) {}
  // A command that no child of the peers sent: the keyboard's IDOK and
  // IDCANCEL, which the dialog manager turns Enter and Escape into.
  virtual void OnCommandId(WORD /*id*/) {}
  virtual void OnSetFocus() {}
  // The background of the window, which its children's text stands on.
  virtual HBRUSH Background() const { return GetSysColorBrush(COLOR_BTNFACE); }
  virtual COLORREF BackgroundColor() const { return GetSysColor(COLOR_BTNFACE); }

  // ---- Messages of a subclassed standard control -----------------------------
  virtual std::optional<LRESULT> OnSubclassMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/) {
    return std::nullopt;
  }

  // Shows the exception being handled; never throws.
  void ReportError() noexcept;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR id, DWORD_PTR peer);
  void Attach(HWND window);
  // The peer of a window, where the peers made that window; else null.
  WindowPeer* Of(HWND window) const;
  // The decoding of one message of an own class; nothing: the default answer.
  std::optional<LRESULT> Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  std::optional<LRESULT> ControlColor(HDC dc, HWND child);

  PeerContext& context_;
  OwnedWindow window_;
  bool subclassed_ = false;
  bool own_ = false;  // a window of one of the program's own classes
};

}  // namespace portolan::win32::peers
