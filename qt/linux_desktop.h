#pragma once
// Everything the main window asks of the Linux desktop it runs on, made
// once by the program: the settings file in the user's configuration
// directory, the shell and message boxes of Qt, the places, the image lists
// and the programs' icons. The snapshot and the privilege come from the
// endpoint backend.

#include <memory>
#include <string>

#include "controls/system_icons.h"
#include "linux/places.h"
#include "linux/settings_file.h"
#include "mainwindow/desktop.h"
#include "qt/desktop_services.h"
#include "qt/image_lists.h"

namespace portolan::qt {

class RowCommandDesktop;

class LinuxDesktop {
 public:
  explicit LinuxDesktop(std::string settingsPath = linux::UserSettingsPath());
  ~LinuxDesktop();
  LinuxDesktop(const LinuxDesktop&) = delete;
  LinuxDesktop& operator=(const LinuxDesktop&) = delete;

  Desktop Get(EndpointSnapshot& snapshot, PrivilegeSource& privilege);
  QtMessageBoxes& Messages() { return messages_; }

 private:
  QtImageLists imageLists_;
  std::unique_ptr<SystemIcons> icons_;
  linux::IniSettingsFile settings_;
  QtShell shell_;
  QtMessageBoxes messages_;
  linux::LinuxPlaces places_;
  // The row commands' side of the desktop.
  std::unique_ptr<RowCommandDesktop> rowCommands_;
};

// Names the application, gives its windows the program icon, and finds an
// icon theme where the platform names none.
void PrepareApplication();

// Brings a window to the front: shown, raised and, where the window manager
// lets it, given the focus.
void BringToFront(QWidget& window);

}  // namespace portolan::qt
