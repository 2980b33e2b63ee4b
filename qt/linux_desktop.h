#pragma once
// Everything the main window asks of the Linux desktop it runs on, made
// once by the program: the settings file in the user's configuration
// directory, the shell, message boxes and clipboard of Qt, the places, the
// image lists and the programs' icons, processes ended through pidfds, the
// file manager over the session bus, the dialogs' windows, and Qt's event
// loop as the window's thread. The snapshots and the privilege come from the
// endpoint backend.

#include <memory>
#include <string>

#include "controls/system_icons.h"
#include "desktop/seams.h"
#include "linux/host_names.h"
#include "linux/places.h"
#include "linux/process_ending.h"
#include "linux/settings_file.h"
#include "qt/desktop_services.h"
#include "qt/dialog_peer.h"
#include "qt/file_manager.h"
#include "qt/image_lists.h"
#include "qt/peer_context.h"
#include "qt/window_thread.h"

namespace portolan::qt {

class LinuxDesktop {
 public:
  explicit LinuxDesktop(std::string settingsPath = linux::UserSettingsPath());
  LinuxDesktop(const LinuxDesktop&) = delete;
  LinuxDesktop& operator=(const LinuxDesktop&) = delete;

  Desktop Get(SnapshotMaker& snapshots, PrivilegeSource& privilege);
  QtMessageBoxes& Messages() { return messages_; }
  // The main window, once it is made: message boxes and dialogs stand in
  // front of it, the dialogs' peers share its context, and the calls posted
  // to its thread report their errors through the context's. Both outlive
  // every box, dialog and call.
  void SetWindow(QWidget& window, PeerContext& context);

 private:
  QtImageLists imageLists_;
  std::unique_ptr<SystemIcons> icons_;
  linux::IniSettingsFile settings_;
  QtShell shell_;
  QtMessageBoxes messages_;
  linux::LinuxPlaces places_;
  linux::LinuxProcesses processes_;
  QtClipboard clipboard_;
  QtFileManager files_;
  QtFormWindows windows_;
  QtWindowThread windowThread_;
  std::shared_ptr<HostLookup> hostNames_ = std::make_shared<linux::SystemHostLookup>();
};

// Names the application, gives its windows the program icon, and finds an
// icon theme where the platform names none.
void PrepareApplication();

// Brings a window to the front: shown, raised and, where the window manager
// lets it, given the focus.
void BringToFront(QWidget& window);

}  // namespace portolan::qt
