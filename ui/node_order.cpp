/*
 * Keeps a tree list's nodes in order in a vector of owned blocks, and answers neighbour, index and
 * place queries from a node's block pointer and slot hint. Insert and Erase change one block, then
 * split, drop and renumber blocks so that each block's ordinal equals its place in blocks_ and no
 * block in the order is empty. TakeAll and Assign move every node out and back in, refilling the
 * blocks to three quarters. Insert, Erase and TakeAll clear the cached block starts, which At
 * rebuilds on its next call.
 */
#include "ui/node_order.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace portolan::ui {

TTreeListNode* NodeOrder::First() const {
  // Blocks in the order are never empty, so the first block's front() is the first node.
  return blocks_.empty() ? nullptr : blocks_.front()->nodes.front().get();
}

// Looks outwards from where the node stood when last looked at.
std::size_t NodeOrder::SlotOf(const TTreeListNode& node) {
  // The hint goes stale when nodes are inserted or removed before it, and may even pass the end,
  // so it is clamped to the last slot. Each distance is checked below, then above, and the slot
  // found is stored for the next call.
  const auto& nodes = node.block_->nodes;
  const std::size_t hint = std::min<std::size_t>(node.slotHint_, nodes.size() - 1);
  for (std::size_t distance = 0; distance < nodes.size(); ++distance) {
    if (distance <= hint && nodes[hint - distance].get() == &node) {
      node.slotHint_ = static_cast<std::uint16_t>(hint - distance);
      return hint - distance;
    }
    if (hint + distance < nodes.size() && nodes[hint + distance].get() == &node) {
      node.slotHint_ = static_cast<std::uint16_t>(hint + distance);
      return hint + distance;
    }
  }
  return nodes.size();  // not reached: the node is in its block
}

NodeOrder::Place NodeOrder::PlaceOf(const TTreeListNode& node) const {
  return Place{node.block_->ordinal, SlotOf(node)};
}

TTreeListNode* NodeOrder::Last() const {
  return blocks_.empty() ? nullptr : blocks_.back()->nodes.back().get();
}

TTreeListNode* NodeOrder::Next(const TTreeListNode& node) const {
  const NodeBlock& block = *node.block_;
  const std::size_t slot = SlotOf(node);
  // Past its block's last slot, the next node is the first node of the following block, found by
  // ordinal.
  if (slot + 1 < block.nodes.size()) {
    return block.nodes[slot + 1].get();
  }
  if (block.ordinal + 1 < blocks_.size()) {
    return blocks_[block.ordinal + 1]->nodes.front().get();
  }
  return nullptr;
}

TTreeListNode* NodeOrder::Previous(const TTreeListNode& node) const {
  const NodeBlock& block = *node.block_;
  const std::size_t slot = SlotOf(node);
  if (slot > 0) {
    return block.nodes[slot - 1].get();
  }
  if (block.ordinal > 0) {
    return blocks_[block.ordinal - 1]->nodes.back().get();
  }
  return nullptr;
}

std::size_t NodeOrder::IndexOf(const TTreeListNode& node) const {
  std::size_t index = SlotOf(node);
  // This costs one step per block before the node's block.
  for (std::size_t b = 0; b < node.block_->ordinal; ++b) {
    index += blocks_[b]->nodes.size();
  }
  return index;
}

TTreeListNode* NodeOrder::At(std::size_t index) const {
  if (index >= size_) {
    return nullptr;
  }
  // Example: blocks of 192 and 200 nodes give starts {0, 192}. For index 195, upper_bound points
  // past 192, so the block is 1 and the slot is 3.
  if (starts_.empty()) {
    starts_.reserve(blocks_.size());
    std::size_t start = 0;
    for (const auto& block : blocks_) {
      starts_.push_back(start);
      start += block->nodes.size();
    }
  }
  const auto after = std::upper_bound(starts_.begin(), starts_.end(), index);
  const auto block = static_cast<std::size_t>(after - starts_.begin()) - 1;
  return blocks_[block]->nodes[index - starts_[block]].get();
}

void NodeOrder::Insert(Place place, NodeOwner node) {
  starts_.clear();
  // End() has a block equal to blocks_.size(). It becomes the slot after the last node of the last
  // block, and a first block with ordinal 0 is made when the order is empty.
  if (place.block == blocks_.size()) {
    if (blocks_.empty()) {
      blocks_.push_back(std::make_unique<NodeBlock>());
    }
    place.block = blocks_.size() - 1;
    place.slot = blocks_.back()->nodes.size();
  }
  NodeBlock& block = *blocks_[place.block];
  node->block_ = &block;
  // Nodes after this slot now stand one further on than their hints say, and SlotOf finds them by
  // searching outwards.
  node->slotHint_ = static_cast<std::uint16_t>(place.slot);
  block.nodes.insert(block.nodes.begin() + static_cast<std::ptrdiff_t>(place.slot), std::move(node));
  ++size_;
  // A block can reach 257 nodes. It then splits at 128: it keeps 128, and the new block takes 129,
  // whose block pointers and hints are reset. The later blocks are renumbered.
  if (block.nodes.size() <= kMaxBlock) {
    return;
  }
  // Split the full block in two halves.
  auto second = std::make_unique<NodeBlock>();
  const auto middle = block.nodes.begin() + static_cast<std::ptrdiff_t>(block.nodes.size() / 2);
  second->nodes.assign(std::make_move_iterator(middle), std::make_move_iterator(block.nodes.end()));
  block.nodes.erase(middle, block.nodes.end());
  for (std::size_t slot = 0; slot < second->nodes.size(); ++slot) {
    second->nodes[slot]->block_ = second.get();
    second->nodes[slot]->slotHint_ = static_cast<std::uint16_t>(slot);
  }
  blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(place.block + 1), std::move(second));
  Renumber(place.block + 1);
}

NodeOwner NodeOrder::Erase(TTreeListNode& node) {
  starts_.clear();
  NodeBlock& block = *node.block_;
  const std::size_t slot = SlotOf(node);
  NodeOwner owned = std::move(block.nodes[slot]);
  block.nodes.erase(block.nodes.begin() + static_cast<std::ptrdiff_t>(slot));
  --size_;
  owned->block_ = nullptr;
  // An emptied block is dropped to keep blocks non-empty, and the blocks after it are renumbered.
  if (!block.nodes.empty()) {
    return owned;
  }
  const std::size_t ordinal = block.ordinal;
  blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(ordinal));
  Renumber(ordinal);
  return owned;
}

std::vector<NodeOwner> NodeOrder::TakeAll() {
  starts_.clear();
  std::vector<NodeOwner> nodes;
  nodes.reserve(size_);
  for (auto& block : blocks_) {
    for (NodeOwner& node : block->nodes) {
      node->block_ = nullptr;
      nodes.push_back(std::move(node));
    }
  }
  blocks_.clear();
  size_ = 0;
  return nodes;
}

void NodeOrder::Assign(std::vector<NodeOwner> nodes) {
  blocks_.clear();
  size_ = nodes.size();
  // Blocks get 192 nodes each, leaving room for insertions before a split. For example, 400 nodes
  // give blocks of 192, 192 and 16; no nodes give no blocks.
  for (std::size_t start = 0; start < nodes.size(); start += kFilledBlock) {
    auto block = std::make_unique<NodeBlock>();
    block->ordinal = blocks_.size();
    const std::size_t end = std::min(nodes.size(), start + kFilledBlock);
    // Reserving 257 lets the block take insertions up to its split without reallocating.
    block->nodes.reserve(kMaxBlock + 1);
    for (std::size_t i = start; i < end; ++i) {
      nodes[i]->block_ = block.get();
      nodes[i]->slotHint_ = static_cast<std::uint16_t>(i - start);
      block->nodes.push_back(std::move(nodes[i]));
    }
    blocks_.push_back(std::move(block));
  }
}

// Keeps each ordinal equal to the block's index, which Next, Previous, IndexOf and PlaceOf rely
// on.
void NodeOrder::Renumber(std::size_t fromBlock) {
  for (std::size_t b = fromBlock; b < blocks_.size(); ++b) {
    blocks_[b]->ordinal = b;
  }
}

}  // namespace portolan::ui
