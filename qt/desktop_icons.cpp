/*
 * Maps program paths to image-list indexes. IconIndex finds a path's icon through its desktop
 * entry, with fallbacks, and adds each distinct icon to the small and large lists once. It caches
 * both the answer for each path and the index for each icon key. PrepareIconTheme sets up Qt's
 * theme search where no theme is named, and MakeSystemIcons builds this Linux implementation.
 */
#include "qt/desktop_icons.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <QStyle>

#include "linux/places.h"
#include "qt/look.h"

namespace portolan::qt {
namespace {

constexpr auto kGenericExecutable = "application-x-executable";

}  // namespace

DesktopIcons::DesktopIcons(linux::DesktopEntryIcons entries) : entries_(std::move(entries)) {}

// A row without a program path gets the icon of a nameless file, a page, as
// the Windows shell answers for the empty name.
std::int32_t DesktopIcons::IconIndex(const std::string& path) {
  // After its first call, a path always answers from this cache, even where the cached index is
  // -1.
  if (const auto known = byPath_.find(path); known != byPath_.end()) {
    return known->second;
  }
  QString key;
  // The fallbacks run in order: the entry's icon, then the theme's generic executable icon for a
  // named path, then the style's file icon; key names whichever one was found.
  QIcon icon = path.empty() ? QIcon() : EntryIcon(entries_.IconOf(path), key);
  if (icon.isNull() && !path.empty()) {
    key = kGenericExecutable;
    icon = QIcon::fromTheme(key);
  }
  if (icon.isNull() && QApplication::style() != nullptr) {
    key = "style:file";
    icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  }
  // Paths that share a key share one index; the large list's index is not read, because each icon
  // enters both lists in the same step.
  std::int32_t index = byIcon_.value(key, -1);
  if (index < 0 && !icon.isNull()) {
    index = AddImage(small_.Handle(), icon);
    AddImage(large_.Handle(), icon);
    byIcon_.insert(key, index);
  }
  byPath_.emplace(path, index);
  return index;
}

ui::NativeImageList DesktopIcons::SystemImageList(bool small) {
  return small ? small_.Handle() : large_.Handle();
}

QIcon DesktopIcons::EntryIcon(const std::string& value, QString& key) const {
  if (value.empty()) {
    return {};
  }
  key = FromText(value);
  if (key.startsWith('/')) {
    return QFileInfo(key).isFile() ? QIcon(key) : QIcon();
  }
  // An old entry may name the icon with its file's extension.
  for (const char* extension : {".png", ".svg", ".xpm"}) {
    if (key.endsWith(extension)) {
      // Each listed extension is four characters long, so "tool.png" becomes "tool".
      key.chop(4);
    }
  }
  return QIcon::fromTheme(key);
}

void PrepareIconTheme() {
  if (!QIcon::themeName().isEmpty()) {
    return;
  }
  // The data directories' icons come first, then ~/.icons, then the search paths Qt already had.
  QStringList paths;
  for (const std::string& data : linux::DataDirectories()) {
    paths << FromText(data) + "/icons";
  }
  const std::string home = linux::HomeDirectory();
  if (!home.empty()) {
    paths << FromText(home) + "/.icons";
  }
  paths << QIcon::themeSearchPaths();
  QIcon::setThemeSearchPaths(paths);
  QIcon::setThemeName("hicolor");
  QIcon::setFallbackThemeName("Adwaita");
}

}  // namespace portolan::qt

namespace portolan {

std::unique_ptr<SystemIcons> MakeSystemIcons() {
  return std::make_unique<qt::DesktopIcons>(
      linux::DesktopEntryIcons(linux::DataDirectories(), linux::ExecutableSearchPath()));
}

}  // namespace portolan
