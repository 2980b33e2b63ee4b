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

  // One process snapshot serves both tables. The TCP table is read, turned
  // into records and released before the UDP table is asked for. A table
  // that cannot be read is asked for again, three times in all; then it gives no records and its ...Failed flag is set. Each
  // process ID's name, image path and version strings are looked up once
  // and serve all its rows of both tables; nothing looked up is kept for the
  // next call. Without a process snapshot every ProcessName is empty.
  void GetTcpUdpTable() override;

 private:
  std::unique_ptr<SnapshotSources> owned_;  // where the snapshot owns them
  SnapshotSources& sources_;
};

}  // namespace portolan
