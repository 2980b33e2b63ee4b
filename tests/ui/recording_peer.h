#pragma once
// A native peer that only notes what it was told.

#include <functional>
#include <vector>

#include "ui/component.h"

namespace portolan::testing {

class RecordingPeer final : public ui::TPeer {
 public:
  explicit RecordingPeer(ui::TComponent& component) : component_(component) { component_.SetPeer(this); }
  RecordingPeer(const RecordingPeer&) = delete;
  RecordingPeer& operator=(const RecordingPeer&) = delete;
  ~RecordingPeer() { component_.SetPeer(nullptr); }

  void Changed(ui::TChange what) override {
    Changes.push_back(what);
    if (OnChange) {
      OnChange(what);
    }
  }
  // Runs once for each change, after it was noted.
  std::function<void(ui::TChange)> OnChange;

  std::vector<ui::TChange> Changes;

 private:
  ui::TComponent& component_;
};

}  // namespace portolan::testing
