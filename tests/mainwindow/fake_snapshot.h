#pragma once
// Snapshots that deliver tables the test (or the benchmark) put in: each
// GetTcpUdpTable gives the tables set last, with every Mark empty. The
// maker outlives every snapshot it made; its snapshots may be taken on
// another thread, and while the test holds them they wait, each before it
// reads the tables, until the test lets them go.

#include <atomic>
// (<chrono> itself holds a character that code page 936 lacks; the
// durations come with <condition_variable>.)
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "desktop/seams.h"
#include "snapshot/endpoint_snapshot.h"
#include "tests/desktop/fake_window_thread.h"

namespace portolan::testing {

class FakeSnapshot final : public SnapshotMaker {
 public:
  FakeSnapshot() = default;
  explicit FakeSnapshot(std::vector<std::string>* log) : Log(log) {}

  void SetNext(FileTable tcp, FileTable udp) {
    const std::lock_guard lock(mutex_);
    nextTcp_ = std::move(tcp);
    nextUdp_ = std::move(udp);
  }
  // The next snapshots cannot read these tables: they come empty and failed.
  void FailNext(bool tcp, bool udp) {
    const std::lock_guard lock(mutex_);
    failTcp_ = tcp;
    failUdp_ = udp;
  }
  // The next snapshots cannot read the IPv6 tables: their records are left
  // out and they are failed.
  void FailNextIpv6(bool tcp, bool udp) {
    const std::lock_guard lock(mutex_);
    failTcp6_ = tcp;
    failUdp6_ = udp;
  }

  // From now on a snapshot waits, after its log line and OnTake, until the
  // test lets it go.
  void Hold() {
    const std::lock_guard lock(mutex_);
    held_ = true;
  }
  // Lets the waiting snapshot, and every later one, go.
  void Release() {
    const std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // Waits, at most `patience`, until a snapshot waits to be let go.
  bool WaitUntilHeld(std::chrono::milliseconds patience = kThreadPatience) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [this] { return waiting_ > 0; });
  }
  // Waits, at most `patience`, until every snapshot made has been freed.
  bool WaitUntilAllFreed(std::chrono::milliseconds patience = kThreadPatience) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, patience, [this] { return alive_ == 0; });
  }

  std::unique_ptr<EndpointSnapshot> MakeSnapshot() override { return std::make_unique<Made>(*this); }

  std::atomic<int> Taken{0};
  std::vector<std::string>* Log = nullptr;  // where each snapshot taken is noted
  std::function<void()> OnTake;             // runs as each snapshot is taken

 private:
  class Made final : public EndpointSnapshot {
   public:
    explicit Made(FakeSnapshot& maker) : maker_(maker) {
      const std::lock_guard lock(maker_.mutex_);
      ++maker_.alive_;
    }
    Made(const Made&) = delete;
    Made& operator=(const Made&) = delete;
    ~Made() override {
      const std::lock_guard lock(maker_.mutex_);
      --maker_.alive_;
      maker_.changed_.notify_all();
    }
    void GetTcpUdpTable() override { maker_.Take(*this); }

   private:
    FakeSnapshot& maker_;
  };

  void Take(EndpointSnapshot& snapshot) {
    if (Log != nullptr) {
      Log->push_back("snapshot");
    }
    if (OnTake) {
      OnTake();
    }
    std::unique_lock lock(mutex_);
    ++waiting_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_; });
    --waiting_;
    snapshot.TcpTable = failTcp_ ? FileTable{} : nextTcp_;
    snapshot.UdpTable = failUdp_ ? FileTable{} : nextUdp_;
    snapshot.TcpTableFailed = failTcp_;
    snapshot.UdpTableFailed = failUdp_;
    snapshot.Tcp6TableFailed = failTcp6_;
    snapshot.Udp6TableFailed = failUdp6_;
    for (auto [table, failed] :
         {std::pair{&snapshot.TcpTable, failTcp6_}, std::pair{&snapshot.UdpTable, failUdp6_}}) {
      if (failed) {
        std::erase_if(*table, [](const File_Rec& entry) { return entry.Ipv6; });
      }
    }
    for (FileTable* table : {&snapshot.TcpTable, &snapshot.UdpTable}) {
      for (File_Rec& entry : *table) {
        entry.Mark.clear();
      }
    }
    ++Taken;
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  FileTable nextTcp_;  // the rest guarded by mutex_
  FileTable nextUdp_;
  bool failTcp_ = false;
  bool failUdp_ = false;
  bool failTcp6_ = false;
  bool failUdp6_ = false;
  bool held_ = false;
  int waiting_ = 0;  // snapshots held
  int alive_ = 0;    // snapshots made and not yet freed
};

}  // namespace portolan::testing
