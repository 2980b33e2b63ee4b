#include "mainwindow/highlights.h"

namespace portolan {

std::uint64_t HighlightQueue::Push(ui::TTreeListNode& node, std::uint64_t dueTick, std::uint64_t refresh) {
  entries_.push_back(Entry{&node, dueTick, refresh});
  return front_ + entries_.size() - 1;
}

void HighlightQueue::Forget(std::uint64_t place) {
  if (place >= front_ && place - front_ < entries_.size()) {
    entries_[place - front_].node = nullptr;
  }
  DropForgotten();
}

void HighlightQueue::Clear() {
  front_ += entries_.size();
  entries_.clear();
}

void HighlightQueue::DropForgotten() {
  while (!entries_.empty() && entries_.front().node == nullptr) {
    entries_.pop_front();
    ++front_;
  }
}

}  // namespace portolan
