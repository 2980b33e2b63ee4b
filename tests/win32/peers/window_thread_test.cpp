// The window's thread on Windows: calls posted from another thread, before
// and after the window is known, run on the window's thread through its
// messages, in order; a call's error goes to the error display; a window
// gone takes no more.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/win32/peers/window_fixture.h"
#include "win32/peers/window_thread.h"

namespace portolan::testing {
namespace {

HWND MakePlainWindow() {
  return CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, GetModuleHandleA(nullptr),
                         nullptr);
}

TEST(PostedCallsTest, CallsFromAnotherThreadRunInOrderThroughTheWindowsMessages) {
  RecordingErrors errors;
  win32::peers::PostedCalls calls;
  const DWORD windowsThread = GetCurrentThreadId();
  std::vector<int> ran;  // the window thread's only
  bool elsewhere = false;
  std::thread early([&] { calls.Post([&] { ran.push_back(1); }); });
  early.join();
  const HWND window = MakePlainWindow();
  ASSERT_NE(window, nullptr);
  calls.SetWindow(window, errors);
  std::thread worker([&] {
    calls.Post([] { throw std::runtime_error("no tables"); });
    calls.Post([&] {
      ran.push_back(2);
      elsewhere = GetCurrentThreadId() != windowsThread;
    });
  });
  worker.join();
  EXPECT_TRUE(ran.empty()) << "nothing runs outside the message loop";

  EXPECT_TRUE(PumpUntil([&] { return ran.size() == 2; }, 5000));
  EXPECT_EQ(ran, (std::vector<int>{1, 2}));
  EXPECT_FALSE(elsewhere);
  EXPECT_EQ(errors.Shown, std::vector<std::string>{"no tables"});

  // Once the window is gone, a call waits for a window that never comes.
  DestroyWindow(window);
  calls.Post([&] { ran.push_back(3); });
  Pump(50);
  EXPECT_EQ(ran.size(), 2U);
}

}  // namespace
}  // namespace portolan::testing
