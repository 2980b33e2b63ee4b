// A refresh that fails on every tick of a fast timer, with the program's
// real error boxes: one box at a time, no tick run while it is open, and
// the window still there after a thousand ticks' time. The box is ended
// from a thread of the test, as a user would close it.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/win32/peers/window_fixture.h"
#include "win32/desktop_seams.h"

namespace portolan::testing {
namespace {

constexpr int kTicks = 1000;

// The program's boxes, counted: how many opened, how deep, and how many
// timer ticks were held back while one was open.
class CountedErrorBoxes final : public win32::peers::ErrorDisplay {
 public:
  CountedErrorBoxes()
      : boxes_([this](const std::string& text) {
          ++Opened;
          Deepest = std::max(Deepest.load(), ++depth_);
          dialogs_.ShowError(text);
          --depth_;
        }) {}
  void ShowError(const std::string& text) override { boxes_.ShowError(text); }
  bool BoxOpen() const override {
    const bool open = boxes_.BoxOpen();
    if (open) {
      ++TicksHeld;
    }
    return open;
  }

  std::atomic<int> Opened{0};
  std::atomic<int> Deepest{0};
  mutable std::atomic<int> TicksHeld{0};

 private:
  win32::MessageBoxDialogs dialogs_{"Portolan"};
  win32::peers::ModalErrorBoxes boxes_;
  int depth_ = 0;
};

BOOL CALLBACK FindBox(HWND window, LPARAM found) {
  std::array<char, 16> name{};
  GetClassNameA(window, name.data(), static_cast<int>(name.size()));
  if (std::string(name.data()) == "#32770") {
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
  }
  return TRUE;
}

TEST_F(WindowTest, AnErrorOnEveryTickShowsOneBoxAndTheWindowOutlastsAThousandTicks) {
  CountedErrorBoxes boxes;
  errorDisplay = &boxes;
  std::atomic<bool> failing{false};
  snapshot.OnTake = [&] {
    if (failing) {
      throw std::runtime_error("the tables cannot be read");
    }
  };
  Start({Row("a.exe", "80")});
  failing = true;
  const int taken = snapshot.Taken;
  std::atomic<bool> closed{false};
  const DWORD thread = GetCurrentThreadId();
  // Waits for a thousand ticks held back, then lets the snapshot work and
  // closes the box. It shares only atomics with the window's thread and
  // reaches the box by a posted message; the window and its form stay on
  // the window's thread.
  std::thread user([&] {
    const DWORD start = GetTickCount();
    while (boxes.TicksHeld < kTicks && GetTickCount() - start < 120000) {
      Sleep(20);
    }
    failing = false;
    HWND box = nullptr;
    while (box == nullptr && GetTickCount() - start < 125000) {
      EnumThreadWindows(thread, FindBox, reinterpret_cast<LPARAM>(&box));
      Sleep(10);
    }
    if (box != nullptr) {
      PostMessageA(box, WM_COMMAND, IDOK, 0);
    }
    closed = true;
  });

  form->Timer1.SetInterval(1);
  Click(form->CBAutoRefresh);
  ASSERT_TRUE(form->Timer1.Enabled());
  const bool refreshedAfter = PumpUntil([&] { return closed && snapshot.Taken > taken; }, 130000);
  user.join();
  form->Timer1.SetEnabled(false);

  EXPECT_TRUE(refreshedAfter);
  EXPECT_GE(boxes.TicksHeld, kTicks);
  EXPECT_EQ(boxes.Opened, 1);
  EXPECT_EQ(boxes.Deepest, 1);
  EXPECT_TRUE(IsWindow(Window(*form)));
  EXPECT_TRUE(form->BTNRefresh.Enabled());
}

}  // namespace
}  // namespace portolan::testing
