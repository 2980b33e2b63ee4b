#pragma once
// The snapshot taken from the operating system through its sources.

#include <memory>
#include <utility>

#include "snapshot/endpoint_snapshot.h"
#include "snapshot/sources.h"

namespace portolan {

class SystemSnapshot final : public EndpointSnapshot {
 public:
  // The sources must outlive the snapshot.
  explicit SystemSnapshot(SnapshotSources& sources) : sources_(sources) {}
  // Owns its sources.
  explicit SystemSnapshot(SnapshotSources&& sources)
      : owned_(std::make_unique<SnapshotSources>(std::move(sources))), sources_(*owned_) {}

  // One reading serves both tables. Each table is read, turned into
  // records and its owners looked up before the next is asked for: TCP
  // IPv4, TCP IPv6, UDP IPv4, UDP IPv6. A table that cannot be read is asked
  // for again, three times in all; then it gives no records and its
  // ...Failed flag is set. The IPv4-mapped endpoints of an IPv6 table are
  // IPv4 records, left out where that protocol's IPv4 table failed. Each
  // process ID's owner is asked for once and serves all its rows of both
  // tables; nothing looked up is kept for the next call.
  void GetTcpUdpTable() override;

 private:
  std::unique_ptr<SnapshotSources> owned_;  // where the snapshot owns them
  SnapshotSources& sources_;
};

}  // namespace portolan
