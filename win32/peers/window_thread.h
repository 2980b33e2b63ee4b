#pragma once
// The window's thread on Windows: the thread of the form's window. A call
// posted from any thread waits in a queue, and a private message posted to
// the form's window has that thread run the waiting calls, from the
// program's message loop or from a modal one (a message box, a menu, a
// dialog), in the order posted. Calls posted before the window is known
// wait for it; once the window is destroyed, nothing more is posted to it.
// A call's exception goes to the window's error display.

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "desktop/seams.h"
#include "win32/peers/context.h"

namespace portolan::win32::peers {

class PostedCalls final : public WindowThread {
 public:
  PostedCalls() = default;
  PostedCalls(const PostedCalls&) = delete;
  PostedCalls& operator=(const PostedCalls&) = delete;
  ~PostedCalls();

  // The form's window, on its thread, and where the calls' errors go.
  void SetWindow(HWND window, ErrorDisplay& errors);

  void Post(std::function<void()> call) override;

 private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                    DWORD_PTR self);
  void RunWaiting();
  void LetGoOfWindow();

  std::mutex mutex_;
  std::deque<std::function<void()>> waiting_;  // guarded by mutex_
  HWND window_ = nullptr;                      // guarded by mutex_
  ErrorDisplay* errors_ = nullptr;             // the window thread's only
};

}  // namespace portolan::win32::peers
