#include "qt/linux_desktop.h"

#include <QApplication>
#include <QClipboard>
#include <QWidget>

#include <sys/stat.h>

#include "mainwindow/texts.h"
#include "qt/desktop_icons.h"
#include "qt/look.h"
#include "qt/pictures.h"

namespace portolan::qt {

// Until the Linux row commands arrive: no process can be opened to be ended,
// the report goes to the clipboard as text, the file manager is not asked,
// and the details dialog has no window.
class RowCommandDesktop final : public Processes, public Clipboard, public FileManager, public ui::FormWindows {
 public:
  std::unique_ptr<RunningProcess> OpenToEnd(std::uint32_t) override { return nullptr; }
  bool PutText(const std::string& text) override {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    return true;
  }
  bool IsFile(const std::string& path) override {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
  }
  void SelectFile(const std::string&) override {}
  void ShowProperties(const std::string&) override {}
  std::unique_ptr<ui::FormWindow> MakeWindow(ui::TForm&) override { return nullptr; }
};

LinuxDesktop::LinuxDesktop(std::string settingsPath)
    : icons_(MakeSystemIcons()),
      settings_(std::move(settingsPath)),
      messages_(std::string(texts::kApplicationTitle)),
      rowCommands_(std::make_unique<RowCommandDesktop>()) {}

LinuxDesktop::~LinuxDesktop() = default;

Desktop LinuxDesktop::Get(EndpointSnapshot& snapshot, PrivilegeSource& privilege) {
  return Desktop{snapshot,  privilege, imageLists_,   *icons_,      settings_,   shell_,
                 messages_, places_,   *rowCommands_, *rowCommands_, *rowCommands_, *rowCommands_};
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
