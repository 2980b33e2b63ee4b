/*
 * Post wraps a call in a lambda queued to receiver_, so it runs on the event loop of receiver_'s
 * thread. Run guards the call with the window's error reporter, or with a stderr reporter before
 * SetErrors.
 */
#include "qt/window_thread.h"

#include <QMetaObject>
#include <cstdio>
#include <string>

namespace portolan::qt {
namespace {

class StandardErrorReporter final : public ErrorReporter {
 public:
  void Report(const std::string& text) override { std::fprintf(stderr, "portolan: %s\n", text.c_str()); }
};

}  // namespace

void QtWindowThread::Post(std::function<void()> call) {
  QMetaObject::invokeMethod(
      &receiver_, [this, call = std::move(call)] { Run(call); }, Qt::QueuedConnection);
}

void QtWindowThread::Run(const std::function<void()>& call) {
  StandardErrorReporter standardError;
  Guard(errors_ != nullptr ? *errors_ : standardError, call);
}

}  // namespace portolan::qt
