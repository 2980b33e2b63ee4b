#pragma once
// Host names for the tests: scripted answers, an optional delay, and a gate
// that holds every lookup until the test opens it. It counts the lookups of
// each address and the most that ran at once. Safe from any thread.

// (<chrono> itself holds a character that code page 936 lacks; the
// durations come with <condition_variable>.)
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "desktop/seams.h"

namespace portolan::testing {

class FakeHostLookup final : public HostLookup {
 public:
  // The address that makes a lookup throw.
  static constexpr const char* kThrows = "203.0.113.99";

  std::optional<std::string> NameOf(const std::string& address) override {
    std::unique_lock lock(mutex_);
    ++calls_[address];
    ++running_;
    most_ = std::max(most_, running_);
    changed_.notify_all();
    changed_.wait(lock, [this] { return open_; });
    const std::chrono::milliseconds delay = delay_;
    lock.unlock();
    std::this_thread::sleep_for(delay);
    lock.lock();
    --running_;
    ++done_;
    changed_.notify_all();
    if (address == kThrows) {
      throw std::runtime_error("lookup failed");
    }
    const auto found = names_.find(address);
    return found == names_.end() ? std::nullopt : std::optional<std::string>(found->second);
  }

  void SetName(const std::string& address, const std::string& name) {
    const std::lock_guard lock(mutex_);
    names_[address] = name;
  }
  void SetDelay(std::chrono::milliseconds delay) {
    const std::lock_guard lock(mutex_);
    delay_ = delay;
  }
  // Closed, every lookup waits in NameOf until the gate opens.
  void SetOpen(bool open) {
    const std::lock_guard lock(mutex_);
    open_ = open;
    changed_.notify_all();
  }

  std::size_t Calls(const std::string& address) {
    const std::lock_guard lock(mutex_);
    const auto found = calls_.find(address);
    return found == calls_.end() ? 0 : found->second;
  }
  std::size_t MostAtOnce() {
    const std::lock_guard lock(mutex_);
    return most_;
  }
  // Waits, at most kPatience, until `count` lookups run at once; false if
  // they never did.
  bool WaitRunning(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return running_ >= count; });
  }
  // Waits, at most kPatience, until `count` lookups have ended in all.
  bool WaitDone(std::size_t count) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return done_ >= count; });
  }

  // How long a test waits for workers at most: Wine can keep a new thread
  // waiting for over a minute while the cores are busy.
  static constexpr std::chrono::seconds kPatience{120};

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, std::string> names_;
  std::map<std::string, std::size_t> calls_;
  std::chrono::milliseconds delay_{0};
  bool open_ = true;
  std::size_t running_ = 0;
  std::size_t most_ = 0;
  std::size_t done_ = 0;
};

}  // namespace portolan::testing
