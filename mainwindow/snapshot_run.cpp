#include "mainwindow/snapshot_run.h"

#include <utility>

namespace portolan {

SnapshotRun::SnapshotRun(std::unique_ptr<EndpointSnapshot> snapshot, Done done)
    : snapshot_(std::move(snapshot)), done_(std::move(done)) {}

SnapshotRun::~SnapshotRun() = default;

void SnapshotRun::Start(WindowThread& thread) {
  {
    const std::lock_guard lock(mutex_);
    thread_ = &thread;
  }
  thread.RunAside([self = shared_from_this()] { self->Take(); });
}

void SnapshotRun::Take() noexcept {
  std::exception_ptr error;
  try {
    snapshot_->GetTcpUdpTable();
  } catch (...) {
    error = std::current_exception();
  }
  const std::lock_guard lock(mutex_);
  error_ = std::move(error);
  taken_ = true;
  takenSignal_.notify_all();
  // Posted under the lock: Abandon cannot let the thread go meanwhile.
  if (thread_ != nullptr) {
    try {
      thread_->Post([self = shared_from_this()] { self->Deliver(); });
    } catch (...) {
      // No memory for the call: the window hears nothing of this snapshot.
      // It cannot be told from here; the window's refresh stays unfinished.
    }
  }
}

void SnapshotRun::Deliver() {
  if (!done_) {
    return;
  }
  std::unique_ptr<EndpointSnapshot> snapshot;
  std::exception_ptr error;
  {
    const std::lock_guard lock(mutex_);
    // Moved, not shared: the worker may free the run at any time, and the
    // count an exception_ptr shares is one that ThreadSanitizer cannot see.
    snapshot = std::move(snapshot_);
    error = std::move(error_);
  }
  const Done done = std::exchange(done_, nullptr);
  done(std::move(snapshot), error);
}

bool SnapshotRun::Abandon(std::chrono::milliseconds patience) {
  done_ = nullptr;
  std::unique_lock lock(mutex_);
  const bool taken = takenSignal_.wait_for(lock, patience, [this] { return taken_; });
  thread_ = nullptr;
  return taken;
}

}  // namespace portolan
