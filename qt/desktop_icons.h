#pragma once
// The Linux desktop's icons of programs, as the program icon list asks the
// shell for them: the icon of the application entry that starts the
// program, from the icon theme (or the file the entry names), else the
// theme's generic icon of an executable. Like the shell's system image
// lists, two lists (16 x 16 and 32 x 32) hold each distinct icon once, at
// the same index in both; an icon is added the first time a path asks for
// it. A path without a name (a process whose image is unknown) gets none.

#include <QHash>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "controls/system_icons.h"
#include "linux/desktop_entries.h"
#include "qt/image_lists.h"

namespace portolan::qt {

class DesktopIcons final : public SystemIcons {
 public:
  explicit DesktopIcons(linux::DesktopEntryIcons entries);

  std::int32_t IconIndex(const std::string& path) override;
  ui::NativeImageList SystemImageList(bool small) override;

 private:
  // The icon for the entry's Icon value, and a key that names it.
  QIcon EntryIcon(const std::string& value, QString& key) const;

  linux::DesktopEntryIcons entries_;
  OwnedImageList small_{QSize(16, 16)};
  OwnedImageList large_{QSize(32, 32)};
  std::unordered_map<std::string, std::int32_t> byPath_;
  QHash<QString, std::int32_t> byIcon_;
};

// Where the platform names no icon theme (no desktop session, the offscreen
// platform), Qt looks for none: then the icon themes of the data
// directories are searched, hicolor with Adwaita behind it.
void PrepareIconTheme();

}  // namespace portolan::qt
