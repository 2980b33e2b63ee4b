#pragma once
// A throw-away user made for one test, as root can, and removed after it: the
// other user whose files, links and directories the program meets when root
// runs it with that user's environment.

#include <gtest/gtest.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace portolan::linux::testing {

class SecondUser {
 public:
  SecondUser() : name_("portolan-t" + std::to_string(::getpid())) {
    if (::geteuid() != 0) {
      reason_ = "only root can make a second user";
      return;
    }
    // Another test may be making its user: the user database is locked a moment.
    for (int attempt = 0; attempt < 20 && !made_; ++attempt) {
      made_ = Run({"/usr/sbin/useradd", "--system", "--no-create-home", "--shell", "/usr/sbin/nologin", name_});
      if (!made_) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    }
    const passwd* entry = made_ ? ::getpwnam(name_.c_str()) : nullptr;
    if (entry == nullptr) {
      reason_ = "useradd could not make a user";
      return;
    }
    uid_ = entry->pw_uid;
    gid_ = entry->pw_gid;
  }
  SecondUser(const SecondUser&) = delete;
  SecondUser& operator=(const SecondUser&) = delete;
  ~SecondUser() {
    for (int attempt = 0; attempt < 20 && made_; ++attempt) {
      made_ = !Run({"/usr/sbin/userdel", name_});
    }
  }

  // Empty where the user is there; otherwise why not, for GTEST_SKIP.
  const std::string& Missing() const { return reason_; }
  uid_t Uid() const { return uid_; }
  gid_t Gid() const { return gid_; }

  // Gives the path (not a link's target) to the user.
  void Own(const std::string& path) const { EXPECT_EQ(::lchown(path.c_str(), uid_, gid_), 0) << path; }

 private:
  static bool Run(std::vector<std::string> command) {
    std::vector<char*> argv;
    for (std::string& argument : command) {
      argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawn(&pid, argv.front(), nullptr, nullptr, argv.data(), environ) != 0) {
      return false;
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

  std::string name_;
  std::string reason_;
  bool made_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
};

}  // namespace portolan::linux::testing
