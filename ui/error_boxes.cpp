#include "ui/error_boxes.h"

#include <algorithm>

namespace portolan::ui {

void ErrorBoxes::Report(const std::string& text) {
  if (std::find(waiting_.begin(), waiting_.end(), text) != waiting_.end()) {
    return;
  }
  waiting_.push_back(text);
  if (open_) {
    return;
  }
  open_ = true;
  // Closed however a box ends, so that the next error still shows.
  struct Close {
    ErrorBoxes& boxes;
    ~Close() {
      boxes.open_ = false;
      boxes.waiting_.clear();
    }
  } close{*this};
  while (!waiting_.empty()) {
    if (showModal_) {
      showModal_(waiting_.front());
    }
    waiting_.pop_front();
  }
}

}  // namespace portolan::ui
