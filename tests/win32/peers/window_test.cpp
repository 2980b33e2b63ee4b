// The main window's frame, panels, labels, buttons, check boxes, timer, row
// menu and error display, through their native peers in Wine.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>

#include "forms/portolan_desc.h"
#include "forms/portolan_texts.h"
#include "tests/param_name.h"
#include "tests/win32/peers/window_fixture.h"

namespace portolan::testing {
namespace {

using Strings = std::vector<std::string>;

// The loopback row is the one that ShowLocal hides, so the list holds 3 rows only while that
// option is on.
FileTable SomeRows() {
  return {Row("notepad.exe", "1001"), Row("regedit.exe", "1002"), Loopback("1003", "winver.exe")};
}

// ---- The window ----------------------------------------------------------------

TEST_F(WindowTest, FormIsTheWindowItDescribes) {
  Start(SomeRows());
  const HWND window = Window(*form);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(WindowText(window), texts::kCaption);
  std::array<char, 64> className{};
  GetClassNameA(window, className.data(), static_cast<int>(className.size()));
  EXPECT_STREQ(className.data(), "PortolanForm");

  RECT client{};
  GetClientRect(window, &client);
  // 746 by 433 is the form's client size at the fixture's default 96 dots per inch.
  EXPECT_EQ(client.right, 746);
  EXPECT_EQ(client.bottom, 433);
  MINMAXINFO limits{};
  SendMessageA(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  // The least width is the one whose client shows the bottom panel's
  // buttons whole.
  RECT least{0, 0, 744, 0};
  AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
  // The larger of the two bounds wins, so which one is checked depends on the frame's thickness
  // under the current metrics.
  EXPECT_EQ(limits.ptMinTrackSize.x, std::max(672L, least.right - least.left));
  EXPECT_EQ(limits.ptMinTrackSize.y, 200);

  const auto style = static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE));
  // Each bit is checked on its own, so a failure names the style that is missing.
  for (const DWORD bit : {DWORD{WS_THICKFRAME}, DWORD{WS_SYSMENU}, DWORD{WS_MINIMIZEBOX},
                          DWORD{WS_MAXIMIZEBOX}, DWORD{WS_CAPTION}}) {
    EXPECT_EQ(style & bit, bit) << std::hex << bit;
  }
  // The window starts topmost because the AlwaysTop option starts checked.
  EXPECT_TRUE(Topmost());
  EXPECT_NE(IsWindowVisible(window), FALSE);
}

TEST_F(WindowTest, SizesScaleWithTheDisplay) {
  // Set before Start, since the peer context takes the Dpi there.
  dotsPerInch = 120;
  Start(SomeRows());
  RECT client{};
  GetClientRect(Window(*form), &client);
  // 746 × 120 / 96 = 932.5 and 433 × 120 / 96 = 541.25, so the client comes out at 933 by 541.
  EXPECT_EQ(client.right, 933);
  EXPECT_EQ(client.bottom, 541);
  EXPECT_EQ(form->ClientWidth(), 746) << "the form keeps its sizes at 96 dots per inch";
  EXPECT_EQ(form->ClientHeight(), 433);
  MINMAXINFO limits{};
  SendMessageA(Window(*form), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
  RECT least{0, 0, 930, 0};  // the least client width, 744, scaled
  AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongPtrA(Window(*form), GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(Window(*form), GWL_EXSTYLE)));
  EXPECT_EQ(limits.ptMinTrackSize.x, least.right - least.left);
  // 200, the least height, scaled by 120 / 96.
  EXPECT_EQ(limits.ptMinTrackSize.y, 250);
  EXPECT_EQ(ClientBounds(form->PTop).bottom, 43);
  EXPECT_EQ(ClientBounds(form->BTNRefresh).left, 691);
  EXPECT_EQ(SendMessageA(List(), LVM_GETCOLUMNWIDTH, 0, 0), 150) << "the process column, 120 wide";
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Window(form->Label1), WM_GETFONT, 0, 0)), sizeof font,
             &font);
  // 11 × 120 / 96 = 13.75, rounded to 14 and given as a negative character height.
  EXPECT_EQ(font.lfHeight, -14) << "Arial of height 11";
}

TEST_F(WindowTest, ResizingTheWindowMovesTheAlignedControls) {
  Start(SomeRows());
  RECT frame{};
  GetWindowRect(Window(*form), &frame);
  // Grows the frame by 200 by 100 without moving it. SWP_NOZORDER keeps this out of the z-order
  // log.
  SetWindowPos(Window(*form), nullptr, 0, 0, frame.right - frame.left + 200, frame.bottom - frame.top + 100,
               SWP_NOMOVE | SWP_NOZORDER);
  Pump();
  // 746 + 200 and 433 + 100: the frame's extra size all goes to the client.
  EXPECT_EQ(form->ClientWidth(), 946);
  EXPECT_EQ(form->ClientHeight(), 533);

  const RECT top = ClientBounds(form->PTop);
  const RECT bottom = ClientBounds(form->PBottom);
  const RECT list = ClientBounds(form->VTS);
  EXPECT_EQ(top.right, 946);
  // The bottom panel is 28 high and stays docked to the client's bottom edge.
  EXPECT_EQ(bottom.top, 533 - 28);
  EXPECT_EQ(list.top, top.bottom);
  EXPECT_EQ(list.bottom, bottom.top);
  EXPECT_EQ(list.right, 946);
  // The buttons of the top panel keep to its right edge, inside its frame.
  EXPECT_EQ(ClientBounds(form->BTNHomePage).right, 946 - 1);
  EXPECT_EQ(ClientBounds(form->BTNHelp).right, ClientBounds(form->BTNHomePage).left);
  // Those of the bottom panel keep their places.
  EXPECT_EQ(ClientBounds(form->BTNRefresh).left, 553);
  EXPECT_NE(IsWindowVisible(Window(form->CBShowInfo)), FALSE);
}

TEST_F(WindowTest, CountLabelsShowTheCountsSideBySide) {
  Start(SomeRows());
  EXPECT_EQ(WindowText(Window(form->LabAppCount)), "3");
  EXPECT_EQ(WindowText(Window(form->LabNetCount)), "3");
  EXPECT_EQ(WindowText(Window(form->Label3)), texts::kCountsBetween);

  const std::vector<const ui::TLabel*> sentence = {&form->Label1, &form->LabAppCount, &form->Label3,
                                                   &form->LabNetCount, &form->Label5};
  int right = 1;  // inside the panel's edge
  // Each label must start where the previous one ended and be exactly as wide as its text. The
  // width is measured on the screen DC in the label's own font.
  for (const ui::TLabel* label : sentence) {
    const RECT bounds = ClientBounds(*label);
    EXPECT_EQ(bounds.left, right) << label->Name();
    const HFONT font = reinterpret_cast<HFONT>(SendMessageA(Window(*label), WM_GETFONT, 0, 0));
    SIZE text{};
    const HDC dc = GetDC(nullptr);
    const HGDIOBJ old = SelectObject(dc, font);
    const std::string caption = WindowText(Window(*label));
    GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(bounds.right - bounds.left, text.cx) << label->Name() << " is as wide as its text";
    EXPECT_EQ(bounds.bottom - bounds.top, 32) << "the panel's inner height";
    right = bounds.right;
  }

  // Counts that grow push the words after them along.
  const int before = ClientBounds(form->Label5).left;
  FileTable more = SomeRows();
  // Twelve more rows make 15 connections, and the wider count must push Label5 to the right.
  for (int port = 2000; port < 2012; ++port) {
    more.push_back(Row("notepad.exe", std::to_string(port)));
  }
  Refresh(more);
  EXPECT_EQ(WindowText(Window(form->LabNetCount)), "15");
  EXPECT_GT(ClientBounds(form->Label5).left, before);
}

// The window shows at once, its list empty and the reading text in the
// count sentence's place, while the first snapshot is still being taken on
// a thread of its own; it fills when the snapshot lands.
TEST_F(WindowTest, TheWindowShowsBeforeTheFirstSnapshotIsIn) {
  windowThread.RealThreads = true;
  snapshot.Log = nullptr;  // the worker must not write the test's log
  // The worker blocks inside the snapshot until Release, and WaitUntilHeld confirms it got there
  // before the checks run.
  snapshot.Hold();
  Start(SomeRows());
  ASSERT_TRUE(snapshot.WaitUntilHeld());

  EXPECT_NE(IsWindowVisible(Window(*form)), FALSE);
  EXPECT_EQ(WindowText(Window(form->Label1)), texts::kReadingConnections);
  for (const ui::TLabel* label : {&form->LabAppCount, &form->Label3, &form->LabNetCount, &form->Label5}) {
    EXPECT_EQ(IsWindowVisible(Window(*label)), FALSE) << label->Name();
  }
  EXPECT_EQ(ItemCount(), 0);
  EXPECT_EQ(IsWindowEnabled(Window(form->BTNRefresh)), FALSE);

  snapshot.Release();
  // The finished snapshot is handed to the window thread only here, so the checks above see the
  // window before any data arrives.
  ASSERT_TRUE(windowThread.RunNext());
  Pump();

  EXPECT_EQ(ItemCount(), 3);
  EXPECT_EQ(WindowText(Window(form->Label1)), texts::kCountsBefore);
  EXPECT_NE(IsWindowVisible(Window(form->LabNetCount)), FALSE);
  EXPECT_EQ(WindowText(Window(form->LabNetCount)), "3");
  EXPECT_EQ(ClientBounds(form->Label3).left, ClientBounds(form->LabAppCount).right);
  EXPECT_NE(IsWindowEnabled(Window(form->BTNRefresh)), FALSE);
}

// The text colour and weight each count label is painted with.
TEST_F(WindowTest, CountsAreBoldRedAndBlue) {
  Start(SomeRows());
  // The panel is asked, as the label's parent, for the colours the label is painted with. Its
  // handler sets the text colour on the given DC, and that colour is read back.
  const auto paintedColor = [&](const ui::TLabel& label) {
    const HDC dc = CreateCompatibleDC(nullptr);
    SendMessageA(Window(form->PTop), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                 reinterpret_cast<LPARAM>(Window(label)));
    const COLORREF color = GetTextColor(dc);
    DeleteDC(dc);
    return color;
  };
  const auto weight = [&](const ui::TLabel& label) {
    LOGFONTA font{};
    GetObjectA(reinterpret_cast<HFONT>(SendMessageA(Window(label), WM_GETFONT, 0, 0)), sizeof font, &font);
    return font.lfWeight;
  };
  EXPECT_EQ(paintedColor(form->LabAppCount), RGB(255, 0, 0));
  EXPECT_EQ(paintedColor(form->LabNetCount), RGB(0, 0, 255));
  EXPECT_EQ(weight(form->LabAppCount), FW_BOLD);
  EXPECT_EQ(weight(form->LabNetCount), FW_BOLD);
  EXPECT_EQ(weight(form->Label1), FW_NORMAL);
}

TEST_F(WindowTest, CloseAsksAndOnlyYesCloses) {
  Start(SomeRows());
  // Answers are handed out one per question, in order.
  messages.Answers = {false};
  SendMessageA(Window(*form), WM_CLOSE, 0, 0);
  EXPECT_FALSE(peers->Closed());
  EXPECT_NE(IsWindowVisible(Window(*form)), FALSE);
  EXPECT_EQ(calls.back(), "ask, Yes default: " + std::string(texts::kMsgConfirmExit));

  messages.Answers = {true};
  SendMessageA(Window(*form), WM_CLOSE, 0, 0);
  EXPECT_TRUE(peers->Closed());
  EXPECT_EQ(IsWindowVisible(Window(*form)), FALSE);
  EXPECT_EQ(form->CloseAction(), ui::TCloseAction::Free);
}

TEST_F(WindowTest, EndOfSessionAsksToo) {
  Start(SomeRows());
  // The first question gets No and the session end is refused; the second gets Yes.
  messages.Answers = {false, true};
  EXPECT_EQ(SendMessageA(Window(*form), WM_QUERYENDSESSION, 0, 0), FALSE);
  EXPECT_FALSE(peers->Closed());
  EXPECT_EQ(SendMessageA(Window(*form), WM_QUERYENDSESSION, 0, 0), TRUE);
  EXPECT_TRUE(peers->Closed());
}

// An error in a handler reaches the error display, not Windows, and the
// refresh button comes back on.
TEST_F(WindowTest, HandlerErrorIsShownAndTheWindowGoesOn) {
  Start(SomeRows());
  // The throw comes from inside the click's handler. The list must keep its 3 rows and the button
  // must be enabled again.
  snapshot.OnTake = [] { throw std::runtime_error("the tables could not be read"); };
  Click(form->BTNRefresh);
  EXPECT_EQ(errors.Shown, Strings{"the tables could not be read"});
  EXPECT_NE(IsWindowEnabled(Window(form->BTNRefresh)), FALSE);
  EXPECT_EQ(ItemCount(), 3);

  snapshot.OnTake = nullptr;
  Refresh({Row("notepad.exe", "1001")});
  EXPECT_EQ(ItemCount(), 1);
  // The refresh that worked adds no message, so the one error stays the only one.
  EXPECT_EQ(errors.Shown.size(), 1U);
}

// ---- Buttons and the mail link -------------------------------------------------

TEST_F(WindowTest, ButtonsHandTheirDocumentsToTheShell) {
  Start(SomeRows());
  // Only calls made after the window is up are compared, so those made during start do not count.
  const std::size_t from = calls.size();
  Click(form->BTNHelp);
  Click(form->BTNHomePage);
  const HWND link = Window(form->RzURLLabel1);
  // A press and release inside the link make its click.
  SendMessageA(link, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  SendMessageA(link, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  EXPECT_EQ(Strings(calls.begin() + static_cast<long>(from), calls.end()),
            (Strings{"program directory", "open document C:\\Portolan\\PortolanHelp.chm",
                     "open address " + std::string(texts::kHomePage),
                     "open address mailto:" + std::string(texts::kMailAddress)}));
}

TEST_F(WindowTest, MailLinkIsUnderlinedVerdanaWithTheHandCursor) {
  Start(SomeRows());
  const HWND link = Window(form->RzURLLabel1);
  EXPECT_EQ(WindowText(link), texts::kMailAddress);
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(link, WM_GETFONT, 0, 0)), sizeof font, &font);
  EXPECT_STREQ(font.lfFaceName, "Verdana");
  EXPECT_EQ(font.lfUnderline, TRUE);

  const HDC dc = CreateCompatibleDC(nullptr);
  SendMessageA(Window(form->PBottom), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(link));
  EXPECT_EQ(GetTextColor(dc), RGB(60, 60, 120));
  DeleteDC(dc);

  // Starting from the arrow shows that the link's WM_SETCURSOR handler is what sets the hand.
  SetCursor(LoadCursorA(nullptr, IDC_ARROW));
  SendMessageA(link, WM_SETCURSOR, reinterpret_cast<WPARAM>(link), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_HAND));
  EXPECT_EQ(ClientBounds(form->RzURLLabel1).left, 984);
}

// ---- Check boxes -------------------------------------------------------------------

struct OptionCase {
  const char* name;
  // A pointer to member, so one case table works on each test's own form.
  ui::TCheckBox TFormPortolan::*box;
  const char* key;
  bool checkedAtStart;
  // Whether the window shows the option's effect as on.
  bool (*shown)(WindowTest& test, TFormPortolan& form);
};

// The helpers are public so that the case lambdas, given a WindowTest, can cast it and call them.
// The cast holds because Effect passes *this.
class OptionTest : public WindowTest, public ::testing::WithParamInterface<OptionCase> {
 public:
  bool Effect() { return GetParam().shown(*this, *form); }
  ui::TCheckBox& Box() { return (*form).*GetParam().box; }
  int Rows() const { return ItemCount(); }
  int Columns() const { return NativeColumns(); }
  bool Running() const { return TimerPeer().Running(); }
  bool InTopmostBand() const {
    const bool band = TopmostBand();
    // Besides the band, checks that a window that asked to leave the band does not still carry the
    // topmost style.
    EXPECT_TRUE(band || !Topmost()) << "a window out of the band has no topmost style";
    return band;
  }
};

// Each case's effect check reads the window, never the box, so a box that changes without its
// effect fails.
const OptionCase kOptions[] = {
    {"ShowLocal", &TFormPortolan::CBShowLocal, "ShowLocal", true,
     [](WindowTest& t, TFormPortolan&) { return static_cast<OptionTest&>(t).Rows() == 3; }},
    {"AutoRefresh", &TFormPortolan::CBAutoRefresh, "AutoRefresh", false,
     [](WindowTest& t, TFormPortolan&) { return static_cast<OptionTest&>(t).Running(); }},
    {"AlwaysTop", &TFormPortolan::CBAlwaysTop, "AlwaysTop", true,
     [](WindowTest& t, TFormPortolan&) { return static_cast<OptionTest&>(t).InTopmostBand(); }},
    {"ShowInfo", &TFormPortolan::CBShowInfo, "ShowInfo", false,
     [](WindowTest& t, TFormPortolan&) { return static_cast<OptionTest&>(t).Columns() == 12; }},
};

TEST_P(OptionTest, ClickWritesTheKeyAndTakesEffect) {
  const OptionCase& c = GetParam();
  Start(SomeRows());
  ASSERT_EQ(Checked(Box()), c.checkedAtStart);
  ASSERT_EQ(Effect(), c.checkedAtStart);
  EXPECT_EQ(IniValue(c.key), "(none)") << "nothing is written at start";

  // One click flips the box, writes "1" or "0" under its key and changes the effect. The second
  // click restores all three.
  Click(Box());
  EXPECT_EQ(Checked(Box()), !c.checkedAtStart);
  EXPECT_EQ(Box().Checked(), !c.checkedAtStart);
  EXPECT_EQ(IniValue(c.key), c.checkedAtStart ? "0" : "1");
  EXPECT_EQ(Effect(), !c.checkedAtStart);

  Click(Box());
  EXPECT_EQ(Checked(Box()), c.checkedAtStart);
  EXPECT_EQ(IniValue(c.key), c.checkedAtStart ? "1" : "0");
  EXPECT_EQ(Effect(), c.checkedAtStart);
  EXPECT_TRUE(errors.Shown.empty());
}

// A settings file that cannot be written (its path is a folder) costs the
// option nothing but one message.
TEST_P(OptionTest, UnwritableSettingsFileKeepsTheEffect) {
  const OptionCase& c = GetParam();
  // A folder at the file's path makes every write fail, from the start onward.
  ASSERT_NE(CreateDirectoryA(IniPath().c_str(), nullptr), FALSE);
  Start(SomeRows());
  const std::size_t from = calls.size();
  Click(Box());
  EXPECT_EQ(Checked(Box()), !c.checkedAtStart);
  EXPECT_EQ(Effect(), !c.checkedAtStart);
  const Strings said = Strings(calls.begin() + static_cast<long>(from), calls.end());
  // Exactly one message, with the file's path at its end, for the one failed write.
  EXPECT_EQ(std::count(said.begin(), said.end(), "message " + std::string(texts::kUnableToWrite) + IniPath()),
            1);
}

// A state set in code shows, and runs the handler once: it does not come
// back from the control as a click.
TEST_P(OptionTest, StateSetInCodeIsShownNotClicked) {
  const OptionCase& c = GetParam();
  Start(SomeRows());
  // Set through the component, not the control. The control must follow, and the handler must
  // still write the key and apply the effect.
  Box().SetChecked(!c.checkedAtStart);
  Pump();
  EXPECT_EQ(Checked(Box()), !c.checkedAtStart);
  EXPECT_EQ(IniValue(c.key), c.checkedAtStart ? "0" : "1");
  EXPECT_EQ(Effect(), !c.checkedAtStart);
}

// Stored options reach the window as it opens.
TEST_P(OptionTest, StoredOptionShowsAtStart) {
  const OptionCase& c = GetParam();
  // The value opposite to the default is stored before Start, so only reading the file at start
  // can show it.
  WritePrivateProfileStringA("Set", c.key, c.checkedAtStart ? "0" : "1", IniPath().c_str());
  Start(SomeRows());
  EXPECT_EQ(Checked(Box()), !c.checkedAtStart);
  EXPECT_EQ(Effect(), !c.checkedAtStart);
}

INSTANTIATE_TEST_SUITE_P(Options, OptionTest, ::testing::ValuesIn(kOptions), ParamName{});

// ---- The timer -----------------------------------------------------------------------

TEST_F(WindowTest, TimerTickRefreshesWithTheButtonAndTimerOffMeanwhile) {
  // Stored on, so the timer is already running when the window opens.
  WritePrivateProfileStringA("Set", "AutoRefresh", "1", IniPath().c_str());
  Start(SomeRows());
  ASSERT_TRUE(TimerPeer().Running());
  bool buttonOn = true;
  bool timerOn = true;
  // Runs while the snapshot is taken, in the middle of the tick's handler, to record the button
  // and the timer as they are then.
  snapshot.OnTake = [&] {
    buttonOn = IsWindowEnabled(Window(form->BTNRefresh)) != FALSE;
    timerOn = TimerPeer().Running();
  };
  snapshot.SetNext({Row("notepad.exe", "1001")}, {});
  const int taken = snapshot.Taken;
  // A short interval makes the tick come well within the 5 second limit.
  form->Timer1.SetInterval(50);
  ASSERT_TRUE(PumpUntil([&] { return snapshot.Taken > taken; }, 5000));
  EXPECT_FALSE(buttonOn);
  EXPECT_FALSE(timerOn);
  EXPECT_EQ(ItemCount(), 1);
  EXPECT_NE(IsWindowEnabled(Window(form->BTNRefresh)), FALSE);
  EXPECT_TRUE(TimerPeer().Running());
}

TEST_F(WindowTest, TimerDoesNotTickWhileOff) {
  Start(SomeRows());
  form->Timer1.SetInterval(20);
  const int taken = snapshot.Taken;
  // A running 20 ms timer would tick about ten times in 200 ms; none must come.
  Pump(200);
  EXPECT_EQ(snapshot.Taken, taken);
  EXPECT_FALSE(TimerPeer().Running());
}

// ---- The row menu ------------------------------------------------------------------

const Strings kMenuItems = {"进程信息", "-", "结束进程(&E)", "-", "拷贝到剪贴板", "定位文件", "属性(&R)"};

struct MenuCase {
  const char* name;
  std::string path;
  // One entry per menu item, separators included, which are never greyed.
  std::vector<bool> greyed;
};

class RowMenuTest : public WindowTest, public ::testing::WithParamInterface<MenuCase> {
 protected:
  void StartWithRow() {
    File_Rec row = Row("notepad.exe", "1001");
    // The param's path replaces the row's own; an empty path greys the items at positions 0, 2, 5
    // and 6.
    row.FilePath = GetParam().path;
    Start({row, Row("regedit.exe", "1002")});
    // The rows' order is assumed below: row 0 is notepad.exe.
    ASSERT_EQ(CellText(0, 0), "notepad.exe");
  }
};

TEST_P(RowMenuTest, RightClickSelectsTheRowAndShowsTheMenu) {
  StartWithRow();
  // Row 1 is selected first, so the right click on row 0 must move both the selection and the
  // focus.
  SelectRow(1);
  ASSERT_EQ(form->VTS.SelectedNode(), form->VTS.NodeAt(1));
  ClickCell(0, 2, true);
  ASSERT_EQ(menus.Shown.size(), 1U);
  EXPECT_EQ(menus.Shown[0].Items, kMenuItems);
  EXPECT_EQ(menus.Shown[0].Greyed, GetParam().greyed);
  EXPECT_EQ(menus.Shown[0].Owner, Window(*form));
  EXPECT_EQ(NativeSelected(), 0);
  EXPECT_EQ(NativeFocused(), 0);
  EXPECT_EQ(form->VTS.FocusedNode(), form->VTS.NodeAt(0));
}

TEST_P(RowMenuTest, LeftClickInTheManageColumnShowsTheMenu) {
  StartWithRow();
  // Column 2 is a plain column: a left click there shows nothing.
  ClickCell(0, 2);
  EXPECT_TRUE(menus.Shown.empty()) << "another column shows no menu";
  const int manage = ListPeer().NativeColumn(ColumnIndex(Col::Manage));
  ClickCell(0, manage);
  ASSERT_EQ(menus.Shown.size(), 1U);
  EXPECT_EQ(menus.Shown[0].Greyed, GetParam().greyed);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RowMenuTest,
    ::testing::Values(
        MenuCase{"WithPath", "C:\\windows\\notepad.exe", {false, false, false, false, false, false, false}},
        MenuCase{"WithoutPath", "", {true, false, true, false, false, true, true}}),
    ParamName{});

TEST_F(WindowTest, RightClickBelowTheRowsShowsNoMenu) {
  Start(SomeRows());
  const POINT below = CellPoint(2, 1);
  // 200 pixels below the middle of the last row, where there is no item.
  const LPARAM where = MAKELPARAM(below.x, below.y + 200);
  // Posted before the press, as ClickCell does, so the release waits in the queue while the
  // control follows the mouse.
  PostMessageA(List(), WM_RBUTTONUP, 0, where);
  SendMessageA(List(), WM_RBUTTONDOWN, MK_RBUTTON, where);
  Pump();
  EXPECT_TRUE(menus.Shown.empty());
}

TEST_F(WindowTest, ChosenCommandIsTheItemsClick) {
  Start(SomeRows());
  Strings clicked;
  form->NCopy.OnClick = [&](ui::TComponent& item) { clicked.push_back(item.Name()); };
  form->NProcInfo.OnClick = [&](ui::TComponent& item) { clicked.push_back(item.Name()); };
  menus.Answer = 5;  // the fifth item: NCopy
  ClickCell(1, 0, true);
  EXPECT_EQ(clicked, Strings{"NCopy"});

  // A double click is the first item's click, on the row it focused.
  const POINT at = CellPoint(2, 1);
  // Row 2's double click goes to NProcInfo, after the copy item clicked on row 1.
  SendMessageA(List(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  Pump();
  EXPECT_EQ(clicked, (Strings{"NCopy", "NProcInfo"}));
}

}  // namespace
}  // namespace portolan::testing

namespace portolan::testing {
namespace {

// A control of a kind the peers have no peer for is a fault of the program,
// found as the window is made; it is not left out where the user would
// never see it (nor its children).
class TOddControl final : public ui::TControl {
 public:
  using TControl::TControl;
};

TEST(FormPeersTest, AControlOfAKindWithoutAPeerIsAFault) {
  struct Case {
    const char* name;
    bool inPanel;
  };
  // The odd control sits once on the form and once in a panel, so a child's fault is found at
  // either depth.
  for (const Case c : {Case{"on the form", false}, Case{"in a panel", true}}) {
    ui::TForm form(nullptr, "OddForm");
    // The panel is made before the odd control. The check at the end then shows that the failed
    // construction leaves no peer on a control handled before the fault.
    ui::TControl& panel = form.Create<ui::TPanel>("Panel");
    panel.SetParent(&form);
    form.Create<TOddControl>("OddOne").SetParent(c.inPanel ? &panel : &form);
    RecordingErrors errors;
    RecordingMenus menus;
    win32::peers::PeerContext context{errors, menus, win32::peers::Dpi(96)};
    try {
      const win32::peers::FormPeers peers(form, context);
      ADD_FAILURE() << c.name << ": peers made";
    } catch (const std::logic_error& fault) {
      EXPECT_EQ(std::string(fault.what()), "no native peer for the control OddOne") << c.name;
    }
    EXPECT_EQ(panel.Peer(), nullptr) << c.name << ": nothing is left attached";
  }
}

// ---- Glyph buttons, as they are painted ------------------------------------------

// Whether the picture stands somewhere in the painting, every pixel that is
// not clear (magenta) in its place.
bool Shows(const Pixels& painting, const Pixels& picture, int fromX) {
  // Slides a 16 × 16 frame over every place in the painting. At each place it compares the
  // picture's columns fromX to fromX + 15, skipping magenta pixels, and stops at the first
  // mismatch. For example, a 24 × 20 painting gives 9 × 5 = 45 places.
  constexpr std::uint32_t kClear = 0xFF00FF;
  for (int top = 0; top + 16 <= painting.Height; ++top) {
    for (int left = 0; left + 16 <= painting.Width; ++left) {
      bool same = true;
      for (int y = 0; y < 16 && same; ++y) {
        for (int x = 0; x < 16 && same; ++x) {
          const std::uint32_t wanted = picture.At(fromX + x, y);
          same = wanted == kClear || painting.At(left + x, top + y) == wanted;
        }
      }
      if (same) {
        return true;
      }
    }
  }
  return false;
}

class GlyphButtonTest : public WindowTest, public ::testing::WithParamInterface<bool> {};

// The face colour, the caption and the picture of the strip's half for the
// button's state.
TEST_P(GlyphButtonTest, PaintsTheGlyphOfItsState) {
  const bool enabled = GetParam();
  Start(SomeRows());
  // Set before the button is painted, so the painting shows that state.
  form->BTNRefresh.SetEnabled(enabled);
  const HWND button = Window(form->BTNRefresh);
  ASSERT_EQ(IsWindowEnabled(button) != FALSE, enabled);
  const Pixels painting = PaintedClient(button);
  const HBITMAP strip = static_cast<HBITMAP>(LoadImageA(
      GetModuleHandleA(nullptr), forms::kGlyphRefresh.Name.data(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  ASSERT_NE(strip, nullptr);
  // The strip holds two 16 × 16 pictures side by side: the enabled one at x 0, the disabled one at
  // x 16.
  const Pixels pictures = Read(strip, 32, 16);
  DeleteObject(strip);

  EXPECT_EQ(painting.At(painting.Width / 2, 3), 0xF4F4F0U) << "the face colour F0F4F4 (as 0xBBGGRR)";
  EXPECT_EQ(Shows(painting, pictures, enabled ? 0 : 16), true);
  // The other half must not show, so the two pictures must really differ where they are not clear.
  EXPECT_EQ(Shows(painting, pictures, enabled ? 16 : 0), false);
}

INSTANTIATE_TEST_SUITE_P(States, GlyphButtonTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& state) {
                           return std::string(state.param ? "Enabled" : "Disabled");
                         });

// The menu key (or Shift+F10) opens the focused row's menu at its first
// cell, wherever the mouse pointer is.
TEST_F(WindowTest, MenuKeyShowsTheFocusedRowsMenuAtItsCell) {
  Start(SomeRows());
  SelectRow(1);
  // An lParam of -1 (both coordinates -1) is the form that WM_CONTEXTMENU takes when it comes from
  // the keyboard, so the menu must place itself at the focused row.
  SendMessageA(List(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(List()), -1);
  Pump();
  ASSERT_EQ(menus.Shown.size(), 1U);
  EXPECT_EQ(menus.Shown[0].Items, kMenuItems);
  // The middle of row 1's first cell, in screen coordinates, as the menu is given them.
  POINT cell = CellPoint(1, 0);
  ClientToScreen(List(), &cell);
  EXPECT_EQ(menus.Shown[0].At.x, cell.x);
  EXPECT_EQ(menus.Shown[0].At.y, cell.y);
}

// Enter is a double click on the selected row; with the selection gone
// (the focus stays) it does nothing.
TEST_F(WindowTest, EnterOpensTheSelectedRowsDetailsOnly) {
  Start(SomeRows());
  Strings clicked;
  form->NProcInfo.OnClick = [&](ui::TComponent& item) { clicked.push_back(item.Name()); };
  SelectRow(2);
  SetFocus(List());
  SendMessageA(List(), WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_EQ(clicked, Strings{"NProcInfo"});

  LVITEMA state{};
  state.stateMask = LVIS_SELECTED;
  // state is 0 with only LVIS_SELECTED in the mask, so the selection is cleared and the focus is
  // left alone.
  SendMessageA(List(), LVM_SETITEMSTATE, 2, reinterpret_cast<LPARAM>(&state));
  Pump();
  ASSERT_EQ(form->VTS.SelectedNode(), nullptr);
  ASSERT_NE(form->VTS.FocusedNode(), nullptr);
  SendMessageA(List(), WM_KEYDOWN, VK_RETURN, 0);
  Pump();
  EXPECT_EQ(clicked, Strings{"NProcInfo"});
  // With no row selected, the end-process button is off.
  EXPECT_FALSE(IsWindowEnabled(Window(form->BTNEndPro)));
}

// Alt+O, wherever the focus is, opens the options menu below its button,
// each option's item checked as its box, the IPv6 option's item (which has
// no box) as it stands; the item chosen clicks the box.
TEST_F(WindowTest, AltOOpensTheOptionsMenuBelowItsButton) {
  Start(SomeRows());
  menus.Answer = 4;  // NShowInfo
  // A WM_SYSCHAR of another letter, or a plain 'o' that is only a WM_CHAR, must be left to the
  // control.
  EXPECT_FALSE(peers->TranslateAltKey(MSG{List(), WM_SYSCHAR, 'x', 0, 0, {}}));
  EXPECT_FALSE(peers->TranslateAltKey(MSG{List(), WM_CHAR, 'o', 0, 0, {}}));
  EXPECT_TRUE(menus.Shown.empty());
  EXPECT_TRUE(peers->TranslateAltKey(MSG{List(), WM_SYSCHAR, 'o', 0, 0, {}}));
  Pump();
  ASSERT_EQ(menus.Shown.size(), 1U);
  EXPECT_EQ(menus.Shown[0].Items,
            (Strings{"显示本地连接", "自动刷新", "始终保持在其他窗口前端", "显示文件详细信息", "显示IPv6连接",
                     "高亮显示变化", "解析主机名"}));
  // (The fixture starts with highlighted changes off.)
  EXPECT_EQ(menus.Shown[0].Checked, (std::vector<bool>{true, false, true, false, true, false, true}));
  RECT button{};
  GetWindowRect(Window(form->BTNOptions), &button);
  EXPECT_EQ(menus.Shown[0].At.x, button.left);
  EXPECT_EQ(menus.Shown[0].At.y, button.bottom);
  // Answer 4 chose the ShowInfo item, whose click checks the box, both in the component and in the
  // control.
  EXPECT_TRUE(form->CBShowInfo.Checked());
  EXPECT_TRUE(Checked(form->CBShowInfo));
}

}  // namespace
}  // namespace portolan::testing
