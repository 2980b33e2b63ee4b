#pragma once
// A flag held up for as long as an object lives, then put back as it was:
// the peers mark what they are doing (building, pushing, taking the user's
// input) so that the notices their own changes cause are told apart.

#include <utility>

namespace portolan::ui {

class ScopedFlag {
 public:
  explicit ScopedFlag(bool& flag) : flag_(flag), was_(std::exchange(flag, true)) {}
  ScopedFlag(const ScopedFlag&) = delete;
  ScopedFlag& operator=(const ScopedFlag&) = delete;
  ~ScopedFlag() { flag_ = was_; }

 private:
  bool& flag_;
  bool was_;
};

}  // namespace portolan::ui
