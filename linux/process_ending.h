#pragma once
// Ending a process as a Linux desktop does, through a process file
// descriptor: the descriptor names one process for as long as it is open,
// so the process whose image was checked is the process signalled, even
// where its ID has been given to another program since.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "desktop/seams.h"

namespace portolan::linux {

// Opens a process by its ID as a pidfd. Its image is the target of
// /proc/<pid>/exe, read while the pidfd is held and taken only if the pidfd's
// process still runs after the read: the ID cannot have passed to another
// process in between. Ending it sends SIGTERM through the pidfd; false where
// the process has ended or the signal is not permitted.
class LinuxProcesses final : public Processes {
 public:
  // Null where no process has that ID (or it is no thread group's leader),
  // or the kernel has no pidfds.
  std::unique_ptr<RunningProcess> OpenToEnd(std::uint32_t processId) override;
  PathLetters ImagePathLetters() const override { return PathLetters::Exact; }
  // Another user's process shows its program only to root or to a program
  // with the ptrace capability.
  bool SeesEveryUsersProcesses() override;
  std::string HowToSeeAll() override;
};

// Whether /proc/self/status (its text) gives the effective capability to
// trace other users' processes (CAP_SYS_PTRACE); false where it says
// nothing readable.
bool MayTraceEveryProcess(std::string_view status);

}  // namespace portolan::linux
