#pragma once
// The window's thread for the tests, in one of two ways. At once (the
// default): work "aside" runs on the caller's thread, and the calls it posts
// run right after it, before RunAside returns, so that a refresh is over
// when the click that asked for it returns. On real threads: work runs on a
// thread of its own, and what it posts waits until the test, standing for
// the message loop, runs it on its own thread.

// (<chrono> itself holds a character that code page 936 lacks; the
// durations come with <condition_variable>.)
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

#include "desktop/seams.h"

namespace portolan::testing {

// How long a test waits for what another thread must do. Wine can keep a
// new thread from running for over a minute while other programs keep both
// cores busy; a wait that ends early costs nothing.
inline constexpr std::chrono::milliseconds kThreadPatience = std::chrono::minutes(2);

class FakeWindowThread final : public WindowThread {
 public:
  void Post(std::function<void()> call) override {
    const std::lock_guard lock(mutex_);
    posted_.push_back(std::move(call));
    arrived_.notify_all();
  }

  void RunAside(std::function<void()> work) override {
    if (RealThreads) {
      WindowThread::RunAside(std::move(work));
      return;
    }
    work();
    while (RunOne()) {
    }
  }

  // Waits for the next posted call, at most `patience`, and runs it on the
  // calling thread; false where none came.
  bool RunNext(std::chrono::milliseconds patience = kThreadPatience) {
    {
      std::unique_lock lock(mutex_);
      if (!arrived_.wait_for(lock, patience, [this] { return !posted_.empty(); })) {
        return false;
      }
    }
    return RunOne();
  }

  // Whether a call waits to be run.
  bool Waiting() {
    const std::lock_guard lock(mutex_);
    return !posted_.empty();
  }

  bool RealThreads = false;

 private:
  bool RunOne() {
    std::function<void()> call;
    {
      const std::lock_guard lock(mutex_);
      if (posted_.empty()) {
        return false;
      }
      call = std::move(posted_.front());
      posted_.pop_front();
    }
    call();
    return true;
  }

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<std::function<void()>> posted_;
};

}  // namespace portolan::testing
