// The Win32 window left moved, resized, maximised, with a column widened, a
// header dragged and another sort, comes back so at the next start from the
// same Portolan.ini.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/portolan_texts.h"
#include "tests/win32/peers/window_fixture.h"

namespace portolan::testing {
namespace {

class WindowLayoutTest : public WindowTest {
 protected:
  int NativeOf(Col column) const { return ListPeer().NativeColumn(ColumnIndex(column)); }
  // The header as the list's header tells its list of its own events.
  template <typename Header>
  void SendHeader(Header& notice, UINT code, int nativeColumn) {
    notice.hdr.hwndFrom = WindowTest::Header();
    notice.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(WindowTest::Header()));
    notice.hdr.code = code;
    notice.iItem = nativeColumn;
    SendMessageA(List(), WM_NOTIFY, notice.hdr.idFrom, reinterpret_cast<LPARAM>(&notice));
    Pump();
  }
  // A drag of a header that ends at another place among the shown columns.
  void DragHeader(Col column, int place) {
    HDITEMA item{};
    item.mask = HDI_ORDER;
    item.iOrder = place;
    NMHEADERA drag{};
    drag.pitem = &item;
    SendHeader(drag, HDN_ENDDRAG, NativeOf(column));
  }
  void ClickHeader(Col column) {
    NMHEADERW click{};
    SendHeader(click, HDN_ITEMCLICKW, NativeOf(column));
  }
  // Moves and sizes the window as the user drags it, to a client area of
  // that size.
  void PlaceWindow(int left, int top, int clientWidth, int clientHeight) {
    const HWND window = Window(*form);
    RECT rect{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
    SetWindowPos(window, nullptr, left, top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    Pump();
  }
  void CloseAndStartAgain() {
    messages.Answers = {true};
    SendMessageA(Window(*form), WM_CLOSE, 0, 0);
    Pump();
    ASSERT_EQ(form->CloseAction(), ui::TCloseAction::Free);
    peers.reset();
    Start({Row("b.exe", "80"), Row("a.exe", "81")});
  }
};

TEST_F(WindowLayoutTest, TheNextStartShowsTheWindowAsItWasLeft) {
  Start({Row("b.exe", "80"), Row("a.exe", "81")});
  PlaceWindow(130, 70, 900, 520);
  SendMessageA(List(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(NativeOf(Col::RemoteIP)), 210);
  DragHeader(Col::RemotePort, 0);
  ASSERT_EQ(HeaderText(0), std::string(texts::kHeaderRemotePort));
  ASSERT_EQ(HeaderText(1), std::string(texts::kHeaderProcess));
  ClickHeader(Col::LocalPort);
  ShowWindow(Window(*form), SW_MAXIMIZE);
  Pump();
  ASSERT_NE(IsZoomed(Window(*form)), FALSE);

  CloseAndStartAgain();

  const HWND window = Window(*form);
  EXPECT_NE(IsZoomed(window), FALSE);
  EXPECT_EQ(HeaderText(0), std::string(texts::kHeaderRemotePort));
  EXPECT_EQ(HeaderText(1), std::string(texts::kHeaderProcess));
  EXPECT_EQ(SendMessageA(List(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(NativeOf(Col::RemoteIP)), 0), 210);
  EXPECT_EQ(SortArrow(), std::pair(NativeOf(Col::LocalPort), false));
  EXPECT_EQ(CellText(0, NativeOf(Col::LocalPort)), "81");
  // Back from maximised, the window stands where it was left.
  ShowWindow(window, SW_RESTORE);
  Pump();
  RECT frame{};
  RECT client{};
  GetWindowRect(window, &frame);
  GetClientRect(window, &client);
  EXPECT_EQ(frame.left, 130);
  EXPECT_EQ(frame.top, 70);
  EXPECT_EQ(client.right, 900);
  EXPECT_EQ(client.bottom, 520);
}

// Nothing is said at close, and the next start is as the first.
TEST_F(WindowLayoutTest, AnUnwritableFileLosesTheLayoutWithoutAWord) {
  Start({Row("b.exe", "80")});
  RECT first{};
  GetWindowRect(Window(*form), &first);
  SendMessageA(List(), LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(NativeOf(Col::Process)), 150);
  // The ini file's place taken by a folder: no key can be written.
  ASSERT_NE(CreateDirectoryA(IniPath().c_str(), nullptr), FALSE);
  const std::size_t from = calls.size();

  CloseAndStartAgain();

  EXPECT_EQ(CallLog(calls.begin() + static_cast<long>(from), calls.begin() + static_cast<long>(from) + 1),
            CallLog{"ask, Yes default: 您确认要退出网络连接查看器?"});
  EXPECT_TRUE(errors.Shown.empty());
  RECT again{};
  GetWindowRect(Window(*form), &again);
  EXPECT_EQ(again.left, first.left);
  EXPECT_EQ(again.top, first.top);
  EXPECT_EQ(SendMessageA(List(), LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(NativeOf(Col::Process)), 0), 120);
  RemoveDirectoryA(IniPath().c_str());
}

}  // namespace
}  // namespace portolan::testing
