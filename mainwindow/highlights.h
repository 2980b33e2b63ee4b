#pragma once
// The rows a refresh made stand out: added, changed, or gone and kept a
// while with their last texts. Each highlight ends once its time is over
// and a later refresh has been merged, whichever comes last, so that every
// change stays in sight at least until the list next changes.
//
// HighlightQueue holds the highlights in the order they began; as every
// highlight lasts the same number of ticks, that is also the order in which
// they end, and the ones due are always at its front. Ending them costs in
// proportion to the highlights that end; a row freed or lit anew forgets its
// place in the queue at once, by the number the row keeps.

#include <cstddef>
#include <cstdint>
#include <deque>

#include "ui/node_order.h"

namespace portolan {

enum class Highlight : std::uint8_t { None, Added, Changed, Gone };

// What a row keeps of its highlight: the kind, and its place in the queue.
class RowHighlight {
 public:
  Highlight Kind() const { return static_cast<Highlight>(bits_ & kKindMask); }
  std::uint64_t Place() const { return bits_ >> kKindBits; }
  void Set(Highlight kind, std::uint64_t place) { bits_ = (place << kKindBits) | static_cast<std::uint64_t>(kind); }
  void Clear() { bits_ = 0; }

  bool operator==(const RowHighlight&) const = default;

 private:
  static constexpr unsigned kKindBits = 8;
  static constexpr std::uint64_t kKindMask = (1U << kKindBits) - 1;
  std::uint64_t bits_ = 0;
};

class HighlightQueue {
 public:
  // Queues the row's highlight, due at tick `dueTick` once a refresh after
  // the `refresh`th has been merged; answers its place.
  std::uint64_t Push(ui::TTreeListNode& node, std::uint64_t dueTick, std::uint64_t refresh);
  // The highlight at `place` no longer counts: its row was freed or lit anew.
  // A place already ended is passed over.
  void Forget(std::uint64_t place);
  // Takes the highlights due at `tick` after `refresh` refreshes, in order,
  // handing each row to `end`, which may free it.
  template <typename End>
  void EndDue(std::uint64_t tick, std::uint64_t refresh, End end);
  // Every highlight still under way, in order, to `visit`.
  template <typename Visit>
  void ForEach(Visit visit) const;
  // Whether no highlight is under way.
  bool Empty() const { return nodes_.empty(); }
  void Clear();

 private:
  // Highlights queued one after another with the same due tick and refresh,
  // as a refresh lights its rows, share one run: a lit row costs the queue
  // a pointer.
  struct Run {
    std::uint64_t end;  // the place after its last highlight
    std::uint64_t dueTick;
    std::uint64_t refresh;
  };
  void PopFront();
  void DropForgotten();

  std::deque<ui::TTreeListNode*> nodes_;  // in order of place; null once forgotten
  std::deque<Run> runs_;                   // the runs of the places in nodes_, in order
  std::uint64_t front_ = 1;                // the place of the first node; 0 is no place
};

template <typename End>
void HighlightQueue::EndDue(std::uint64_t tick, std::uint64_t refresh, End end) {
  DropForgotten();
  while (!nodes_.empty() && runs_.front().dueTick <= tick && runs_.front().refresh < refresh) {
    ui::TTreeListNode& node = *nodes_.front();
    PopFront();
    end(node);
    DropForgotten();
  }
}

template <typename Visit>
void HighlightQueue::ForEach(Visit visit) const {
  for (ui::TTreeListNode* node : nodes_) {
    if (node != nullptr) {
      visit(*node);
    }
  }
}

}  // namespace portolan
