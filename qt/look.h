#pragma once
// The component layer's colours, fonts, alignments and texts as Qt has them.
// Texts are 8-bit in the Linux build's code page, UTF-8.

#include <QColor>
#include <QFont>
#include <QString>
#include <string>
#include <string_view>

#include "ui/control.h"
#include "ui/graphics.h"

class QMessageBox;

namespace portolan::qt {

inline QString FromText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
inline std::string ToText(const QString& text) { return text.toStdString(); }

// A colour; a system colour from the application's palette (the caption
// colours, which Qt has no role for, as the Windows scheme gives them). An
// invalid colour for clDefault.
QColor ToQColor(ui::TColor color);

// A font of that face where the system has it (fontconfig stands in one of
// its own where not, and one with the Chinese characters for those), as
// many pixels high as the height says, bold or underlined as it says.
QFont ToQFont(const ui::TFont& font);

Qt::Alignment ToQAlignment(ui::TAlignment alignment);

// Names a message box's Yes, No and OK buttons as the Windows boxes do,
// whatever the locale: "是(&Y)", "否(&N)", "确定".
void ShowButtonTexts(QMessageBox& box);

}  // namespace portolan::qt
