#pragma once
// The program's own pictures, built into the program from docs/pictures as
// Qt resources, found by the names the forms give them. Each is loaded once.

#include <QIcon>
#include <QPixmap>
#include <map>
#include <string>

#include "ui/graphics.h"

namespace portolan::qt {

class Pictures {
 public:
  // The whole picture; a null pixmap for a name the program has no file for.
  const QPixmap& Picture(const ui::TPicture& picture);
  // A glyph strip as a button's icon: the normal picture (the left half) and
  // the one for a disabled button (the right half).
  QIcon Glyph(const ui::TPicture& strip);

 private:
  std::map<std::string, QPixmap, std::less<>> loaded_;
};

// The program icon in every size it is drawn in.
QIcon ProgramIcon();

}  // namespace portolan::qt
