#pragma once
// Everything the main window is given on Windows: the snapshot of the
// machine's endpoints, the debug privilege, the common controls' image lists
// and the shell's icons, Portolan.ini beside the executable, the shell,
// message boxes with the application's title, the program's places, the
// windows of the dialogs, owned by the main window, and the main window's
// thread, which its posted calls reach through the window's messages.

#include <windows.h>

#include <memory>
#include <string>

#include "controls/system_icons.h"
#include "desktop/seams.h"
#include "desktop/system_snapshots.h"
#include "win32/desktop_seams.h"
#include "win32/host_names.h"
#include "win32/peers/context.h"
#include "win32/peers/dialog_windows.h"
#include "win32/peers/window_thread.h"
#include "win32/row_command_seams.h"
#include "win32/settings_file.h"

namespace portolan::win32 {

inline constexpr const char* kSettingsFileName = "Portolan.ini";

class WindowsDesktop {
 public:
  explicit WindowsDesktop(std::string title);
  WindowsDesktop(const WindowsDesktop&) = delete;
  WindowsDesktop& operator=(const WindowsDesktop&) = delete;

  Desktop Get();
  // The window that owns message boxes, dialogs and what the shell shows,
  // runs the calls posted to its thread, and the context of its peers,
  // which the dialogs' peers share and where the calls' errors go.
  void SetMainWindow(HWND window, peers::PeerContext& context);
  MessageBoxDialogs& Messages() { return messages_; }

 private:
  SnapshotSources sources_;  // the privilege's; every snapshot has its own
  SystemSnapshots snapshots_;
  std::unique_ptr<ui::ImageListPeer> imageLists_;
  std::unique_ptr<SystemIcons> icons_;
  ProgramPlaces places_;
  IniSettingsFile settings_;
  ShellHandOff shell_;
  MessageBoxDialogs messages_;
  RowCommandSeams rowCommands_;
  peers::DialogWindows windows_;
  peers::PostedCalls windowThread_;
  std::shared_ptr<HostLookup> hostNames_ = std::make_shared<SystemHostLookup>();
};

}  // namespace portolan::win32
