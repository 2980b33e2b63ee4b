// The filter box of the main window through its native peers in Wine: keys
// typed into it filter the list the control shows, and the keys that leave
// it go where the window says.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "forms/portolan_texts.h"
#include "tests/win32/peers/window_fixture.h"

namespace portolan::testing {
namespace {

class FilterBoxTest : public WindowTest {
 protected:
  void SetUp() override {
    Start({Row("notepad.exe", "1001"), Row("regedit.exe", "1002"), Row("notepad.exe", "1003"),
           Row("winver.exe", "443")});
  }
  HWND Box() const { return Window(form->EFilter); }
  void Type(const std::string& keys) const {
    for (const char key : keys) {
      SendMessageA(Box(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(key)), 1);
    }
  }
  // A key as the program's message loop hands it on: through the dialog
  // manager, which turns Escape and Enter into the window's commands unless
  // the focused control keeps them.
  void Press(WPARAM key) const {
    MSG message{GetFocus(), WM_KEYDOWN, key, 1, 0, {}};
    if (IsDialogMessageA(Window(*form), &message) == FALSE) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    Pump();
  }
  // Ctrl held down while the message is handed to the loop's translation.
  bool PressWithCtrl(char key) const {
    std::array<BYTE, 256> state{};
    GetKeyboardState(state.data());
    std::array<BYTE, 256> held = state;
    held[VK_CONTROL] = 0x80;
    SetKeyboardState(held.data());
    const bool taken = peers->TranslateCtrlKey(MSG{List(), WM_KEYDOWN, static_cast<WPARAM>(key), 1, 0, {}});
    SetKeyboardState(state.data());
    Pump();
    return taken;
  }
  std::vector<std::string> ShownNames() const {
    std::vector<std::string> names;
    for (int row = 0; row < ItemCount(); ++row) {
      names.push_back(CellText(row, 0));
    }
    return names;
  }
};

TEST_F(FilterBoxTest, TypingFiltersTheRowsTheListShows) {
  SetFocus(Box());
  Type("notepad");
  EXPECT_EQ(WindowText(Box()), "notepad") << "the keys in the order typed";
  DWORD start = 0;
  DWORD end = 0;
  SendMessageA(Box(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(end, 7U) << "the caret after the last key";
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"notepad.exe", "notepad.exe"}));
  EXPECT_EQ(WindowText(Window(form->LabNetCount)), "4");
  EXPECT_NE(IsWindowVisible(Window(form->LabShownCount)), FALSE);
  EXPECT_EQ(WindowText(Window(form->LabShownCount)),
            std::string(texts::kShownBefore) + "2" + std::string(texts::kShownAfter));
  EXPECT_EQ(NativeSelected(), 0) << "the selection moved to the first shown row";

  Type(" :1003");
  EXPECT_EQ(ShownNames(), (std::vector<std::string>{"notepad.exe"}));
  EXPECT_EQ(CellText(0, 3), "1003");
  EXPECT_TRUE(errors.Shown.empty());
}

TEST_F(FilterBoxTest, CtrlFPutsTheFocusInTheBoxAndEscapeEmptiesIt) {
  SetFocus(List());
  EXPECT_FALSE(PressWithCtrl('G'));
  EXPECT_EQ(GetFocus(), List());
  EXPECT_TRUE(PressWithCtrl('F'));
  EXPECT_EQ(GetFocus(), Box());
  EXPECT_FALSE(peers->TranslateCtrlKey(MSG{List(), WM_KEYDOWN, 'F', 1, 0, {}})) << "F without Ctrl";

  Type("regedit");
  EXPECT_EQ(ItemCount(), 1);
  Press(VK_ESCAPE);
  EXPECT_EQ(WindowText(Box()), "");
  EXPECT_EQ(ItemCount(), 4);
  EXPECT_EQ(GetFocus(), Box());
  EXPECT_NE(IsWindowVisible(Window(*form)), FALSE) << "Escape is the box's, not the window's";
  EXPECT_FALSE(IsWindowVisible(Window(form->LabShownCount)));
}

TEST_F(FilterBoxTest, EnterOrDownGoesToTheList) {
  for (const WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_DOWN}}) {
    SetFocus(Box());
    calls.clear();
    Type("w");
    Press(key);
    EXPECT_EQ(GetFocus(), List()) << key;
    EXPECT_TRUE(calls.empty()) << "Enter in the box opens no details: " << calls.front();
    SendMessageA(Box(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
  }
}

TEST_F(FilterBoxTest, BoxFillsThePanelsFreeWidthWithItsHint) {
  const RECT box = ClientBounds(form->EFilter);
  EXPECT_EQ(box.left, ClientBounds(form->Label5).right + 8);
  EXPECT_EQ(box.right, ClientBounds(form->BTNOptions).left - 6);
  EXPECT_EQ(box.bottom - box.top, 22);
  EXPECT_EQ(box.top, 1 + 5);
  std::array<wchar_t, 64> hint{};
  SendMessageW(Box(), EM_GETCUEBANNER, reinterpret_cast<WPARAM>(hint.data()), hint.size());
  std::array<char, 64> narrow{};
  WideCharToMultiByte(CP_ACP, 0, hint.data(), -1, narrow.data(), static_cast<int>(narrow.size()), nullptr, nullptr);
  EXPECT_EQ(std::string(narrow.data()), texts::kFilterHint);

  // The box gives up its width to the second count, and takes it back.
  SetFocus(Box());
  Type("n");
  EXPECT_EQ(ClientBounds(form->EFilter).left, ClientBounds(form->LabShownCount).right + 8);
  Press(VK_ESCAPE);
  EXPECT_EQ(ClientBounds(form->EFilter).left, box.left);
}

}  // namespace
}  // namespace portolan::testing
