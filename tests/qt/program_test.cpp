// The Linux program as a user starts it: a first instance that a second
// start finds, and a start without a display; and the screenshot command.

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>

#include "linux/desktop_entries.h"
#include "linux/places.h"
#include "linux/single_instance.h"
#include "qt/desktop_icons.h"
#include "qt/instance_channel.h"
#include "tests/linux/fixture_tree.h"
#include "tests/qt/qt_printers.h"

namespace portolan::testing {
namespace {

// The environment of a start: its own configuration and runtime directories.
// Its settings turn host names off: no lookup of the machine's remote
// addresses leaves it.
QProcessEnvironment Environment(const linux::testing::FixtureTree& files) {
  // The ofstream below creates no directories, so the config/portolan folder must exist first or
  // the settings file is never written and host names stay on.
  std::filesystem::create_directories(files.Path("config/portolan"));
  std::ofstream(files.Path("config/portolan/Portolan.ini")) << "[Set]\nResolveNames=0\n";
  // Starting from the whole system environment keeps PATH and the rest for the child; only the two
  // XDG directories are redirected into the fixture tree.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_CONFIG_HOME", QString::fromStdString(files.Path("config")));
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(files.Path("runtime")));
  // The runtime directory is where the tests below look for portolan.socket and portolan.lock, so
  // it must exist before the program starts.
  std::filesystem::create_directories(files.Path("runtime"));
  return environment;
}

// The first instance's socket file is taken as the sign that it is up and listening; both lock
// checks open a new InstanceLock on the same file from this process.
TEST(ProgramTest, ASecondStartFindsTheFirst) {
  linux::testing::FixtureTree files;
  QProcess first;
  QProcessEnvironment environment = Environment(files);
  // The offscreen platform lets the first instance open its window without a display, which is
  // what makes it start an instance at all.
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  first.setProcessEnvironment(environment);
  first.start(PORTOLAN_PROGRAM, {});
  ASSERT_TRUE(first.waitForStarted(5000));
  const std::string socket = files.Path("runtime/portolan.socket");
  // Up to 20 seconds for the socket to appear; on a timeout the child's standard error is printed
  // to show why it never listened.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(QString::fromStdString(socket)); }, 20000))
      << first.readAllStandardError().toStdString();

  // What a second start finds: the lock taken, and the first answering.
  EXPECT_EQ(linux::InstanceLock(files.Path("runtime/portolan.lock")).Current(),
            linux::InstanceLock::State::HeldElsewhere);
  // The activation request must be answered within 5 seconds, and the first instance must still be
  // running after answering it.
  EXPECT_TRUE(qt::RequestActivation(socket, 5000));
  EXPECT_EQ(first.state(), QProcess::Running);

  // QProcess::terminate sends SIGTERM on Unix; once the process has finished, a fresh lock on the
  // same file must find it free.
  first.terminate();
  ASSERT_TRUE(first.waitForFinished(10000));
  // Its lock went with it.
  EXPECT_EQ(linux::InstanceLock(files.Path("runtime/portolan.lock")).Current(),
            linux::InstanceLock::State::Held);
}

// With DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM all removed, no platform can be chosen, so the
// program is expected to print the table and exit by itself.
TEST(ProgramTest, WithoutADisplayItSaysSoAndPrintsTheEndpoints) {
  linux::testing::FixtureTree files;
  QProcess program;
  QProcessEnvironment environment = Environment(files);
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    environment.remove(variable);
  }
  program.setProcessEnvironment(environment);
  program.start(PORTOLAN_PROGRAM, {});
  // The generous 60 seconds covers a full listing of the machine's endpoints.
  ASSERT_TRUE(program.waitForFinished(60000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  const QString told = QString::fromUtf8(program.readAllStandardError());
  // Exactly one newline means exactly one line on standard error.
  EXPECT_EQ(told.count('\n'), 1) << told.toStdString();
  EXPECT_TRUE(told.startsWith("portolan: no display")) << told.toStdString();
  // The first line of standard output must be the header of twelve tab-separated column names.
  const QList<QByteArray> lines = program.readAllStandardOutput().split('\n');
  ASSERT_FALSE(lines.isEmpty());
  EXPECT_EQ(lines.front().toStdString(),
            "Protocol\tState\tLocalIP\tLocalPort\tRemoteIP\tRemotePort\tPID\tProcessName\tFilePath\t"
            "FileDescription\tCompany\tMark");
  // No window came, so no instance was started either.
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(files.Path("runtime/portolan.socket"))));
}

// Installed, the program finds its help beside it, and the desktop shows
// it with its own icon: the application entry starts it, the icon theme
// holds the icon.
TEST(ProgramTest, InstalledAsADesktopExpects) {
  // cmake --install copies the build tree into a private prefix, so nothing outside the fixture
  // tree is touched.
  linux::testing::FixtureTree files;
  const QString prefix = QString::fromStdString(files.Path("prefix"));
  QProcess install;
  install.start(PORTOLAN_CMAKE, {"--install", PORTOLAN_BUILD_DIR, "--prefix", prefix});
  ASSERT_TRUE(install.waitForFinished(60000));
  ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().toStdString();

  // The real binary lives under lib/portolan beside its help; bin/portolan must be a relative
  // symlink to it, not a copy.
  const std::string program = files.Path("prefix/lib/portolan/portolan");
  EXPECT_EQ(std::filesystem::read_symlink(files.Path("prefix/bin/portolan")), "../lib/portolan/portolan");
  EXPECT_TRUE(std::filesystem::is_regular_file(files.Path("prefix/lib/portolan/help/index.html")));
  for (const char* size : {"16x16", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(files.Path("prefix/share/icons/hicolor/") + size +
                                                 "/apps/portolan.png"))
        << size;
  }
  // Desktop entries are searched under prefix/share and their programs under prefix/bin, so the
  // installed entry must map the binary's path to the icon name "portolan".
  linux::DesktopEntryIcons entries({files.Path("prefix/share")}, {files.Path("prefix/bin")});
  EXPECT_EQ(entries.IconOf(program), "portolan");

  // The desktop's hicolor theme names its folders (hicolor-icon-theme).
  std::string theme = "[Icon Theme]\nName=Hicolor\nDirectories=";
  // For each size, the folder goes into the comma-separated Directories list and gets its own
  // section; for 16 that is "16x16/apps" with "[16x16/apps]", Size=16 and Type=Fixed.
  std::string folders;
  for (const int size : {16, 32, 48, 64, 128, 256}) {
    const std::string folder = std::to_string(size) + "x" + std::to_string(size) + "/apps";
    theme += folder + ",";
    folders += "\n[" + folder + "]\nSize=" + std::to_string(size) + "\nType=Fixed\n";
  }
  files.Write("prefix/share/icons/hicolor/index.theme", theme + "\n" + folders);
  // Theme paths and name are process-wide in Qt, so they are saved here and put back at the end
  // for the tests that follow.
  const QStringList searchPaths = QIcon::themeSearchPaths();
  const QString themeName = QIcon::themeName();
  QIcon::setThemeSearchPaths({prefix + "/share/icons"});
  QIcon::setThemeName("hicolor");
  qt::DesktopIcons icons(std::move(entries));
  const std::int32_t index = icons.IconIndex(program);
  ASSERT_GE(index, 0);
  // The small system list (true) is drawn at 16 pixels and must match the installed 16-pixel
  // picture pixel for pixel once both are in ARGB32.
  const QImage shown = qt::ImageAt(icons.SystemImageList(true), index)->pixmap(16).toImage();
  EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32),
            QImage(QString::fromStdString(std::string(PORTOLAN_PICTURES_DIR) + "/portolan-16.png"))
                .convertToFormat(QImage::Format_ARGB32));
  QIcon::setThemeName(themeName);
  QIcon::setThemeSearchPaths(searchPaths);
}

// The screenshot command writes the main window and the details dialog as two PNG files, whose
// sizes and the dialog's panel colour are then checked.
TEST(ProgramTest, TheScreenshotCommandDrawsTheWindowAndTheDetailsDialog) {
  linux::testing::FixtureTree files;
  QProcess command;
  QProcessEnvironment environment = Environment(files);
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  command.setProcessEnvironment(environment);
  const QString window = QString::fromStdString(files.Path("window.png"));
  const QString details = QString::fromStdString(files.Path("details.png"));
  command.start(PORTOLAN_SCREENSHOT, {window, "--details", details});
  ASSERT_TRUE(command.waitForFinished(60000));
  EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
  EXPECT_EQ(QImage(window).size(), QSize(746, 433));
  const QImage dialog(details);
  EXPECT_EQ(dialog.size(), QSize(425, 237));
  EXPECT_EQ(dialog.pixelColor(400, 100), QColor(236, 245, 248)) << "the dialog's panel";
}

}  // namespace
}  // namespace portolan::testing
