#pragma once
// The Linux desktop's answers to what the main window asks of the shell, of
// message boxes and of the clipboard: documents and addresses go to the
// programs the desktop opens them with (QDesktopServices: the default
// browser, the mail program), messages and questions to Qt's message boxes,
// captioned with the application's title, and text to Qt's clipboard.

#include <QPointer>
#include <QWidget>
#include <string>

#include "desktop/seams.h"

namespace portolan::qt {

class QtShell final : public Shell {
 public:
  // A local file, opened as a file: URL.
  bool OpenDocument(const std::string& path) override;
  // A web address or a mailto: address.
  bool OpenWebAddress(const std::string& address) override;
};

// Puts the text, UTF-8 here, as plain text: its line ends stay as they are
// (bytes that are no UTF-8 go as U+FFFD).
class QtClipboard final : public Clipboard {
 public:
  // False only where the application has no clipboard.
  bool PutText(const std::string& text) override;
};

class QtMessageBoxes final : public MessageBoxes {
 public:
  explicit QtMessageBoxes(std::string title) : title_(std::move(title)) {}
  // The window the boxes belong to, so that they stand in front of it even
  // when it stays on top; none before the window is made.
  void SetParent(QWidget* parent) { parent_ = parent; }
  // Boxes above every other window, for a box without a window of its own
  // program to stand in front of (the second start's).
  void SetStayOnTop(bool stayOnTop) { stayOnTop_ = stayOnTop; }

  void ShowMessage(const std::string& text) override;
  bool Ask(const std::string& text, bool yesIsDefault) override;

 private:
  std::string title_;
  QPointer<QWidget> parent_;
  bool stayOnTop_ = false;
};

}  // namespace portolan::qt
