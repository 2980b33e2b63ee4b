#include "linux/process_ending.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <string>

#include "forms/portolan_texts.h"
#include "linux/handles.h"
#include "linux/proc_files.h"
#include "snapshot/sources.h"

namespace portolan::linux {
namespace {

// The system calls themselves: glibc's wrappers are missing before 2.36,
// and its 2.36 header declares them without C linkage for C++.
int OpenPidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U)); }

int SendSignal(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0U));
}

class PidfdProcess final : public RunningProcess {
 public:
  PidfdProcess(UniqueFd pidfd, pid_t pid) : pidfd_(std::move(pidfd)), pid_(pid) {}

  // A path longer than a row holds is not taken: it could not equal a row's
  // path but for the part cut off.
  std::string ImagePath() override {
    const std::optional<std::string> target = ReadLink("/proc/" + std::to_string(pid_) + "/exe");
    if (!target || target->size() > kImagePathChars || !Running()) {
      return {};
    }
    return *target;
  }

  bool Terminate() override { return SendSignal(pidfd_.Get(), SIGTERM) == 0; }

  // The pidfd turns readable once its process has ended, waited for or not.
  bool HasEnded() override {
    pollfd ready{.fd = pidfd_.Get(), .events = POLLIN, .revents = 0};
    return ::poll(&ready, 1, 0) == 1 && (ready.revents & POLLIN) != 0;
  }

 private:
  // Signal 0 is sent to no one: the kernel only looks the process up. A
  // process that has ended but is not yet waited for still holds its ID.
  bool Running() const { return SendSignal(pidfd_.Get(), 0) == 0 || errno == EPERM; }

  UniqueFd pidfd_;
  pid_t pid_;
};

}  // namespace

std::unique_ptr<RunningProcess> LinuxProcesses::OpenToEnd(std::uint32_t processId) {
  if (processId == 0 || processId > static_cast<std::uint32_t>(INT_MAX)) {
    return nullptr;
  }
  const auto pid = static_cast<pid_t>(processId);
  UniqueFd pidfd(OpenPidfd(pid));
  if (!pidfd) {
    return nullptr;
  }
  return std::make_unique<PidfdProcess>(std::move(pidfd), pid);
}

bool MayTraceEveryProcess(std::string_view status) {
  constexpr std::string_view kField = "\nCapEff:";
  constexpr unsigned kSysPtrace = 19;
  const std::size_t at = status.find(kField);
  if (at == std::string_view::npos) {
    return false;
  }
  std::string_view value = status.substr(at + kField.size());
  value = value.substr(0, value.find('\n'));
  const std::size_t digits = value.find_first_not_of(" \t");
  if (digits == std::string_view::npos) {
    return false;
  }
  value = value.substr(digits);
  // Sixteen hexadecimal digits, the lowest bits last.
  const std::size_t digit = kSysPtrace / 4;
  if (value.size() <= digit) {
    return false;
  }
  const char c = value[value.size() - 1 - digit];
  const int nibble = c >= '0' && c <= '9'   ? c - '0'
                     : c >= 'a' && c <= 'f' ? c - 'a' + 10
                     : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                            : -1;
  return nibble >= 0 && (nibble & (1 << (kSysPtrace % 4))) != 0;
}

bool LinuxProcesses::SeesEveryUsersProcesses() {
  return ::geteuid() == 0 || MayTraceEveryProcess(ReadFile("/proc/self/status").value_or(std::string()));
}

std::string LinuxProcesses::HowToSeeAll() { return std::string(texts::kLimitedTipLinux); }

}  // namespace portolan::linux
