/*
 * Holds one of each desktop service for the program's lifetime. Get bundles them with the caller's
 * snapshots and privilege into a Desktop, and SetWindow later points message boxes, dialog windows
 * and the window thread at the main window and its context.
 */
#include "qt/linux_desktop.h"

#include <QApplication>
#include <QWidget>

#include "forms/portolan_texts.h"
#include "qt/desktop_icons.h"
#include "qt/picture_cache.h"

namespace portolan::qt {

LinuxDesktop::LinuxDesktop(std::string settingsPath)
    : icons_(MakeSystemIcons()),
      settings_(std::move(settingsPath)),
      messages_(std::string(texts::kApplicationTitle)) {}

Desktop LinuxDesktop::Get(SnapshotMaker& snapshots, PrivilegeSource& privilege) {
  return Desktop{snapshots, privilege,  imageLists_, *icons_, settings_, shell_,
                 messages_, places_,    processes_,  clipboard_, files_, windows_, windowThread_, hostNames_};
}

void LinuxDesktop::SetWindow(QWidget& window, PeerContext& context) {
  messages_.SetParent(&window);
  windows_.SetOwner(&window, &context);
  windowThread_.SetErrors(&context.errors);
}

void PrepareApplication() {
  QApplication::setApplicationName("portolan");
  QGuiApplication::setDesktopFileName("portolan");
  QApplication::setWindowIcon(ProgramIcon());
  // Closing the last window does not end the application; quitting is left to the program.
  QApplication::setQuitOnLastWindowClosed(false);
  PrepareIconTheme();
}

void BringToFront(QWidget& window) {
  if (window.isMinimized()) {
    window.showNormal();
  }
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace portolan::qt
