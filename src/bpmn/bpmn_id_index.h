// An index from the ids of a parsed BPMN file to what the reader learned of
// them. The ids are views into the parsed document, which outlives the
// index; the entries lie in one array and the slots that find them in
// another, so recording an id allocates nothing of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace kovdgm::host {

// Keys are (group, id): the group is what an id is unique within (a plane
// for the shapes drawn on it; 0 where ids are unique in the whole file).
template <typename Value>
class IdIndex {
 public:
  // Room for `count` entries without growing.
  void Reserve(size_t count) {
    entries_.reserve(count);
    size_t slots = kFewestSlots;
    while (slots * 2 < count * 3) slots *= 2;
    if (slots > slots_.size()) Rehash(slots);
  }

  // The value of (group, id) and true when it was added with `value`; the
  // value already there and false when the key was known. The reference
  // holds until the next Insert.
  std::pair<Value&, bool> Insert(int group, std::string_view id, Value value) {
    if ((entries_.size() + 1) * 3 > slots_.size() * 2) {
      Rehash(slots_.empty() ? kFewestSlots : slots_.size() * 2);
    }
    const uint32_t hash = Hash(group, id);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      Slot& slot = slots_[at];
      if (slot.entry == kEmpty) {
        slot = Slot{hash, static_cast<uint32_t>(entries_.size())};
        entries_.push_back(Entry{id, group, std::move(value)});
        return {entries_.back().value, true};
      }
      Entry& entry = entries_[slot.entry];
      if (slot.hash == hash && entry.group == group && entry.id == id) return {entry.value, false};
    }
  }

  // nullptr when (group, id) is not in the index.
  const Value* Find(int group, std::string_view id) const {
    if (slots_.empty()) return nullptr;
    const uint32_t hash = Hash(group, id);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = slots_[at];
      if (slot.entry == kEmpty) return nullptr;
      const Entry& entry = entries_[slot.entry];
      if (slot.hash == hash && entry.group == group && entry.id == id) return &entry.value;
    }
  }

  size_t size() const { return entries_.size(); }

 private:
  static constexpr uint32_t kEmpty = UINT32_MAX;
  static constexpr size_t kFewestSlots = 16;  // a power of two, as every size is

  struct Slot {
    uint32_t hash = 0;
    uint32_t entry = kEmpty;
  };
  struct Entry {
    std::string_view id;
    int group;
    Value value;
  };

  // FNV-1a over the id's bytes, seeded with the group; ids are short.
  static uint32_t Hash(int group, std::string_view id) {
    uint32_t hash = 2166136261u ^ static_cast<uint32_t>(group);
    for (char c : id) {
      hash ^= static_cast<unsigned char>(c);
      hash *= 16777619u;
    }
    return hash ^ (hash >> 16);  // the slot is taken from the low bits
  }

  void Rehash(size_t slot_count) {
    slots_.assign(slot_count, Slot{});
    const size_t mask = slot_count - 1;
    for (size_t i = 0; i < entries_.size(); ++i) {
      const uint32_t hash = Hash(entries_[i].group, entries_[i].id);
      size_t at = hash & mask;
      while (slots_[at].entry != kEmpty) at = (at + 1) & mask;
      slots_[at] = Slot{hash, static_cast<uint32_t>(i)};
    }
  }

  std::vector<Slot> slots_;  // at most two thirds in use
  std::vector<Entry> entries_;
};

}  // namespace kovdgm::host
