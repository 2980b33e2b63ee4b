// A writable edit box through its native peer in Wine: what the user types
// stays as typed, and what the change handler makes of it reaches the box.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/win32/peers/window_fixture.h"
#include "ui/edit.h"
#include "ui/form.h"

namespace portolan::testing {
namespace {

class EditTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form.LoadForm({.name = "Form", .clientWidth = 300, .clientHeight = 100});
    edit.SetParent(&form);
    edit.Load({.name = "Box", .bounds = {10, 10, 200, 22}});
    edit.OnChange = [this](ui::TComponent&) { changes.push_back(edit.Text()); };
    peers.emplace(form, context);
    peers->Show(SW_SHOWNORMAL);
    Pump();
  }

  HWND Box() const { return peers->WindowOf(edit); }
  void Type(const std::string& keys) const {
    for (const char key : keys) {
      SendMessageA(Box(), WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(key)), 1);
    }
  }
  // Where the caret stands: the end of the selection.
  DWORD Caret() const {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(Box(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return end;
  }

  RecordingErrors errors;
  RecordingMenus menus;
  win32::peers::PeerContext context{errors, menus, win32::peers::Dpi(96)};
  ui::TForm form{nullptr, "Form"};
  ui::TEdit edit{&form, "Box"};
  std::vector<std::string> changes;
  std::optional<win32::peers::FormPeers> peers;
};

TEST_F(EditTest, TypedTextStaysInOrderWithTheCaretAtTheEnd) {
  SetFocus(Box());
  Type("abc");
  EXPECT_EQ(WindowText(Box()), "abc");
  EXPECT_EQ(Caret(), 3U);
  EXPECT_EQ(edit.Text(), "abc");
  EXPECT_EQ(changes, (std::vector<std::string>{"a", "ab", "abc"}));
  EXPECT_TRUE(errors.Shown.empty());
}

TEST_F(EditTest, TextTheHandlerSetsReachesTheBox) {
  // The handler takes back every "x" typed: the box shows what it made of it.
  edit.OnChange = [this](ui::TComponent&) {
    std::string text = edit.Text();
    if (const auto x = text.find('x'); x != std::string::npos) {
      edit.SetText(text.erase(x, 1));
    }
  };
  SetFocus(Box());
  Type("ax");
  EXPECT_EQ(WindowText(Box()), "a");
  EXPECT_EQ(edit.Text(), "a");
  edit.SetText("set in code");
  EXPECT_EQ(WindowText(Box()), "set in code");
}

}  // namespace
}  // namespace portolan::testing
