/*
 * Carries the shell, clipboard and message-box requests to Qt. openUrl hands files and addresses
 * to the desktop and answers whether it could. The boxes run modally with the stored title, parent
 * and stay-on-top choice.
 */
#include "qt/desktop_services.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QMessageBox>
#include <QUrl>

#include "qt/look.h"

namespace portolan::qt {

bool QtShell::OpenDocument(const std::string& path) {
  return QDesktopServices::openUrl(QUrl::fromLocalFile(FromText(path)));
}

bool QtShell::OpenWebAddress(const std::string& address) { return QDesktopServices::openUrl(QUrl(FromText(address))); }

bool QtClipboard::PutText(const std::string& text) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) {
    return false;
  }
  clipboard->setText(FromText(text));
  return true;
}

void QtMessageBoxes::ShowMessage(const std::string& text) {
  // exec blocks in a local event loop until the user presses OK.
  QMessageBox box(QMessageBox::NoIcon, FromText(title_), FromText(text), QMessageBox::Ok, parent_.data());
  ShowButtonTexts(box);
  box.setWindowFlag(Qt::WindowStaysOnTopHint, stayOnTop_);
  box.exec();
}

bool QtMessageBoxes::Ask(const std::string& text, bool yesIsDefault) {
  QMessageBox box(QMessageBox::Question, FromText(title_), FromText(text), QMessageBox::Yes | QMessageBox::No,
                  parent_.data());
  box.setDefaultButton(yesIsDefault ? QMessageBox::Yes : QMessageBox::No);
  // Escape and the close box count as No, so only a press of Yes answers true.
  box.setEscapeButton(QMessageBox::No);
  ShowButtonTexts(box);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace portolan::qt
