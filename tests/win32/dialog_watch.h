#pragma once
// Message boxes seen from outside: a watcher thread waits for the first
// dialog box of a thread or a process, reads it (caption, text, buttons,
// default button) and answers it with a button, as a user would. Message
// boxes block the thread that shows them; the watcher ends them.

#include <windows.h>

#include <array>
#include <optional>
#include <string>
#include <thread>

namespace portolan::testing {

struct SeenDialog {
  std::string Caption;
  std::string Text;
  bool Ok = false;
  bool Yes = false;
  bool No = false;
  int DefaultButton = 0;  // the control id of the button drawn as the default
};

class DialogWatch {
 public:
  // Watches the dialogs of a thread (`process` 0) or of a process.
  DialogWatch(DWORD thread, DWORD process, int answer, DWORD limitMilliseconds = 20000)
      : thread_(thread), process_(process), answer_(answer), limit_(limitMilliseconds), watcher_([this] {
          Run();
        }) {}
  DialogWatch(const DialogWatch&) = delete;
  DialogWatch& operator=(const DialogWatch&) = delete;
  ~DialogWatch() { Join(); }

  // Waits for the watcher; the dialog it answered, if one came in time.
  const std::optional<SeenDialog>& Seen() {
    Join();
    return seen_;
  }

 private:
  struct Search {
    DialogWatch* watch;
    HWND found = nullptr;
  };

  static BOOL CALLBACK Consider(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<Search*>(context);
    std::array<char, 16> className{};
    GetClassNameA(window, className.data(), static_cast<int>(className.size()));
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &process);
    const bool ours =
        search.watch->process_ != 0 ? process == search.watch->process_ : thread == search.watch->thread_;
    if (ours && std::string(className.data()) == "#32770" && IsWindowVisible(window) != FALSE) {
      search.found = window;
      return FALSE;
    }
    return TRUE;
  }

  static std::string Text(HWND window) {
    std::array<char, 1024> text{};
    GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    return text.data();
  }

  void Run() {
    const DWORD start = GetTickCount();
    Search search{this};
    while (search.found == nullptr && GetTickCount() - start < limit_) {
      if (process_ != 0) {
        EnumWindows(Consider, reinterpret_cast<LPARAM>(&search));
      } else {
        EnumThreadWindows(thread_, Consider, reinterpret_cast<LPARAM>(&search));
      }
      if (search.found == nullptr) {
        Sleep(20);
      }
    }
    if (search.found == nullptr) {
      return;
    }
    const HWND dialog = search.found;
    SeenDialog seen;
    seen.Caption = Text(dialog);
    seen.Text = Text(GetDlgItem(dialog, 0xFFFF));
    seen.Ok = GetDlgItem(dialog, IDOK) != nullptr;
    seen.Yes = GetDlgItem(dialog, IDYES) != nullptr;
    seen.No = GetDlgItem(dialog, IDNO) != nullptr;
    // The default button is drawn as one, by its style.
    for (const int id : {IDOK, IDYES, IDNO, IDCANCEL}) {
      const HWND button = GetDlgItem(dialog, id);
      if (button != nullptr && (GetWindowLongPtrA(button, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        seen.DefaultButton = id;
      }
    }
    seen_ = seen;
    PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(answer_), 0);
  }

  void Join() {
    if (watcher_.joinable()) {
      watcher_.join();
    }
  }

  DWORD thread_;
  DWORD process_;
  int answer_;
  DWORD limit_;
  std::optional<SeenDialog> seen_;
  std::thread watcher_;
};

}  // namespace portolan::testing
