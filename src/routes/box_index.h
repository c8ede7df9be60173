// A grid of buckets over boxes, so that the router asks "what lies here?"
// in time that grows with the answer, not with the diagram.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "routes/connection_routes.h"

namespace kovdgm::host {

class BoxIndex {
 public:
  // Buckets of `cell` units square over `extent`; boxes outside it land in
  // the border buckets, so nothing is lost, only found more slowly.
  BoxIndex(const SymbolBox& extent, double cell) : extent_(extent) {
    cell_ = std::max(cell, 1.0);
    columns_ = Count(extent.Width() / cell_);
    rows_ = Count(extent.Height() / cell_);
    heads_.assign(static_cast<size_t>(columns_ * rows_), kEnd);
    tails_.assign(static_cast<size_t>(columns_ * rows_), kEnd);
  }

  // Adds `box` with a caller's tag; answers the item's number.
  size_t Add(const SymbolBox& box, int64_t tag) {
    const size_t item = boxes_.size();
    boxes_.push_back(box);
    tags_.push_back(tag);
    stamps_.push_back(0);
    ForBuckets(box, [&](size_t bucket) {
      const uint32_t link = static_cast<uint32_t>(links_.size());
      links_.push_back({static_cast<uint32_t>(item), kEnd});
      if (tails_[bucket] == kEnd) {
        heads_[bucket] = link;
      } else {
        links_[tails_[bucket]].next = link;
      }
      tails_[bucket] = link;
    });
    return item;
  }

  // Calls visit(box, tag) once for each item whose box meets `query`
  // (closed boxes); stops when visit answers true, and answers whether
  // it did.
  template <typename Visit>
  bool Any(const SymbolBox& query, Visit visit) const {
    ++stamp_;
    bool found = false;
    ForBuckets(query, [&](size_t bucket) {
      if (found) return;
      for (uint32_t link = heads_[bucket]; link != kEnd; link = links_[link].next) {
        const uint32_t item = links_[link].item;
        if (stamps_[item] == stamp_) continue;
        stamps_[item] = stamp_;
        const SymbolBox& box = boxes_[item];
        if (box.x0 > query.x1 || box.x1 < query.x0 || box.y0 > query.y1 ||
            box.y1 < query.y0) {
          continue;
        }
        if (visit(box, tags_[item])) {
          found = true;
          return;
        }
      }
    });
    return found;
  }

 private:
  // ceil(cells) + 1 within [1, 2048]; 1 for what is no number (an extent
  // without end).
  static long Count(double cells) {
    if (!(cells >= 0)) return 1;
    if (cells >= 2047) return 2048;
    return static_cast<long>(std::ceil(cells)) + 1;
  }
  long Column(double x) const { return Slot((x - extent_.x0) / cell_, columns_); }
  long Row(double y) const { return Slot((y - extent_.y0) / cell_, rows_); }
  // floor(at) within [0, count - 1]; what lies before the extent (or is no
  // number) in the first slot, what lies beyond in the last.
  static long Slot(double at, long count) {
    if (!(at > 0)) return 0;
    if (at >= static_cast<double>(count - 1)) return count - 1;
    return static_cast<long>(at);
  }

  // Calls f(bucket) for the number of each bucket `box` meets.
  template <typename F>
  void ForBuckets(const SymbolBox& box, F f) const {
    const long c0 = Column(box.x0), c1 = Column(box.x1);
    for (long r = Row(box.y0), r1 = Row(box.y1); r <= r1; ++r) {
      for (long c = c0; c <= c1; ++c) f(static_cast<size_t>(r * columns_ + c));
    }
  }

  // A bucket is a chain of links through `links_`, first to last in the
  // order the items were added, so that no bucket holds a list of its own.
  static constexpr uint32_t kEnd = UINT32_MAX;
  struct Link {
    uint32_t item;
    uint32_t next;
  };

  SymbolBox extent_;
  double cell_ = 1;
  long columns_ = 1;
  long rows_ = 1;
  std::vector<uint32_t> heads_;  // per bucket: its first link, or kEnd
  std::vector<uint32_t> tails_;  // per bucket: its last link, or kEnd
  std::vector<Link> links_;
  std::vector<SymbolBox> boxes_;
  std::vector<int64_t> tags_;
  mutable std::vector<uint32_t> stamps_;
  mutable uint32_t stamp_ = 0;
};

}  // namespace kovdgm::host
