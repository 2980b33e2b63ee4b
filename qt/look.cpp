/*
 * Converts component-layer colours, fonts and alignments into Qt's. A system colour is looked up
 * by its index in the desktop scheme and mapped to a role of the application palette, with fixed
 * values for the two caption colours; any other colour is split into red, green and blue, and
 * clDefault becomes an invalid QColor.
 */
#include "qt/look.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPalette>
#include <algorithm>
#include <cstdlib>
#include <utility>

#include "forms/portolan_texts.h"

namespace portolan::qt {
namespace {

// Indexes of the desktop scheme's colours.
enum SchemeColor {
  kActiveCaption = 2,
  kInactiveCaption = 3,
  kWindow = 5,
  kWindowText = 8,
  kHighlight = 13,
  kHighlightText = 14,
  kButtonFace = 15,
  kButtonShadow = 16,
  kGrayText = 17,
  kButtonText = 18,
};

QColor SchemeColour(int index) {
  const QPalette palette = QGuiApplication::palette();
  switch (index) {
    case kActiveCaption:
      return {153, 180, 209};
    case kInactiveCaption:
      return {191, 205, 219};
    case kWindow:
      return palette.color(QPalette::Base);
    case kWindowText:
      return palette.color(QPalette::Text);
    case kHighlight:
      return palette.color(QPalette::Highlight);
    case kHighlightText:
      return palette.color(QPalette::HighlightedText);
    case kButtonShadow:
      return palette.color(QPalette::Mid);
    case kGrayText:
      return palette.color(QPalette::Disabled, QPalette::Text);
    case kButtonText:
      return palette.color(QPalette::ButtonText);
    case kButtonFace:
    // Button face and every index not listed fall back to the palette's Window colour.
    default:
      return palette.color(QPalette::Window);
  }
}

}  // namespace

QColor ToQColor(ui::TColor color) {
  // An invalid QColor lets callers tell "no colour set" apart from any real colour.
  if (color == ui::clDefault) {
    return {};
  }
  if (ui::IsSystemColor(color)) {
    return SchemeColour(ui::SystemColorIndex(color));
  }
  return {ui::RedOf(color), ui::GreenOf(color), ui::BlueOf(color)};
}

QFont ToQFont(const ui::TFont& font) {
  QFont qfont(FromText(font.Name));
  // The sign is dropped and zero is raised: heights -12 and 12 both give 12 pixels, 0 gives 1.
  qfont.setPixelSize(std::max(1, std::abs(font.Height)));
  qfont.setBold(font.Bold);
  qfont.setUnderline(font.Underline);
  return qfont;
}

Qt::Alignment ToQAlignment(ui::TAlignment alignment) {
  switch (alignment) {
    case ui::TAlignment::RightJustify:
      return Qt::AlignRight;
    case ui::TAlignment::Center:
      return Qt::AlignHCenter;
    case ui::TAlignment::LeftJustify:
      break;
  }
  // Left justification, and any value not matched above, align left.
  return Qt::AlignLeft;
}

void ShowButtonTexts(QMessageBox& box) {
  const std::pair<QMessageBox::StandardButton, std::string_view> names[] = {
      {QMessageBox::Yes, texts::kButtonYes}, {QMessageBox::No, texts::kButtonNo}, {QMessageBox::Ok, texts::kButtonOk}};
  for (const auto& [which, name] : names) {
    // A box lacking one of these buttons returns null for it, so an OK-only box gets only its OK
    // renamed.
    if (QAbstractButton* button = box.button(which)) {
      button->setText(FromText(name));
    }
  }
}

}  // namespace portolan::qt
