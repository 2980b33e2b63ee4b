#pragma once
// No exception unwinds through Qt's event loop. Every place where Qt calls
// the program (a signal's slot, an event handler, a model's data, a
// delegate's paint) does its work through Guard, which hands the text of
// any exception to an error reporter, as an application's default error
// handler shows it.

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <deque>
#include <exception>
#include <string>
#include <utility>

#include "ui/error_boxes.h"

namespace portolan::qt {

class ErrorReporter {
 public:
  ErrorReporter() = default;
  ErrorReporter(const ErrorReporter&) = delete;
  ErrorReporter& operator=(const ErrorReporter&) = delete;
  virtual void Report(const std::string& text) = 0;
  // Whether an error's box is open: the timers' ticks are not run meanwhile.
  virtual bool BoxOpen() const { return false; }

 protected:
  ~ErrorReporter() = default;
};

// Hands the text on; an exception of the reporter itself is swallowed.
void ReportSafely(ErrorReporter& errors, const char* text) noexcept;

// Runs `work`; answers false where it threw, after reporting what it threw.
template <typename Work>
bool Guard(ErrorReporter& errors, Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
    return true;
  } catch (const std::exception& error) {
    ReportSafely(errors, error.what());
  } catch (...) {
    ReportSafely(errors, "Unknown exception");
  }
  return false;
}

// Shows each error in a message box with a stop icon, captioned with the
// application's title, once the event in which it arose is over (an error
// may arise while a list paints), by the rules of ui/error_boxes.h: one box
// at a time, no timer's tick while it is open. An error reported again while
// it waits or shows is not shown twice.
class MessageBoxErrors final : public ErrorReporter {
 public:
  explicit MessageBoxErrors(std::string title);
  // The window the boxes belong to; none before the window is made.
  void SetParent(QWidget* parent) { parent_ = parent; }
  void Report(const std::string& text) override;
  bool BoxOpen() const override { return boxes_.Open(); }

 private:
  void ShowWaiting();

  std::string title_;
  QPointer<QWidget> parent_;
  std::deque<std::string> waiting_;  // for the end of the event
  ui::ErrorBoxes boxes_;
  QObject context_;  // ends the boxes' timers with the reporter
};

}  // namespace portolan::qt
