/*
 * Keeps the node slots and their runs in step: Push appends a slot and extends or opens a run,
 * Forget nulls a slot, and PopFront advances the front place past it. Places only grow, so a stale
 * place never names a later row.
 */
#include "mainwindow/highlights.h"

namespace portolan {

std::uint64_t HighlightQueue::Push(ui::TTreeListNode& node, std::uint64_t dueTick, std::uint64_t refresh) {
  // With front_ 5 and two slots queued, the new row's place is 7 and its run ends at 8.
  const std::uint64_t place = front_ + nodes_.size();
  nodes_.push_back(&node);
  if (!runs_.empty() && runs_.back().dueTick == dueTick && runs_.back().refresh == refresh) {
    runs_.back().end = place + 1;
  } else {
    runs_.push_back(Run{place + 1, dueTick, refresh});
  }
  return place;
}

void HighlightQueue::Forget(std::uint64_t place) {
  if (place >= front_ && place - front_ < nodes_.size()) {
    nodes_[place - front_] = nullptr;
  }
  DropForgotten();
}

void HighlightQueue::Clear() {
  // Advancing front_ past every slot keeps the old places out of range, so a later Forget of one
  // is passed over.
  front_ += nodes_.size();
  nodes_.clear();
  runs_.clear();
}

void HighlightQueue::PopFront() {
  nodes_.pop_front();
  ++front_;
  // The run ends at the place after its last slot, so once front_ reaches it the run has no slots
  // left.
  if (runs_.front().end == front_) {
    runs_.pop_front();
  }
}

void HighlightQueue::DropForgotten() {
  while (!nodes_.empty() && nodes_.front() == nullptr) {
    PopFront();
  }
}

}  // namespace portolan
