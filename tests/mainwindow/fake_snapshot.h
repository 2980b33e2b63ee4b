#pragma once
// A snapshot that delivers tables the test (or the benchmark) put in: each
// GetTcpUdpTable gives the tables set last, with every Mark empty.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "snapshot/endpoint_snapshot.h"

namespace portolan::testing {

class FakeSnapshot final : public EndpointSnapshot {
 public:
  FakeSnapshot() = default;
  explicit FakeSnapshot(std::vector<std::string>* log) : Log(log) {}

  void SetNext(FileTable tcp, FileTable udp) {
    nextTcp_ = std::move(tcp);
    nextUdp_ = std::move(udp);
  }
  // The next snapshots cannot read these tables: they come empty and failed.
  void FailNext(bool tcp, bool udp) {
    failTcp_ = tcp;
    failUdp_ = udp;
  }
  // The next snapshots cannot read the IPv6 tables: their records are left
  // out and they are failed.
  void FailNextIpv6(bool tcp, bool udp) {
    failTcp6_ = tcp;
    failUdp6_ = udp;
  }

  void GetTcpUdpTable() override {
    if (Log != nullptr) {
      Log->push_back("snapshot");
    }
    if (OnTake) {
      OnTake();
    }
    TcpTable = failTcp_ ? FileTable{} : nextTcp_;
    UdpTable = failUdp_ ? FileTable{} : nextUdp_;
    TcpTableFailed = failTcp_;
    UdpTableFailed = failUdp_;
    Tcp6TableFailed = failTcp6_;
    Udp6TableFailed = failUdp6_;
    for (auto [table, failed] : {std::pair{&TcpTable, failTcp6_}, std::pair{&UdpTable, failUdp6_}}) {
      if (failed) {
        std::erase_if(*table, [](const File_Rec& entry) { return entry.Ipv6; });
      }
    }
    for (FileTable* table : {&TcpTable, &UdpTable}) {
      for (File_Rec& entry : *table) {
        entry.Mark.clear();
      }
    }
    ++Taken;
  }

  int Taken = 0;
  std::vector<std::string>* Log = nullptr;  // where each snapshot taken is noted
  std::function<void()> OnTake;              // runs as each snapshot is taken

 private:
  FileTable nextTcp_;
  FileTable nextUdp_;
  bool failTcp_ = false;
  bool failUdp_ = false;
  bool failTcp6_ = false;
  bool failUdp6_ = false;
};

}  // namespace portolan::testing
