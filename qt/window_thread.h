#pragma once
// The window's thread under Qt: the thread that makes this object, which
// runs Qt's event loop. A call posted from any thread becomes a queued call
// to an object of that thread, run by its event loop (and by the loops of
// message boxes and dialogs) in the order posted; an exception of the call
// goes to the error reporter, as every event's does.

#include <QObject>
#include <functional>

#include "desktop/seams.h"
#include "qt/errors.h"

namespace portolan::qt {

class QtWindowThread final : public WindowThread {
 public:
  QtWindowThread() = default;
  // Where the calls' errors go: the window's, once it is made; before it,
  // the standard error stream. On the window's thread.
  void SetErrors(ErrorReporter* errors) { errors_ = errors; }

  void Post(std::function<void()> call) override;

 private:
  void Run(const std::function<void()>& call);

  QObject receiver_;                 // of the window's thread
  ErrorReporter* errors_ = nullptr;  // the window thread's only
};

}  // namespace portolan::qt
