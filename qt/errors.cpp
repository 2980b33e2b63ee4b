#include "qt/errors.h"

#include <QMessageBox>
#include <QTimer>
#include <algorithm>

#include "qt/look.h"

namespace portolan::qt {

void ReportSafely(ErrorReporter& errors, const char* text) noexcept {
  try {
    errors.Report(text);
  } catch (...) {  // nothing is left that could tell the user
  }
}

void MessageBoxErrors::Report(const std::string& text) {
  if (std::find(waiting_.begin(), waiting_.end(), text) != waiting_.end()) {
    return;
  }
  waiting_.push_back(text);
  if (waiting_.size() == 1 && !showing_) {
    QTimer::singleShot(0, &context_, [this] { ShowNext(); });
  }
}

void MessageBoxErrors::ShowNext() {
  showing_ = true;
  while (!waiting_.empty()) {
    QMessageBox box(QMessageBox::Critical, FromText(title_), FromText(waiting_.front()), QMessageBox::Ok,
                    parent_.data());
    ShowButtonTexts(box);
    box.exec();
    waiting_.pop_front();
  }
  showing_ = false;
}

}  // namespace portolan::qt
