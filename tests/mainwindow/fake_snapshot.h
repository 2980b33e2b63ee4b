#pragma once
// A snapshot that delivers tables the test (or the benchmark) put in: each
// GetTcpUdpTable gives the tables set last, with every Mark empty.

#include <utility>

#include "snapshot/endpoint_snapshot.h"

namespace portolan::testing {

class FakeSnapshot final : public EndpointSnapshot {
 public:
  void SetNext(FileTable tcp, FileTable udp) {
    nextTcp_ = std::move(tcp);
    nextUdp_ = std::move(udp);
  }
  // The next snapshots cannot read these tables: they come empty and failed.
  void FailNext(bool tcp, bool udp) {
    failTcp_ = tcp;
    failUdp_ = udp;
  }

  void GetTcpUdpTable() override {
    TcpTable = failTcp_ ? FileTable{} : nextTcp_;
    UdpTable = failUdp_ ? FileTable{} : nextUdp_;
    TcpTableFailed = failTcp_;
    UdpTableFailed = failUdp_;
    for (FileTable* table : {&TcpTable, &UdpTable}) {
      for (File_Rec& entry : *table) {
        entry.Mark.clear();
      }
    }
    ++Taken;
  }

  int Taken = 0;

 private:
  FileTable nextTcp_;
  FileTable nextUdp_;
  bool failTcp_ = false;
  bool failUdp_ = false;
};

}  // namespace portolan::testing
