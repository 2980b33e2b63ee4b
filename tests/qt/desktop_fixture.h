#pragma once
// A desktop made for a test: an icon theme with two icons of plain colours
// (the entry's "tool" red, the generic executable blue), installed as Qt's
// theme while the fixture lives, and a data directory whose application
// entry starts the program bin/tool with the icon "tool".

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <string>

#include "linux/desktop_entries.h"
#include "tests/linux/fixture_tree.h"

namespace portolan::testing {

inline const QColor kEntryIconColour(255, 0, 0);
inline const QColor kGenericIconColour(0, 0, 255);

class DesktopFixture {
 public:
  DesktopFixture() : searchPaths_(QIcon::themeSearchPaths()), themeName_(QIcon::themeName()) {
    files_.Write("icons/portolan-test/index.theme",
                 "[Icon Theme]\nName=Portolan Test\nDirectories=16x16/apps,32x32/apps\n\n"
                 "[16x16/apps]\nSize=16\nType=Fixed\n\n[32x32/apps]\nSize=32\nType=Fixed\n");
    for (const int size : {16, 32}) {
      const std::string folder =
          "icons/portolan-test/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/";
      Picture(folder + "tool.png", size, kEntryIconColour);
      Picture(folder + "application-x-executable.png", size, kGenericIconColour);
    }
    files_.Write("bin/tool", "#!/bin/sh\n");
    std::filesystem::permissions(files_.Path("bin/tool"), std::filesystem::perms::owner_all);
    files_.Write("data/applications/tool.desktop",
                 "[Desktop Entry]\nType=Application\nName=Tool\nExec=" + ToolPath() + " %u\nIcon=tool\n");
    QIcon::setThemeSearchPaths({QString::fromStdString(files_.Path("icons"))});
    QIcon::setThemeName("portolan-test");
  }
  DesktopFixture(const DesktopFixture&) = delete;
  DesktopFixture& operator=(const DesktopFixture&) = delete;
  ~DesktopFixture() {
    QIcon::setThemeName(themeName_);
    QIcon::setThemeSearchPaths(searchPaths_);
  }

  // The program the application entry starts.
  std::string ToolPath() const { return files_.Path("bin/tool"); }
  linux::DesktopEntryIcons Entries() const {
    return linux::DesktopEntryIcons({files_.Path("data")}, {files_.Path("bin")});
  }
  const linux::testing::FixtureTree& Files() const { return files_; }

 private:
  void Picture(const std::string& relative, int size, const QColor& colour) {
    std::filesystem::create_directories(std::filesystem::path(files_.Path(relative)).parent_path());
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(colour);
    image.save(QString::fromStdString(files_.Path(relative)), "PNG");
  }

  linux::testing::FixtureTree files_;
  QStringList searchPaths_;
  QString themeName_;
};

}  // namespace portolan::testing
