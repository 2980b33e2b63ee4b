/*
 * Ties native windows to their peers and routes messages to them. Own-class windows receive their
 * peer as creation data and keep it in their user data. Standard controls are subclassed. Every
 * window is entered in the context's map, so a parent can find the peer of a child that sends
 * commands, notifications, draw or colour messages. Exceptions from handlers are caught in the
 * window procedures and shown through the context's error display.
 */
#include "win32/peers/window.h"

#include <commctrl.h>

#include <exception>
#include <string>

namespace portolan::win32::peers {
namespace {

// A single id is enough because Subclass hooks a window at most once, and the destructor removes
// it by the same id.
constexpr UINT_PTR kSubclassId = 1;

const char* ClassName(WindowClass kind) {
  return kind == WindowClass::Form ? kFormClassName : "PortolanPanel";
}

// The class, registered by the first window of its kind; the system keeps it,
// and its icons, which are shared, for the rest of the process.
void RegisterOnce(WindowClass kind, WNDPROC procedure) {
  const HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSEXA existing{};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(instance, ClassName(kind), &existing) != FALSE) {
    return;
  }
  WNDCLASSEXA description{};
  description.cbSize = sizeof description;
  description.lpfnWndProc = procedure;
  description.hInstance = instance;
  description.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  description.lpszClassName = ClassName(kind);
  if (kind == WindowClass::Form) {
    // Forms carry the module's MAINICON resource in large and small sizes; panels instead get
    // redraw-on-resize styles, so a resized panel repaints its whole edge.
    description.hIcon = LoadIconA(instance, "MAINICON");
    description.hIconSm =
        static_cast<HICON>(LoadImageA(instance, "MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                      GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR | LR_SHARED));
  } else {
    description.style = CS_HREDRAW | CS_VREDRAW;
  }
  RegisterClassExA(&description);
}

}  // namespace

WindowPeer::~WindowPeer() {
  const HWND window = window_.Get();
  if (window == nullptr) {
    return;
  }
  // Leaving the map first means no parent lookup can reach a peer that is going away.
  context_.windows.erase(window);
  if (IsWindow(window) != FALSE) {
    // Unhooking is done only while the window still exists; clearing an own-class window's user
    // data makes Procedure fall back to DefWindowProcA for any later messages.
    if (subclassed_) {
      RemoveWindowSubclass(window, SubclassProcedure, kSubclassId);
    }
    if (own_) {
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    }
  }
}

WindowPeer* WindowPeer::Of(HWND window) const {
  const auto found = context_.windows.find(window);
  return found != context_.windows.end() ? found->second : nullptr;
}

void WindowPeer::Attach(HWND window) {
  // Attaching the same handle again keeps the held one and only refreshes the map entry.
  if (window_.Get() != window) {
    window_ = OwnedWindow(window);
  }
  context_.windows[window] = this;
}

void WindowPeer::CreateOwn(WindowClass kind, DWORD style, DWORD exStyle, const char* caption, HWND parent,
                           const RECT& bounds) {
  // Passing this as creation data lets Procedure find the peer in lpCreateParams; the returned
  // handle is unused because Attach has already run by then.
  RegisterOnce(kind, Procedure);
  // The peer attaches itself at WM_NCCREATE, so that it hears the first messages too.
  CreateWindowExA(exStyle, ClassName(kind), caption, style, bounds.left, bounds.top,
                  bounds.right - bounds.left, bounds.bottom - bounds.top, parent, nullptr,
                  GetModuleHandleA(nullptr), this);
}

void WindowPeer::CreateStandard(const char* className, DWORD style, DWORD exStyle, const char* caption,
                                HWND parent, const RECT& bounds) {
  const HWND window =
      CreateWindowExA(exStyle, className, caption, style, bounds.left, bounds.top, bounds.right - bounds.left,
                      bounds.bottom - bounds.top, parent, nullptr, GetModuleHandleA(nullptr), nullptr);
  // A standard control is only entered in the map here, which lets its parent route commands and
  // notifications to it; its own messages reach the peer only after Subclass.
  if (window != nullptr) {
    Attach(window);
  }
}

void WindowPeer::Subclass() {
  if (!subclassed_ && Handle() != nullptr) {
    subclassed_ = SetWindowSubclass(Handle(), SubclassProcedure, kSubclassId,
                                    reinterpret_cast<DWORD_PTR>(this)) != FALSE;
  }
}

void WindowPeer::ReportError() noexcept {
  try {
    std::string text = "Unknown error";
    try {
      // Rethrowing the exception in flight recovers its type, so ReportError works only when
      // called from inside a catch block; anything not derived from std::exception keeps the
      // generic text.
      throw;
    } catch (const std::exception& error) {
      text = error.what();
    } catch (...) {
    }
    context_.errors.ShowError(text);
  } catch (...) {  // nothing more can be shown
  }
}

LRESULT CALLBACK WindowPeer::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The window of an own class holds its peer from its first message on.
  if (message == WM_NCCREATE) {
    auto* creator = static_cast<WindowPeer*>(reinterpret_cast<const CREATESTRUCTA*>(lParam)->lpCreateParams);
    creator->own_ = true;
    creator->Attach(window);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(creator));
  }
  // Messages that arrive before WM_NCCREATE find no peer and go straight to DefWindowProcA.
  auto* peer = reinterpret_cast<WindowPeer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (peer != nullptr) {
    try {
      if (const std::optional<LRESULT> answer = peer->Dispatch(message, wParam, lParam)) {
        return *answer;
      }
    } catch (...) {
      peer->ReportError();
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK WindowPeer::SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                               UINT_PTR, DWORD_PTR data) {
  auto* peer = reinterpret_cast<WindowPeer*>(data);
  try {
    if (const std::optional<LRESULT> answer = peer->OnSubclassMessage(message, wParam, lParam)) {
      return *answer;
    }
  } catch (...) {
    peer->ReportError();
  }
  // Messages the peer leaves unanswered continue down the subclass chain to the control's own
  // procedure.
  return DefSubclassProc(window, message, wParam, lParam);
}

// Sets the text background to this window's colour, then answers with the child peer's own brush,
// or else this window's background brush.
std::optional<LRESULT> WindowPeer::ControlColor(HDC dc, HWND child) {
  SetBkColor(dc, BackgroundColor());
  WindowPeer* peer = Of(child);
  const HBRUSH own = peer != nullptr ? peer->OnControlColor(dc) : nullptr;
  return reinterpret_cast<LRESULT>(own != nullptr ? own : Background());
}

std::optional<LRESULT> WindowPeer::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND:
      // A command from a mapped child goes to that child with its notification code; a command
      // from a menu or accelerator, whose lParam is no mapped window, goes to this window by id.
      if (WindowPeer* child = Of(reinterpret_cast<HWND>(lParam))) {
        return child->OnCommand(HIWORD(wParam));
      }
      OnCommandId(LOWORD(wParam));
      return 0;
    case WM_NOTIFY: {
      auto& header = *reinterpret_cast<NMHDR*>(lParam);
      WindowPeer* child = Of(header.hwndFrom);
      return child != nullptr ? child->OnNotify(header) : std::nullopt;
    }
    case WM_DRAWITEM: {
      const auto& item = *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      WindowPeer* child = Of(item.hwndItem);
      return child != nullptr && child->OnDrawItem(item) ? std::optional<LRESULT>(TRUE) : std::nullopt;
    }
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLOREDIT:
      return ControlColor(reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
    case WM_SETCURSOR: {
      WindowPeer* child = Of(reinterpret_cast<HWND>(wParam));
      // Only requests over a child's client area are offered, and never for this window itself, so
      // borders keep their default cursors.
      if (child != nullptr && child != this && LOWORD(lParam) == HTCLIENT && child->OnSetCursor()) {
        return TRUE;
      }
      return std::nullopt;
    }
    case WM_ERASEBKGND: {
      RECT client{};
      GetClientRect(Handle(), &client);
      // Answering TRUE tells the system the background is already erased.
      FillRect(reinterpret_cast<HDC>(wParam), &client, Background());
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      const HDC dc = BeginPaint(Handle(), &paint);
      // EndPaint runs however the painting ends.
      struct Ended {
        HWND window;
        PAINTSTRUCT& paint;
        ~Ended() { EndPaint(window, &paint); }
      } ended{Handle(), paint};
      OnPaint(dc);
      return 0;
    }
    case WM_SIZE:
      // A minimized window's zero size is not passed on, so layouts never see an empty client
      // area.
      if (wParam != SIZE_MINIMIZED) {
        OnSize(LOWORD(lParam), HIWORD(lParam));
      }
      return 0;
    case WM_MOVE:
      OnMove();
      return 0;
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_CLOSE:
      // When OnClose handles the message, the answer 0 keeps the window open; otherwise
      // DefWindowProcA destroys it.
      return OnClose() ? std::optional<LRESULT>(0) : std::nullopt;
    case WM_QUERYENDSESSION:
      return OnQueryEndSession() ? TRUE : FALSE;
    case WM_TIMER:
      OnTimer(wParam);
      return 0;
    case WM_ACTIVATE:
      OnActivate(LOWORD(wParam) != WA_INACTIVE);
      // Activation is reported but still reaches the default procedure, which moves the focus.
      return std::nullopt;
    case WM_SETFOCUS:
      OnSetFocus();
      return 0;
    default:
      return std::nullopt;
  }
}

}  // namespace portolan::win32::peers
