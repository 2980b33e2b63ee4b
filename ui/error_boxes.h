#pragma once
// The boxes in which a window shows the errors its handlers let through, as
// an application's default error handler does. A box is modal: its own
// message loop runs the window's timers and other events while it is open,
// and an error that repeats on every timer tick would open a box inside the
// box, again and again, until the stack ran out. So: one box at a time;
// while it is open the timers' ticks are not run; an error that comes
// meanwhile waits for the box to close, and one equal to the error shown or
// to one waiting is not added again.

#include <deque>
#include <functional>
#include <string>

namespace portolan::ui {

class ErrorBoxes {
 public:
  // `showModal` shows one box and returns when the user has closed it.
  explicit ErrorBoxes(std::function<void(const std::string&)> showModal) : showModal_(std::move(showModal)) {}
  ErrorBoxes(const ErrorBoxes&) = delete;
  ErrorBoxes& operator=(const ErrorBoxes&) = delete;

  // Shows the error, and then those that came while its box was open, one
  // box after the other. Called while a box is open (from the box's own
  // message loop), it only keeps the error for later and returns at once.
  void Report(const std::string& text);

  // Whether a box is open: a timer's tick is then not run.
  bool Open() const { return open_; }

  // Runs a timer's tick unless a box is open.
  template <typename Tick>
  void RunTick(Tick&& tick) const {
    if (!open_) {
      std::forward<Tick>(tick)();
    }
  }

 private:
  std::function<void(const std::string&)> showModal_;
  std::deque<std::string> waiting_;  // the one shown first
  bool open_ = false;
};

}  // namespace portolan::ui
