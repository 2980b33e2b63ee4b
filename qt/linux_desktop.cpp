#include "qt/linux_desktop.h"

#include <QApplication>
#include <QWidget>

#include "mainwindow/texts.h"
#include "qt/desktop_icons.h"
#include "qt/look.h"
#include "qt/pictures.h"

namespace portolan::qt {

LinuxDesktop::LinuxDesktop(std::string settingsPath)
    : icons_(MakeSystemIcons()),
      settings_(std::move(settingsPath)),
      messages_(std::string(texts::kApplicationTitle)) {}

Desktop LinuxDesktop::Get(EndpointSnapshot& snapshot, PrivilegeSource& privilege) {
  return Desktop{snapshot, privilege, imageLists_, *icons_, settings_, shell_, messages_, places_};
}

void PrepareApplication() {
  QApplication::setApplicationName("portolan");
  QGuiApplication::setDesktopFileName("portolan");
  QApplication::setWindowIcon(ProgramIcon());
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
