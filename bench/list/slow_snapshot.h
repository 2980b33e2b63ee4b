#pragma once
// Snapshots that take their time, as a busy system's do: each taking
// waits the delay given, then copies the tables prepared last, on the
// thread that takes it, as a real snapshot builds its records there. What
// the snapshots share is shared with them, so that a worker may outlive
// the maker.

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "desktop/seams.h"
#include "snapshot/endpoint_snapshot.h"

namespace portolan::bench {

class SlowSnapshot final : public SnapshotMaker {
 public:
  explicit SlowSnapshot(std::chrono::milliseconds delay) : shared_(std::make_shared<Shared>()) {
    shared_->delay = delay;
  }

  void Prepare(FileTable tcp, FileTable udp) {
    const std::lock_guard lock(shared_->mutex);
    shared_->tcp = std::move(tcp);
    shared_->udp = std::move(udp);
  }

  std::unique_ptr<EndpointSnapshot> MakeSnapshot() override { return std::make_unique<Slow>(shared_); }

 private:
  struct Shared {
    std::mutex mutex;
    std::chrono::milliseconds delay{0};  // set before the first snapshot
    FileTable tcp;                       // guarded by mutex
    FileTable udp;
  };

  class Slow final : public EndpointSnapshot {
   public:
    explicit Slow(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    void GetTcpUdpTable() override {
      std::this_thread::sleep_for(shared_->delay);
      const std::lock_guard lock(shared_->mutex);
      TcpTable = shared_->tcp;
      UdpTable = shared_->udp;
    }

   private:
    std::shared_ptr<Shared> shared_;
  };

  std::shared_ptr<Shared> shared_;
};

}  // namespace portolan::bench
