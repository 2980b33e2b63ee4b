#pragma once
// Ending a process as a Linux desktop does, through a process file
// descriptor: the descriptor names one process for as long as it is open,
// so the process whose image was checked is the process signalled, even
// where its ID has been given to another program since.

#include <cstdint>
#include <memory>
#include <string>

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
};

}  // namespace portolan::linux
