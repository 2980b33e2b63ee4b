#pragma once
// The main window with its native peers, in Wine with no display: the form
// over a fake snapshot, Portolan.ini in a folder of the test's own, the real
// image lists and shell icons, and fakes for the shell, the message boxes,
// the places, the error display and the row menu, which must not block. The
// test drives the window with messages and reads the controls back.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "mainwindow/columns.h"
#include "mainwindow/form_portolan.h"
#include "tests/desktop/fake_desktop.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/win32/temp_folder.h"
#include "win32/peers/context.h"
#include "win32/peers/dialog_windows.h"
#include "win32/peers/form_peers.h"
#include "win32/peers/list_view_peer.h"
#include "win32/peers/timer_peer.h"
#include "win32/settings_file.h"

namespace portolan::testing {

// Errors shown as the default error handler would show them.
class RecordingErrors final : public win32::peers::ErrorDisplay {
 public:
  void ShowError(const std::string& text) override { Shown.push_back(text); }
  std::vector<std::string> Shown;
};

// A popup menu as it was shown: each item's text ("-" for a separator),
// whether it was greyed and whether it was checked, and where.
struct ShownMenu {
  std::vector<std::string> Items;
  std::vector<bool> Greyed;
  std::vector<bool> Checked;
  HWND Owner = nullptr;
  POINT At{};
};

// Notes each menu instead of showing it, and answers `Answer`.
class RecordingMenus final : public win32::peers::MenuPresenter {
 public:
  UINT Choose(HMENU menu, HWND owner, POINT screenPoint) override;
  std::vector<ShownMenu> Shown;
  UINT Answer = 0;
};

// The text of a window, as the 8-bit bytes it holds.
std::string WindowText(HWND window);
// The pixels of a picture, top row first, as 0xRRGGBB.
struct Pixels {
  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Values;
  std::uint32_t At(int x, int y) const { return Values[static_cast<std::size_t>(y * Width + x)]; }
};
// A bitmap's pixels.
Pixels Read(HBITMAP bitmap, int width, int height);
// A window's client area as the window paints it.
Pixels PaintedClient(HWND window);

// Handles the messages waiting, and those that come within `milliseconds`.
// (<chrono> holds a character that code page 936 lacks: times are counted
// in milliseconds here.)
void Pump(DWORD milliseconds = 0);
// Pumps until `done` holds or `limit` milliseconds have passed; answers `done`.
bool PumpUntil(const std::function<bool()>& done, DWORD limit);

class WindowTest : public ::testing::Test {
 protected:
  // The window made over these tables: the form created, then its peers.
  void Start(FileTable tcp, FileTable udp = {});
  void Refresh(FileTable tcp, FileTable udp = {});

  HWND Window(const ui::TComponent& component) const { return peers->WindowOf(component); }
  HWND List() const { return Window(form->VTS); }
  HWND Header() const { return reinterpret_cast<HWND>(SendMessageA(List(), LVM_GETHEADER, 0, 0)); }
  win32::peers::ListViewPeer& ListPeer() const { return Peer<win32::peers::ListViewPeer>(form->VTS); }
  win32::peers::TimerPeer& TimerPeer() const { return Peer<win32::peers::TimerPeer>(form->Timer1); }
  template <typename Kind>
  Kind& Peer(const ui::TComponent& component) const {
    Kind* peer = peers->PeerOf<Kind>(component);
    if (peer == nullptr) {
      throw std::logic_error(component.Name() + " has no peer of that kind");
    }
    return *peer;
  }

  std::string IniPath() const { return folder.Path() + "Portolan.ini"; }
  // A key of the settings file as Windows reads it; "(none)" where it is missing.
  std::string IniValue(const std::string& key) const;

  // ---- The list as the control shows it ------------------------------------
  int ItemCount() const { return static_cast<int>(SendMessageA(List(), LVM_GETITEMCOUNT, 0, 0)); }
  int NativeColumns() const { return static_cast<int>(SendMessageA(Header(), HDM_GETITEMCOUNT, 0, 0)); }
  std::string HeaderText(int nativeColumn) const;
  std::vector<std::string> HeaderTexts() const;
  std::string CellText(int row, int nativeColumn) const;
  int CellImage(int row) const;
  // The native column with the sort arrow, and whether it points up; -1 for none.
  std::pair<int, bool> SortArrow() const;
  int NativeSelected() const;
  int NativeFocused() const;
  // The middle of a cell in the list's client area.
  POINT CellPoint(int row, int nativeColumn) const;
  void ClickCell(int row, int nativeColumn, bool right = false);
  // Selects and focuses a row as the keyboard does.
  void SelectRow(int row);

  // ---- Controls ------------------------------------------------------------
  bool Checked(const ui::TCheckBox& box) const {
    return SendMessageA(Window(box), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  void Click(const ui::TComponent& control) const { SendMessageA(Window(control), BM_CLICK, 0, 0); }
  bool Topmost() const { return (GetWindowLongPtrA(Window(*form), GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }
  // The band the window was last placed in: the last z-order asked for since
  // it was made, else its topmost style. Wine never puts a window back into
  // the topmost band once it has left it (SetWindowPos answers TRUE and does
  // nothing), so what the window asked for is what can be checked there.
  bool TopmostBand() const;
  RECT ClientBounds(const ui::TComponent& control) const;

  // Whether the window starts with highlighted changes on; off, a row whose
  // endpoint went away goes at once.
  bool highlightChanges = false;
  TempFolder folder;
  CallLog calls;
  FakeSnapshot snapshot{&calls};
  FakePrivilege privilege{calls};
  std::unique_ptr<ui::ImageListPeer> imageLists = ui::MakeImageListPeer();
  std::unique_ptr<SystemIcons> systemIcons = MakeSystemIcons();
  win32::IniSettingsFile settings{IniPath()};
  FakeDesktopShell shell{calls};
  FakeMessageBoxes messages{calls};
  FakePlaces places{calls};
  FakeProcesses processes{calls};
  FakeClipboard clipboard{calls};
  FakeFileManager files{calls};
  FakeFormWindows windows{calls};
  // By default a snapshot is taken and merged before the click that asked
  // for it returns.
  FakeWindowThread windowThread;
  // The host names, for a test that sets them before it starts; none looked
  // up where null.
  std::shared_ptr<HostLookup> hostNames;
  // The dialogs' real windows, for a test that sets `nativeDialogs` before it starts.
  win32::peers::DialogWindows dialogs;
  bool nativeDialogs = false;
  RecordingErrors errors;
  // Where errors go instead, for a test that sets it before it starts.
  win32::peers::ErrorDisplay* errorDisplay = nullptr;
  RecordingMenus menus;
  int dotsPerInch = 96;
  std::optional<win32::peers::PeerContext> context;
  std::optional<TFormPortolan> form;
  std::unique_ptr<win32::peers::FormPeers> peers;
  // The hwndInsertAfter of each change of the form's z-order, as the window heard it.
  std::vector<HWND> zOrders;
};

// A row of `name` on local port `port`, with its program's path under
// C:\windows, where the prefix has the programs named here.
File_Rec Row(const std::string& name, const std::string& port, std::int32_t state = 5);

}  // namespace portolan::testing
