#pragma once
// A program started by a test as a process of its own, ended and waited for
// when the object goes unless the test has waited for it.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "linux/proc_files.h"

namespace portolan::linux::testing {

class ChildProcess {
 public:
  // Starts the program with its arguments; the program's path is the first.
  explicit ChildProcess(std::vector<std::string> command) {
    std::vector<char*> argv;
    for (std::string& argument : command) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv.front(), nullptr, nullptr, argv.data(), environ) != 0) {
      ADD_FAILURE() << "cannot start " << command.front();
      pid_ = 0;
    }
  }
  // A program that waits a minute, doing nothing.
  static ChildProcess Sleeper() { return ChildProcess({"/bin/sleep", "60"}); }

  ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), status_(other.status_) { other.pid_ = 0; }
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

  pid_t Pid() const { return pid_; }
  std::string PidText() const { return std::to_string(pid_); }
  // The image the kernel names for it now.
  std::string Image() const { return ReadLink("/proc/" + PidText() + "/exe").value_or(""); }

  // Whether it still runs; one that has ended is waited for.
  bool Running() {
    if (pid_ <= 0 || status_) {
      return false;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      status_ = status;
      return false;
    }
    return true;
  }
  // Waits up to five seconds for its end; the signal that ended it, 0 where it
  // ended otherwise, none where it still runs.
  std::optional<int> WaitForEnd() {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (Running() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!status_) {
      return std::nullopt;
    }
    return WIFSIGNALED(*status_) ? WTERMSIG(*status_) : 0;
  }
  // Ends it at once and waits for it: its ID is free again.
  void KillAndWait() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      int status = 0;
      ::waitpid(pid_, &status, 0);
      status_ = status;
    }
  }

 private:
  pid_t pid_ = 0;
  std::optional<int> status_;  // once waited for
};

}  // namespace portolan::linux::testing
