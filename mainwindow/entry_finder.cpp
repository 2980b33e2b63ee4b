/*
 * Implements the hashed finder: one open-addressing index per table, keyed by five TCP fields or
 * three UDP fields. Build fills the slots and a per-entry chain so that each key's entries run in
 * table order. FirstUnmatched follows that chain from a per-key cursor, passing entries already
 * marked matched. Anticipate hashes a coming key and prefetches its slot, and HashOf reuses that
 * hash when the very same texts are looked up. Release drops the table and the storage, after
 * which look-ups return null until the next Build.
 */
#include "mainwindow/entry_finder.h"

#include <algorithm>
#include <bit>
#include <functional>

#include "mainwindow/prefetch.h"

namespace portolan {
namespace {

template <typename Record>
EntryIndex<5>::Key TcpKey(const Record& r) {
  return {r.PID, r.LocalIP, r.LocalPort, r.RemoteIP, r.RemotePort};
}

template <typename Record>
EntryIndex<3>::Key UdpKey(const Record& r) {
  return {r.PID, r.LocalIP, r.LocalPort};
}

}  // namespace

template <std::size_t KeyFields>
std::size_t EntryIndex<KeyFields>::Hash(const Key& key) {
  std::size_t hash = 0;
  for (const std::string_view field : key) {
    // Each field's hash is folded into the running value together with shifted copies of it, so
    // the same texts in other fields, or in another order, give a different hash.
    hash ^= std::hash<std::string_view>{}(field) + 0x9e3779b97f4a7c15U + (hash << 6) + (hash >> 2);
  }
  return hash;
}

template <std::size_t KeyFields>
std::size_t EntryIndex<KeyFields>::HashOf(const Key& key) const {
  // Announced keys are recognised by where their texts lie and by their length, not by content:
  // only a look-up made with the very string views that were announced reuses the stored hash, and
  // any other is hashed again.
  const auto sameTexts = [](std::string_view a, std::string_view b) {
    return a.data() == b.data() && a.size() == b.size();
  };
  for (const Announced& announced : announced_) {
    if (std::equal(key.begin(), key.end(), announced.key.begin(), sameTexts)) {
      return announced.hash;
    }
  }
  return Hash(key);
}

template <std::size_t KeyFields>
void EntryIndex<KeyFields>::Anticipate(const Key& key) {
  // Before Build or after Release there are no slots to prefetch.
  if (slots_.empty()) {
    return;
  }
  // Two announcements are kept, written in turn, because a key's look-up comes one announcement
  // after it: MatchRows announces the next row before it matches the current one.
  lastAnnounced_ = 1 - lastAnnounced_;
  announced_[lastAnnounced_] = Announced{key, Hash(key)};
  Prefetch(&slots_[announced_[lastAnnounced_].hash & mask_]);
}

template <std::size_t KeyFields>
typename EntryIndex<KeyFields>::Slot& EntryIndex<KeyFields>::FindSlot(const Key& key, std::size_t hash) {
  // Only the low 32 bits are kept as the slot's tag, so an equal tag is confirmed by comparing the
  // keys' texts through keyOf_.
  const auto tag = static_cast<std::uint32_t>(hash);
  // Linear probing ends because Build leaves at least half of the slots free, so the probe reaches
  // either a free slot or the key's own slot.
  for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
    Slot& slot = slots_[at];
    if (slot.head == kNone || (slot.hash == tag && keyOf_((*table_)[slot.head]) == key)) {
      return slot;
    }
  }
}

template <std::size_t KeyFields>
void EntryIndex<KeyFields>::Build(FileTable& table) {
  table_ = &table;
  const Entry count = static_cast<Entry>(std::min<std::size_t>(table.size(), kNone));
  // At most half of the slots are taken, so every probe ends soon.
  slots_.assign(std::bit_ceil(std::max<std::size_t>(16, 2 * std::size_t{count})), Slot{});
  // Slot counts are powers of two, so the mask picks a slot from the hash. For example, 100
  // entries give bit_ceil(200) = 256 slots and mask 255, while a table of 5 entries still gets 16
  // slots.
  mask_ = slots_.size() - 1;
  next_.assign(count, kNone);
  announced_ = {};
  // From the last entry to the first, each put before the key's others, so
  // that every key's entries stand in table order.
  for (Entry i = count; i-- > 0;) {
    const Key key = keyOf_(table[i]);
    const std::size_t hash = Hash(key);
    Slot& slot = FindSlot(key, hash);
    next_[i] = slot.head;  // kNone for the key's first
    // The slot's head and cursor both move to this entry, which after the backward walk is the
    // key's first in table order. For example, if entries 2 and 7 share a key, entry 7 is placed
    // first with next kNone, then entry 2 with next 7, leaving head and cursor at 2.
    slot = Slot{static_cast<std::uint32_t>(hash), i, i};
  }
}

template <std::size_t KeyFields>
void EntryIndex<KeyFields>::Release() {
  table_ = nullptr;
  mask_ = 0;
  // Swapping with empty vectors gives their memory back, which clear alone would keep.
  std::vector<Slot>().swap(slots_);
  std::vector<Entry>().swap(next_);
  announced_ = {};
}

template <std::size_t KeyFields>
File_Rec* EntryIndex<KeyFields>::FirstUnmatched(const Key& key) {
  if (table_ == nullptr) {
    return nullptr;
  }
  Slot& slot = FindSlot(key, HashOf(key));
  Entry entry = slot.cursor;  // kNone for a free slot
  // Entries passed here are marked matched and stay so for the rest of the merge, so the cursor
  // only moves forward and the next look-up of the key starts past them.
  while (entry != kNone && (*table_)[entry].Mark == kMarkMatched) {
    entry = next_[entry];
  }
  // A free slot's cursor is not written, so it keeps kNone.
  if (slot.head != kNone) {
    slot.cursor = entry;
  }
  return entry == kNone ? nullptr : &(*table_)[entry];
}

// The members are defined in this file, so the two key sizes the finder uses are instantiated
// here.
template class EntryIndex<5>;
template class EntryIndex<3>;

HashedEntryFinder::HashedEntryFinder() : tcp_(TcpKey<File_Rec>), udp_(UdpKey<File_Rec>) {}

void HashedEntryFinder::Reset(FileTable& tcpTable, FileTable& udpTable) {
  tcp_.Build(tcpTable);
  udp_.Build(udpTable);
}

void HashedEntryFinder::Release() {
  tcp_.Release();
  udp_.Release();
}

File_Rec* HashedEntryFinder::FindTcp(const TMyRec& row) { return tcp_.FirstUnmatched(TcpKey(row)); }

File_Rec* HashedEntryFinder::FindUdp(const TMyRec& row) { return udp_.FirstUnmatched(UdpKey(row)); }

void HashedEntryFinder::AnticipateTcp(const TMyRec& row) { tcp_.Anticipate(TcpKey(row)); }

void HashedEntryFinder::AnticipateUdp(const TMyRec& row) { udp_.Anticipate(UdpKey(row)); }

}  // namespace portolan
