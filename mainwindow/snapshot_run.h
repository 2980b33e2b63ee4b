#pragma once
// One snapshot of the machine's endpoints taken aside, on a thread of its
// own, while the window goes on answering the user.
//
// Who owns what: the run is shared by the window's thread and the worker
// and goes with the last of them. The snapshot object is the worker's from
// Start until the worker has taken it; then it is the window's, which takes
// it back by move when the run is delivered. The window's thread alone
// calls Start, Abandon and the `done` handler. The worker touches only the
// run, its snapshot and, while the window has not let go, the window
// thread's Post; so a window that closes frees nothing the worker uses.

// (<chrono> itself holds a character that code page 936 lacks; the
// durations come with <condition_variable>.)
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

#include "desktop/seams.h"
#include "snapshot/endpoint_snapshot.h"

namespace portolan {

class SnapshotRun final : public std::enable_shared_from_this<SnapshotRun> {
 public:
  // Runs on the window's thread with the snapshot taken, or with what its
  // taking threw (the snapshot is then given back as it stands).
  using Done = std::function<void(std::unique_ptr<EndpointSnapshot> snapshot, std::exception_ptr error)>;

  SnapshotRun(std::unique_ptr<EndpointSnapshot> snapshot, Done done);
  SnapshotRun(const SnapshotRun&) = delete;
  SnapshotRun& operator=(const SnapshotRun&) = delete;
  ~SnapshotRun();

  // Has the snapshot taken aside; `done` then runs through the thread's
  // Post. The window thread outlives the run's delivery or Abandon.
  void Start(WindowThread& thread);

  // The window lets go of the run: waits at most `patience` for the
  // snapshot to be taken, and `done` never runs. Answers whether it was
  // taken by then; if not, the worker goes on alone and frees the snapshot.
  bool Abandon(std::chrono::milliseconds patience);

 private:
  void Take() noexcept;  // on the worker
  void Deliver();        // on the window's thread

  std::mutex mutex_;
  std::condition_variable takenSignal_;
  bool taken_ = false;                          // guarded by mutex_
  WindowThread* thread_ = nullptr;              // guarded by mutex_; null once the window let go
  std::unique_ptr<EndpointSnapshot> snapshot_;  // see above: the worker's until taken_
  std::exception_ptr error_;                    // as snapshot_
  Done done_;                                   // the window thread's only
};

}  // namespace portolan
