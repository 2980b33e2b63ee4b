#pragma once
// Everything the main window is given on Windows: the snapshot of the
// machine's endpoints, the debug privilege, the common controls' image lists
// and the shell's icons, Portolan.ini beside the executable, the shell,
// message boxes with the application's title, the program's places, and
// the windows of the dialogs, owned by the main window.

#include <windows.h>

#include <memory>
#include <string>

#include "controls/system_icons.h"
#include "desktop/seams.h"
#include "snapshot/system_snapshot.h"
#include "win32/desktop_seams.h"
#include "win32/peers/context.h"
#include "win32/peers/dialog_windows.h"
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
  // and the context of its peers, which the dialogs' peers share.
  void SetMainWindow(HWND window, peers::PeerContext& context);
  MessageBoxDialogs& Messages() { return messages_; }

 private:
  SnapshotSources sources_;
  SystemSnapshot snapshot_;
  std::unique_ptr<ui::ImageListPeer> imageLists_;
  std::unique_ptr<SystemIcons> icons_;
  ProgramPlaces places_;
  IniSettingsFile settings_;
  ShellHandOff shell_;
  MessageBoxDialogs messages_;
  RowCommandSeams rowCommands_;
  peers::DialogWindows windows_;
};

}  // namespace portolan::win32
