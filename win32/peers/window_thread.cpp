#include "win32/peers/window_thread.h"

#include <commctrl.h>

#include <exception>
#include <string>
#include <utility>

namespace portolan::win32::peers {
namespace {

// The message that has the window's thread run the waiting calls.
constexpr UINT kRunPosted = WM_APP + 0x20;
constexpr UINT_PTR kSubclassId = 0x504F5354;  // "POST"

void Report(ErrorDisplay* errors, const std::string& text) noexcept {
  try {
    if (errors != nullptr) {
      errors->ShowError(text);
    }
  } catch (...) {  // nothing is left that could tell the user
  }
}

}  // namespace

PostedCalls::~PostedCalls() { LetGoOfWindow(); }

void PostedCalls::SetWindow(HWND window, ErrorDisplay& errors) {
  LetGoOfWindow();
  errors_ = &errors;
  if (SetWindowSubclass(window, Procedure, kSubclassId, reinterpret_cast<DWORD_PTR>(this)) == FALSE) {
    return;
  }
  const std::lock_guard lock(mutex_);
  window_ = window;
  if (!waiting_.empty()) {
    PostMessageA(window_, kRunPosted, 0, 0);
  }
}

void PostedCalls::LetGoOfWindow() {
  HWND window = nullptr;
  {
    const std::lock_guard lock(mutex_);
    window = std::exchange(window_, nullptr);
  }
  if (window != nullptr && IsWindow(window) != FALSE) {
    RemoveWindowSubclass(window, Procedure, kSubclassId);
  }
}

void PostedCalls::Post(std::function<void()> call) {
  const std::lock_guard lock(mutex_);
  waiting_.push_back(std::move(call));
  if (window_ != nullptr) {
    PostMessageA(window_, kRunPosted, 0, 0);
  }
}

// Each call is taken out of the queue before it runs: a call that opens a
// modal loop lets the next ones run inside it.
void PostedCalls::RunWaiting() {
  for (;;) {
    std::function<void()> call;
    {
      const std::lock_guard lock(mutex_);
      if (waiting_.empty()) {
        return;
      }
      call = std::move(waiting_.front());
      waiting_.pop_front();
    }
    try {
      call();
    } catch (const std::exception& error) {
      Report(errors_, error.what());
    } catch (...) {
      Report(errors_, "Unknown error");
    }
  }
}

LRESULT CALLBACK PostedCalls::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                        DWORD_PTR self) {
  auto* calls = reinterpret_cast<PostedCalls*>(self);
  if (message == kRunPosted) {
    calls->RunWaiting();
    return 0;
  }
  if (message == WM_NCDESTROY) {
    calls->LetGoOfWindow();
  }
  return DefSubclassProc(window, message, wParam, lParam);
}

}  // namespace portolan::win32::peers
