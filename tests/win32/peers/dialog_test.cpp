// The process details dialog in its native window, in Wine: opened from the
// list, modal over the main window, painted as its description says, and
// closed each way a user closes it. Its modal loop blocks the test's thread,
// so a watcher thread reads the open dialog and acts on it with messages, as
// a user would.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "forms/proc_info_texts.h"
#include "procinfo/form_proc_info.h"
#include "tests/param_name.h"
#include "tests/win32/peers/window_fixture.h"

namespace portolan::testing {
namespace {

using Strings = std::vector<std::string>;
namespace procinfo = texts::procinfo;

// A row with every detail the dialog shows, the description and company in Chinese.
File_Rec DetailedRow(const std::string& name, const std::string& port, const std::string& pid) {
  File_Rec entry = Row(name, port);
  entry.PID = pid;
  entry.FileDescription = "记事本";
  entry.Company = "微软公司";
  return entry;
}

std::string ClassOf(HWND window) {
  std::array<char, 64> name{};
  GetClassNameA(window, name.data(), static_cast<int>(name.size()));
  return name.data();
}

std::vector<HWND> Children(HWND window) {
  std::vector<HWND> children;
  EnumChildWindows(
      window,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  return children;
}

// The first child of a class (and with that text, where one is given).
HWND Child(HWND window, const std::string& className, const std::string& text = {}) {
  for (const HWND child : Children(window)) {
    if (ClassOf(child) == className && (text.empty() || WindowText(child) == text)) {
      return child;
    }
  }
  return nullptr;
}

// What a user does to the open dialog.
enum class Act { ClickOk, EnterOnFocus, Escape, CloseBox, ClickLocate, Wait };

// The dialog as the watcher saw it, open.
struct SeenDetails {
  HWND Dialog = nullptr;
  HWND Owner = nullptr;
  bool OwnerEnabled = true;
  std::string Caption;
  Strings Labels;  // the static texts, in the order of the windows
  std::string Path;
  bool PathReadOnly = false;
  bool FocusOnOk = false;
  RECT Client{};
  RECT Frame{};
  LONG_PTR Style = 0;
};

// Waits on its own thread for a visible form window of the test's thread
// other than the main window, reads it, and acts on it in order. A dialog
// still open afterwards is closed, so that a fault cannot hang the test.
class DetailsWatch {
 public:
  DetailsWatch(HWND mainWindow, std::vector<Act> acts)
      : thread_(GetCurrentThreadId()), main_(mainWindow), acts_(std::move(acts)), watcher_([this] { Run(); }) {}
  DetailsWatch(const DetailsWatch&) = delete;
  DetailsWatch& operator=(const DetailsWatch&) = delete;
  ~DetailsWatch() { Join(); }

  const SeenDetails& Seen() {
    Join();
    return seen_;
  }
  // Whether the dialog was still open after the acts and had to be closed.
  bool LeftOpen() {
    Join();
    return leftOpen_;
  }

 private:
  HWND FindDialog() const {
    struct Search {
      HWND main;
      HWND found = nullptr;
    } search{main_};
    EnumThreadWindows(
        thread_,
        [](HWND window, LPARAM context) {
          auto& s = *reinterpret_cast<Search*>(context);
          if (window != s.main && ClassOf(window) == "PortolanForm" && IsWindowVisible(window) != FALSE) {
            s.found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  HWND Focus() const {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return GetGUIThreadInfo(thread_, &info) != FALSE ? info.hwndFocus : nullptr;
  }

  static bool Wait(const std::function<bool()>& done, DWORD limit) {
    const DWORD start = GetTickCount();
    while (!done()) {
      if (GetTickCount() - start >= limit) {
        return false;
      }
      Sleep(10);
    }
    return true;
  }

  void Read(HWND dialog) {
    seen_.Dialog = dialog;
    seen_.Owner = GetWindow(dialog, GW_OWNER);
    seen_.OwnerEnabled = IsWindowEnabled(main_) != FALSE;
    seen_.Caption = WindowText(dialog);
    for (const HWND child : Children(dialog)) {
      if (ClassOf(child) == "Static" && IsWindowVisible(child) != FALSE && !WindowText(child).empty()) {
        seen_.Labels.push_back(WindowText(child));
      }
    }
    const HWND path = Child(dialog, "Edit");
    seen_.Path = WindowText(path);
    seen_.PathReadOnly = (GetWindowLongPtrA(path, GWL_STYLE) & ES_READONLY) != 0;
    seen_.FocusOnOk = Focus() == Child(dialog, "Button", std::string(procinfo::kOK));
    GetClientRect(dialog, &seen_.Client);
    GetWindowRect(dialog, &seen_.Frame);
    seen_.Style = GetWindowLongPtrA(dialog, GWL_STYLE);
  }

  void Perform(HWND dialog, Act act) const {
    switch (act) {
      case Act::ClickOk:
        PostMessageA(Child(dialog, "Button", std::string(procinfo::kOK)), BM_CLICK, 0, 0);
        break;
      case Act::EnterOnFocus:
        PostMessageA(Focus(), WM_KEYDOWN, VK_RETURN, 1);
        break;
      case Act::Escape:
        PostMessageA(Focus(), WM_KEYDOWN, VK_ESCAPE, 1);
        break;
      case Act::CloseBox:
        PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
      case Act::ClickLocate: {
        const HWND link = Child(dialog, "Static", std::string(procinfo::kLocateFile));
        PostMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
        PostMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
        break;
      }
      case Act::Wait:
        Sleep(500);
        break;
    }
  }

  void Run() {
    HWND dialog = nullptr;
    if (!Wait([&] { return (dialog = FindDialog()) != nullptr; }, 10000)) {
      return;
    }
    // The dialog gives its first control the focus as it is activated.
    Wait([&] { return Focus() != nullptr && IsChild(dialog, Focus()) != FALSE; }, 2000);
    Read(dialog);
    for (const Act act : acts_) {
      Perform(dialog, act);
    }
    if (!Wait([&] { return IsWindowVisible(dialog) == FALSE; }, 5000)) {
      leftOpen_ = true;
      PostMessageA(dialog, WM_CLOSE, 0, 0);
    }
  }

  void Join() {
    if (watcher_.joinable()) {
      watcher_.join();
    }
  }

  DWORD thread_;
  HWND main_;
  std::vector<Act> acts_;
  SeenDetails seen_;
  bool leftOpen_ = false;
  std::thread watcher_;
};

class DialogTest : public WindowTest {
 protected:
  void SetUp() override {
    nativeDialogs = true;
    Start({DetailedRow("notepad.exe", "1001", "4242"), DetailedRow("regedit.exe", "1002", "77")});
    calls.clear();
  }

  // The row of the list that shows a program.
  int RowOf(const std::string& name) const {
    for (int row = 0; row < ItemCount(); ++row) {
      if (CellText(row, 0) == name) {
        return row;
      }
    }
    throw std::logic_error(name + " is not in the list");
  }

  // Opens the details of a program's row by double click, and lets the watcher act.
  SeenDetails OpenByDoubleClick(const std::string& name, std::vector<Act> acts) {
    // The first click of the two focuses the row.
    const int row = RowOf(name);
    ClickCell(row, 1);
    DetailsWatch watch(Window(*form), std::move(acts));
    const POINT at = CellPoint(row, 1);
    SendMessageA(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    Pump();
    EXPECT_FALSE(watch.LeftOpen()) << "the dialog did not close";
    return watch.Seen();
  }

  // The row's details, as the dialog's labels show them in their order.
  static Strings LabelsOf(const std::string& name, const std::string& pid) {
    return {name, "记事本" + std::string(procinfo::kDescriptionEnd), std::string(procinfo::kPidPrefix) + pid,
            "微软公司" + std::string(procinfo::kCompanyEnd), std::string(procinfo::kPathLabel),
            std::string(procinfo::kLocateFile)};
  }

  // The main window is the user's again, and no other form window is left.
  void ExpectBackToTheMainWindow(const SeenDetails& seen) {
    EXPECT_NE(IsWindowEnabled(Window(*form)), FALSE);
    EXPECT_EQ(IsWindow(seen.Dialog), FALSE) << "the dialog's window goes with it";
  }
};

// ---- Opening -------------------------------------------------------------------

TEST_F(DialogTest, DoubleClickOpensTheRowsDetailsModally) {
  const SeenDetails seen = OpenByDoubleClick("notepad.exe", {Act::ClickOk});
  ASSERT_NE(seen.Dialog, nullptr) << "no dialog came";
  EXPECT_EQ(seen.Caption, procinfo::kCaption);
  EXPECT_EQ(seen.Labels, LabelsOf("notepad.exe", "4242"));
  EXPECT_EQ(seen.Path, "C:\\windows\\notepad.exe");
  EXPECT_TRUE(seen.PathReadOnly);
  EXPECT_EQ(seen.Owner, Window(*form));
  EXPECT_FALSE(seen.OwnerEnabled) << "the main window takes no input meanwhile";
  EXPECT_TRUE(seen.FocusOnOk);
  ExpectBackToTheMainWindow(seen);
}

TEST_F(DialogTest, MenuItemOpensTheFocusedRowsDetails) {
  menus.Answer = 1;  // the first item: the details
  DetailsWatch watch(Window(*form), {Act::ClickOk});
  ClickCell(RowOf("regedit.exe"), 0, true);
  const SeenDetails& seen = watch.Seen();
  ASSERT_NE(seen.Dialog, nullptr) << "no dialog came";
  EXPECT_EQ(seen.Labels, LabelsOf("regedit.exe", "77"));
  EXPECT_FALSE(watch.LeftOpen());
  ExpectBackToTheMainWindow(seen);
}

// A fixed frame around a 425 x 237 client area, centred over the main window.
TEST_F(DialogTest, FixedSizeAndCentredOverTheMainWindow) {
  const SeenDetails seen = OpenByDoubleClick("notepad.exe", {Act::ClickOk});
  ASSERT_NE(seen.Dialog, nullptr);
  EXPECT_EQ(seen.Client.right, 425);
  EXPECT_EQ(seen.Client.bottom, 237);
  EXPECT_EQ(seen.Style & WS_THICKFRAME, 0);
  EXPECT_EQ(seen.Style & WS_MAXIMIZEBOX, 0);
  EXPECT_EQ(seen.Style & WS_MINIMIZEBOX, 0);
  RECT main{};
  GetWindowRect(Window(*form), &main);
  EXPECT_NEAR((seen.Frame.left + seen.Frame.right) / 2, (main.left + main.right) / 2, 1);
  EXPECT_NEAR((seen.Frame.top + seen.Frame.bottom) / 2, (main.top + main.bottom) / 2, 1);
}

// Each opening makes a dialog of its own, with the texts of its row.
TEST_F(DialogTest, EachOpeningIsAFreshDialog) {
  const SeenDetails first = OpenByDoubleClick("notepad.exe", {Act::ClickOk});
  const SeenDetails second = OpenByDoubleClick("regedit.exe", {Act::ClickOk});
  ASSERT_NE(second.Dialog, nullptr);
  EXPECT_NE(second.Dialog, first.Dialog);
  EXPECT_EQ(second.Labels, LabelsOf("regedit.exe", "77"));
  EXPECT_EQ(second.Path, "C:\\windows\\regedit.exe");
  ExpectBackToTheMainWindow(second);
}

// ---- Closing -------------------------------------------------------------------

struct CloseCase {
  const char* name;
  Act act;
};

class DialogCloseTest : public DialogTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(DialogCloseTest, ClosesAndGivesTheMainWindowBack) {
  const SeenDetails seen = OpenByDoubleClick("notepad.exe", {GetParam().act});
  ASSERT_NE(seen.Dialog, nullptr);
  ExpectBackToTheMainWindow(seen);
  EXPECT_TRUE(calls.empty()) << calls.front();
}

INSTANTIATE_TEST_SUITE_P(Ways, DialogCloseTest,
                         ::testing::Values(CloseCase{"OkButton", Act::ClickOk},
                                           CloseCase{"EnterOnTheFocusedOk", Act::EnterOnFocus},
                                           CloseCase{"Escape", Act::Escape}, CloseCase{"CloseBox", Act::CloseBox}),
                         ParamName{});

// ---- While it is open -----------------------------------------------------------

TEST_F(DialogTest, LocateLinkSelectsTheFileAndTheDialogStays) {
  const SeenDetails seen = OpenByDoubleClick("notepad.exe", {Act::ClickLocate, Act::Wait, Act::ClickOk});
  ASSERT_NE(seen.Dialog, nullptr);
  EXPECT_EQ(calls, Strings{"select C:\\windows\\notepad.exe"});
}

// The main window's timer still refreshes the list behind the dialog.
TEST_F(DialogTest, TimerKeepsRefreshingBehindTheDialog) {
  form->CBAutoRefresh.SetChecked(true);
  form->Timer1.SetInterval(50);
  const int taken = snapshot.Taken;
  const SeenDetails seen = OpenByDoubleClick("notepad.exe", {Act::Wait, Act::ClickOk});
  ASSERT_NE(seen.Dialog, nullptr);
  EXPECT_GT(snapshot.Taken, taken);
}

// ---- How it is painted -------------------------------------------------------------
//
// The dialog's peers, made but not shown, and painted into a bitmap.

// A 16 x 16 icon of one opaque colour.
HICON SolidIcon(COLORREF color) {
  const HDC screen = GetDC(nullptr);
  const HBITMAP colour = CreateCompatibleBitmap(screen, 16, 16);
  const HDC dc = CreateCompatibleDC(screen);
  const HGDIOBJ old = SelectObject(dc, colour);
  const HBRUSH brush = CreateSolidBrush(color);
  const RECT all{0, 0, 16, 16};
  FillRect(dc, &all, brush);
  SelectObject(dc, old);
  DeleteObject(brush);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  const std::array<BYTE, 32> opaque{};  // a mask of zeros: every pixel shows
  const HBITMAP mask = CreateBitmap(16, 16, 1, 1, opaque.data());
  ICONINFO parts{TRUE, 0, 0, mask, colour};
  const HICON icon = CreateIconIndirect(&parts);
  DeleteObject(mask);
  DeleteObject(colour);
  return icon;
}

class DialogPaintTest : public WindowTest {
 protected:
  void SetUp() override {
    context.emplace(errors, menus, win32::peers::Dpi(96));
    dialog.Image1.SetIcon(ui::TIcon(*imageLists, reinterpret_cast<ui::NativeIcon>(SolidIcon(RGB(0, 0, 255)))));
    dialog.LabExeDes.SetCaption("记事本  ");
    dialogPeers = std::make_unique<win32::peers::FormPeers>(dialog, *context);
  }
  void TearDown() override { dialogPeers.reset(); }

  HWND WindowOf(const ui::TComponent& component) const { return dialogPeers->WindowOf(component); }

  // The colours a control is given by its parent before it paints: text and background.
  std::pair<COLORREF, COLORREF> ControlColours(const ui::TComponent& control, UINT message) const {
    const HDC dc = CreateCompatibleDC(nullptr);
    SendMessageA(WindowOf(dialog.Panel1), message, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(WindowOf(control)));
    const std::pair colours{GetTextColor(dc), GetBkColor(dc)};
    DeleteDC(dc);
    return colours;
  }

  TFormProcInfo dialog{nullptr, files};
  std::unique_ptr<win32::peers::FormPeers> dialogPeers;
};

// Every pixel of the 16 x 16 icon, the last row and column included.
TEST_F(DialogPaintTest, IconIsDrawnWhole) {
  const Pixels pixels = PaintedClient(WindowOf(dialog.Image1));
  ASSERT_EQ(pixels.Width, 16);
  ASSERT_EQ(pixels.Height, 16);
  EXPECT_EQ(std::count(pixels.Values.begin(), pixels.Values.end(), 0x0000FFU), 16 * 16);
}

TEST_F(DialogPaintTest, LinesInThePenColour) {
  const Pixels pixels = PaintedClient(WindowOf(dialog.Shape2));
  ASSERT_EQ(pixels.Width, 409);
  ASSERT_EQ(pixels.Height, 1);
  EXPECT_EQ(pixels.Values.front(), 0xC4D3DBU) << "DBD3C4 (as 0xBBGGRR)";
  EXPECT_EQ(pixels.Values.back(), 0xC4D3DBU);
}

TEST_F(DialogPaintTest, TextColours) {
  // The path box, read-only, on its own grey, without a sunken edge.
  const HWND path = WindowOf(dialog.EPath);
  EXPECT_EQ(ControlColours(dialog.EPath, WM_CTLCOLORSTATIC).second, RGB(0xEB, 0xEB, 0xEB));
  EXPECT_EQ(GetWindowLongPtrA(path, GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
  // The description greyed; the locate link blue and underlined, with the hand cursor.
  EXPECT_EQ(ControlColours(dialog.LabExeDes, WM_CTLCOLORSTATIC).first, GetSysColor(COLOR_GRAYTEXT));
  EXPECT_EQ(ControlColours(dialog.LabLocate, WM_CTLCOLORSTATIC).first, RGB(0, 0, 255));
  const HWND link = WindowOf(dialog.LabLocate);
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(link, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_EQ(font.lfUnderline, TRUE);
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  SendMessageA(link, WM_SETCURSOR, reinterpret_cast<WPARAM>(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
}

// The Tab key goes from the button to the path box and back; the hidden
// end-process button is passed over.
TEST_F(DialogPaintTest, TabWalksTheButtonThenThePath) {
  const HWND dialogWindow = dialogPeers->FormWindow();
  const HWND ok = WindowOf(dialog.BTNOK);
  const HWND path = WindowOf(dialog.EPath);
  EXPECT_EQ(GetNextDlgTabItem(dialogWindow, ok, FALSE), path);
  EXPECT_EQ(GetNextDlgTabItem(dialogWindow, path, FALSE), ok);
}

}  // namespace
}  // namespace portolan::testing
