#pragma once
// The machine's own snapshots: each made with sources of its own, which it
// owns, so that the thread that takes it may outlive whoever made it.

#include <memory>

#include "desktop/seams.h"
#include "snapshot/system_snapshot.h"

namespace portolan {

class SystemSnapshots final : public SnapshotMaker {
 public:
  std::unique_ptr<EndpointSnapshot> MakeSnapshot() override {
    return std::make_unique<SystemSnapshot>(MakeSystemSources());
  }
};

}  // namespace portolan
