/*
 * Reports exceptions without letting them escape, and shows each reported error in a critical
 * message box, queued until the current event ends.
 */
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

MessageBoxErrors::MessageBoxErrors(std::string title)
    : title_(std::move(title)), boxes_([this](const std::string& text) {
        QMessageBox box(QMessageBox::Critical, FromText(title_), FromText(text), QMessageBox::Ok, parent_.data());
        ShowButtonTexts(box);
        box.exec();
      }) {}

void MessageBoxErrors::Report(const std::string& text) {
  if (std::find(waiting_.begin(), waiting_.end(), text) != waiting_.end()) {
    return;
  }
  waiting_.push_back(text);
  if (waiting_.size() == 1) {
    // Only the first text of a batch schedules the timer; because the timer is tied to context_,
    // it is dropped if the reporter is destroyed first.
    QTimer::singleShot(0, &context_, [this] { ShowWaiting(); });
  }
}

void MessageBoxErrors::ShowWaiting() {
  std::deque<std::string> texts;
  // Swapped out first, so errors raised while a box is open start a new batch and a new timer.
  texts.swap(waiting_);
  for (const std::string& text : texts) {
    boxes_.Report(text);
  }
}

}  // namespace portolan::qt
