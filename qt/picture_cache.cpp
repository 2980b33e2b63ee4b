/*
 * Loads the program's pictures from Qt resources by the name a form gives them, and builds icons
 * from them. Picture looks the name up in a fixed table of names and files and keeps each result
 * in a map, so a name's file is read at most once. Glyph splits that pixmap into a normal half and
 * a disabled half. ProgramIcon gathers one resource file per icon size.
 */
#include "qt/picture_cache.h"

#include <array>
#include <string_view>

#include "forms/picture_names.h"
#include "qt/look.h"

namespace portolan::qt {
namespace {

struct PictureFile {
  std::string_view name;
  std::string_view file;
};

constexpr std::array kPictureFiles = {
    PictureFile{forms::kGlyphHomePage.Name, "glyph-homepage.png"},
    PictureFile{forms::kGlyphHelp.Name, "glyph-help.png"},
    PictureFile{forms::kGlyphRefresh.Name, "glyph-refresh.png"},
    PictureFile{forms::kGlyphEndProcess.Name, "glyph-endprocess.png"},
    PictureFile{forms::kGlyphOptions.Name, "glyph-options.png"},
    PictureFile{forms::kManageGlyph.Name, "manage.png"},
};

constexpr std::array kProgramIconSizes = {16, 32, 48, 64, 128, 256};

// Every picture and program icon is read from this one resource folder.
QString ResourcePath(std::string_view file) { return ":/portolan/pictures/" + FromText(file); }

}  // namespace

const QPixmap& Pictures::Picture(const ui::TPicture& picture) {
  auto found = loaded_.find(picture.Name);
  if (found == loaded_.end()) {
    QPixmap pixmap;
    for (const PictureFile& known : kPictureFiles) {
      if (known.name == picture.Name) {
        pixmap.load(ResourcePath(known.file));
      }
    }
    // A name with no file in the table is stored too, as a null pixmap, so later calls skip the
    // table search and return that null pixmap.
    found = loaded_.emplace(std::string(picture.Name), std::move(pixmap)).first;
  }
  return found->second;
}

QIcon Pictures::Glyph(const ui::TPicture& strip) {
  const QPixmap& whole = Picture(strip);
  // An odd width drops the last column: a 33-pixel strip gives two 16-pixel halves. A null pixmap
  // gives 0 and so an icon with no pixmaps.
  const int half = whole.width() / 2;
  QIcon icon;
  if (half > 0) {
    icon.addPixmap(whole.copy(0, 0, half, whole.height()), QIcon::Normal);
    icon.addPixmap(whole.copy(half, 0, half, whole.height()), QIcon::Disabled);
  }
  return icon;
}

QIcon ProgramIcon() {
  QIcon icon;
  for (const int size : kProgramIconSizes) {
    icon.addFile(ResourcePath("portolan-" + std::to_string(size) + ".png"), QSize(size, size));
  }
  return icon;
}

}  // namespace portolan::qt
