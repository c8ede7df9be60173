// Artifacts moved next to what they are associated with, after the layout.
#include "bpmn/bpmn_artifact_places.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "kovdgm/host_model.h"
#include "routes/connection_routes.h"

namespace kovdgm::host {
namespace {

constexpr double kGap = 25;          // between an artifact and its symbol
constexpr double kClearance = 10;    // kept free around every symbol
constexpr double kNameBand = 30;     // of a lane or pool, at its left
constexpr double kNameWidth = 90;    // room for a name drawn below
constexpr double kNameHeight = 30;
constexpr double kSameRow = 5;       // centres this close stand in one row
// The store's coordinate range: positions are 32-bit.
constexpr double kLowest = std::numeric_limits<int32_t>::min();
constexpr double kHighest = std::numeric_limits<int32_t>::max();

SymbolBox Grown(const SymbolBox& box, double by) {
  return {box.x0 - by, box.y0 - by, box.x1 + by, box.y1 + by};
}

bool Overlaps(const SymbolBox& a, const SymbolBox& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

bool Inside(const SymbolBox& inner, const SymbolBox& outer) {
  return inner.x0 >= outer.x0 && inner.y0 >= outer.y0 && inner.x1 <= outer.x1 &&
         inner.y1 <= outer.y1;
}

bool IsAnnotation(const Symbol& symbol) { return symbol.kind.element == "textAnnotation"; }

bool HasNameBelow(const Symbol& symbol) {
  return !symbol.name.empty() &&
         (symbol.type == kTypeStartSymbol || symbol.type == kTypeEvent ||
          symbol.type == kTypeGateway || (symbol.type == kTypeArtifact && !IsAnnotation(symbol)));
}

// What a symbol takes up: its box and the name drawn below it.
SymbolBox Footprint(const Symbol& symbol, const SymbolBox& box) {
  if (!HasNameBelow(symbol)) return box;
  const double half = std::max(box.Width(), kNameWidth) / 2;
  return {std::min(box.x0, box.CenterX() - half), box.y0,
          std::max(box.x1, box.CenterX() + half), box.y1 + kNameHeight};
}

bool TakesRoom(const Symbol& symbol) {
  return symbol.type != kTypePool && symbol.type != kTypeSwimlane &&
         symbol.type != kTypeGroupBox && !IsConnectionType(symbol.type);
}

class ArtifactPlacer {
 public:
  explicit ArtifactPlacer(Diagram& diagram) : d_(diagram) {
    for (size_t i = 0; i < d_.symbols.size(); ++i) index_[d_.symbols[i].id] = i;
    for (size_t i = 0; i < d_.symbols.size(); ++i) {
      if (TakesRoom(d_.symbols[i])) room_.push_back({i, Footprint(d_.symbols[i], Box(i))});
    }
  }

  void Run() {
    for (size_t i = 0; i < d_.symbols.size(); ++i) {
      if (d_.symbols[i].type == kTypeArtifact) Place(i);
    }
  }

 private:
  struct Taken {
    size_t symbol;
    SymbolBox box;
  };

  SymbolBox Box(size_t i) const { return BoxOf(d_.symbols[i].position, d_.symbols[i].size); }

  std::optional<size_t> Find(int32_t id) const {
    auto found = index_.find(id);
    return found == index_.end() ? std::nullopt : std::optional<size_t>(found->second);
  }

  // The symbols the artifact is associated with, in document order.
  std::vector<size_t> Partners(size_t artifact) const {
    std::vector<size_t> partners;
    const int32_t id = d_.symbols[artifact].id;
    for (const Symbol& link : d_.symbols) {
      if (link.type != kTypeAssociation || (link.origin != id && link.destination != id)) continue;
      std::optional<size_t> other = Find(link.origin == id ? link.destination : link.origin);
      if (!other || *other == artifact) continue;
      const Symbol& symbol = d_.symbols[*other];
      if (symbol.type == kTypeArtifact || !TakesRoom(symbol)) continue;
      if (std::find(partners.begin(), partners.end(), *other) == partners.end()) {
        partners.push_back(*other);
      }
    }
    return partners;
  }

  // The lane (or, `pool_only`, the pool; without either, none) holding the
  // middle of `box`, less its name band.
  std::optional<SymbolBox> BandAround(const SymbolBox& box, bool pool_only) const {
    std::optional<SymbolBox> band;
    for (int32_t type : {kTypeSwimlane, kTypePool}) {
      if (pool_only && type == kTypeSwimlane) continue;
      for (size_t i = 0; i < d_.symbols.size() && !band; ++i) {
        if (d_.symbols[i].type != type) continue;
        const SymbolBox frame = Box(i);
        if (frame.x0 < box.CenterX() && box.CenterX() < frame.x1 && frame.y0 < box.CenterY() &&
            box.CenterY() < frame.y1) {
          band = SymbolBox{frame.x0 + kNameBand, frame.y0, frame.x1, frame.y1};
        }
      }
    }
    return band;
  }

  bool Free(size_t artifact, const SymbolBox& footprint) const {
    const SymbolBox wanted = Grown(footprint, kClearance);
    return std::none_of(room_.begin(), room_.end(), [&](const Taken& taken) {
      return taken.symbol != artifact && Overlaps(wanted, taken.box);
    });
  }

  void Place(size_t artifact) {
    const std::vector<size_t> partners = Partners(artifact);
    if (partners.empty()) return;
    const SymbolBox near = Box(partners.front());
    double center_x = near.CenterX();
    for (size_t k = 1; k < partners.size(); ++k) {
      const SymbolBox other = Box(partners[k]);
      if (std::abs(other.CenterY() - near.CenterY()) > kSameRow) continue;
      center_x = (near.CenterX() + other.CenterX()) / 2;
      break;
    }
    const Symbol& symbol = d_.symbols[artifact];
    const double w = symbol.size[0], h = symbol.size[1];
    const double above = near.y0 - kGap - h;
    const double below = near.y1 + kGap;
    const std::array<double, 2> rows = IsAnnotation(symbol) ? std::array{above, below}
                                                            : std::array{below, above};
    // In the symbol's lane first; where that has no room, in its pool.
    for (bool pool_only : {false, true}) {
      const std::optional<SymbolBox> band = BandAround(near, pool_only);
      for (double top : rows) {
        for (double step : {0.0, 1.0, -1.0, 2.0, -2.0}) {
          const double left = std::round(center_x - w / 2 + step * (w + 2 * kClearance));
          const SymbolBox box{left, std::round(top), left + w, std::round(top) + h};
          if (TryPlace(artifact, box, band)) return;
        }
      }
    }
  }

  // Moves the artifact to `box` when it and its name fit inside `band` and
  // stand clear of everything else.
  bool TryPlace(size_t artifact, const SymbolBox& box, const std::optional<SymbolBox>& band) {
    const SymbolBox footprint = Footprint(d_.symbols[artifact], box);
    if (band && !Inside(footprint, *band)) return false;
    if (box.x0 < kLowest || box.y0 < kLowest || box.x1 > kHighest || box.y1 > kHighest) {
      return false;
    }
    if (!Free(artifact, footprint)) return false;
    Move(artifact, box, footprint);
    return true;
  }

  void Move(size_t artifact, const SymbolBox& box, const SymbolBox& footprint) {
    Symbol& symbol = d_.symbols[artifact];
    symbol.position = {static_cast<int32_t>(box.x1), static_cast<int32_t>(box.y1)};
    for (Taken& taken : room_) {
      if (taken.symbol == artifact) taken.box = footprint;
    }
  }

  Diagram& d_;
  std::unordered_map<int32_t, size_t> index_;  // symbol id -> index
  std::vector<Taken> room_;                     // what takes up room, artifacts too
};

bool IsFrame(const Symbol& symbol) {
  return symbol.type == kTypePool || symbol.type == kTypeSwimlane;
}

// Whether an association of the diagram, or one the layout was not given
// (its ends in `associated`), names the annotation.
bool IsTied(const Diagram& diagram, const Symbol& annotation,
            const std::set<int32_t>& associated) {
  if (associated.count(annotation.id)) return true;
  return std::any_of(diagram.symbols.begin(), diagram.symbols.end(), [&](const Symbol& link) {
    return link.type == kTypeAssociation &&
           (link.origin == annotation.id || link.destination == annotation.id);
  });
}

SymbolBox Box(const Symbol& symbol) { return BoxOf(symbol.position, symbol.size); }

bool OutsideFrames(const Diagram& diagram, const Symbol& symbol) {
  const SymbolBox box = Box(symbol);
  return std::none_of(diagram.symbols.begin(), diagram.symbols.end(), [&](const Symbol& frame) {
    return IsFrame(frame) && Overlaps(box, Box(frame));
  });
}

// Where the annotations taken out of a diagram go once it is closed up.
class LooseAnnotationPlacer {
 public:
  explicit LooseAnnotationPlacer(Diagram& diagram) : d_(diagram) {}

  // Places the annotations at `loose` (indices, ascending); then lifts
  // `staying`, the other annotations that lie in no lane or pool.
  void Run(const std::vector<size_t>& loose, const std::vector<size_t>& staying) {
    if (!FindRoom(loose, staying)) return;
    for (size_t i : loose) {
      if (!Place(i)) Append(i);
    }
    LiftBelowFrames(staying);
  }

 private:
  // The annotations that stay in the column below all pools move up,
  // together, to kLooseGap below what else is drawn, into the room the
  // annotations that moved away left.
  void LiftBelowFrames(const std::vector<size_t>& staying) {
    std::optional<double> top;
    for (size_t i : staying) {
      const double y0 = Box(d_.symbols[i]).y0;
      if (y0 < frames_bottom_) return;
      top = top ? std::min(*top, y0) : y0;
    }
    const double floor = std::max(frames_bottom_, below_) + kLooseGap;
    if (!top || *top <= floor) return;
    const int32_t up = static_cast<int32_t>(std::round(*top - floor));
    for (size_t i : staying) d_.symbols[i].position[1] -= up;
  }

  // The extent of everything but the annotations to place and lift, what
  // takes room in it, the places worth trying and the message flows'
  // strips; false for a diagram without pools.
  bool FindRoom(const std::vector<size_t>& loose, const std::vector<size_t>& staying) {
    std::vector<bool> skip(d_.symbols.size(), false);
    for (size_t i : loose) skip[i] = true;
    for (size_t i : staying) skip[i] = true;
    std::optional<SymbolBox> extent;
    for (size_t i = 0; i < d_.symbols.size(); ++i) {
      const Symbol& symbol = d_.symbols[i];
      if (skip[i] || IsConnectionType(symbol.type) || symbol.type == kTypeGroupBox) continue;
      const SymbolBox box = Box(symbol);
      extent = extent ? SymbolBox{std::min(extent->x0, box.x0), std::min(extent->y0, box.y0),
                                  std::max(extent->x1, box.x1), std::max(extent->y1, box.y1)}
                      : box;
      taken_.push_back(Footprint(symbol, box));
      if (symbol.type == kTypePool) {
        xs_.push_back(box.x1 + kLooseGap);
        ys_.push_back(box.y0 + kLooseGap);
      }
      if (IsFrame(symbol)) frames_bottom_ = std::max(frames_bottom_, box.y1);
    }
    if (!extent || xs_.empty()) return false;
    extent_ = *extent;
    below_ = extent_.y1;
    right_ = extent_.x1;
    for (const Symbol& flow : d_.symbols) {
      if (flow.type == kTypeMessageConnection) AddStrip(flow);
    }
    return true;
  }

  // Between the two ends of a message flow, across the ends' own extent
  // (a pool's only where it is the flow's only end), whatever way the
  // router takes.
  void AddStrip(const Symbol& flow) {
    const Symbol* from = d_.FindSymbol(flow.origin);
    const Symbol* to = d_.FindSymbol(flow.destination);
    if (from == nullptr || to == nullptr) return;
    const SymbolBox a = Box(*from), b = Box(*to);
    const bool pool_a = from->type == kTypePool, pool_b = to->type == kTypePool;
    const SymbolBox& across = pool_a && !pool_b ? b : a;
    const SymbolBox& other = pool_b && !pool_a ? a : b;
    taken_.push_back({std::min(across.x0, other.x0), std::min(a.y0, b.y0),
                      std::max(across.x1, other.x1), std::max(a.y1, b.y1)});
  }

  bool Free(const SymbolBox& box) const {
    if (box.x0 < extent_.x0 || box.x1 > extent_.x1 || box.y0 < extent_.y0 ||
        box.y1 > extent_.y1) {
      return false;
    }
    const SymbolBox wanted = Grown(box, kLooseGap);
    return std::none_of(taken_.begin(), taken_.end(),
                        [&](const SymbolBox& taken) { return Overlaps(wanted, taken); });
  }

  void MoveTo(Symbol& symbol, double left, double top) {
    const SymbolBox box{left, top, left + symbol.size[0], top + symbol.size[1]};
    symbol.position = {static_cast<int32_t>(std::round(box.x1)),
                       static_cast<int32_t>(std::round(box.y1))};
    taken_.push_back(box);
  }

  // Moves annotation `i` to the first free place; false for none.
  bool Place(size_t i) {
    Symbol& symbol = d_.symbols[i];
    const double w = symbol.size[0], h = symbol.size[1];
    std::vector<double> ys = ys_;
    std::sort(ys.begin(), ys.end());
    std::vector<double> xs = xs_;
    std::sort(xs.begin(), xs.end());
    for (double y : ys) {
      for (double x : xs) {
        if (!Free({x, y, x + w, y + h})) continue;
        MoveTo(symbol, x, y);
        // The next one may stand below this one, or beside it.
        ys_.push_back(y + h + kLooseGap);
        xs_.push_back(x + w + kLooseGap);
        return true;
      }
    }
    return false;
  }

  // An annotation with no free place: in a row below everything else, from
  // the left, or in a column right of it, from the top, whichever leaves
  // the smaller drawing.
  void Append(size_t i) {
    Symbol& symbol = d_.symbols[i];
    const double w = symbol.size[0], h = symbol.size[1];
    // Below: on the row, or on a new row when it would reach past the right.
    const bool new_row = !row_ || *row_ + w > extent_.x1;
    const double row_left = new_row ? extent_.x0 : *row_;
    const double row_top = new_row ? below_ + kLooseGap : row_top_;
    // Right: in the column, or in a new column when it would reach past the bottom.
    const bool new_column = !column_ || *column_ + h > below_;
    const double column_left = new_column ? right_ + kLooseGap : column_left_;
    const double column_top = new_column ? extent_.y0 : *column_;
    const auto area = [&](double x1, double y1) {
      return (std::max(right_, x1) - extent_.x0) * (std::max(below_, y1) - extent_.y0);
    };
    if (area(row_left + w, row_top + h) <= area(column_left + w, column_top + h)) {
      MoveTo(symbol, row_left, row_top);
      row_ = row_left + w + kLooseGap;
      row_top_ = row_top;
      below_ = std::max(below_, row_top + h);
    } else {
      MoveTo(symbol, column_left, column_top);
      column_ = column_top + h + kLooseGap;
      column_left_ = column_left;
      right_ = std::max(right_, column_left + w);
    }
  }

  Diagram& d_;
  SymbolBox extent_{0, 0, 0, 0};
  double frames_bottom_ = -kHighest;
  double below_ = 0;  // the bottom of everything placed so far
  double right_ = 0;  // the right edge of everything placed so far
  double row_top_ = 0, column_left_ = 0;
  std::optional<double> row_;     // where the row's next annotation starts
  std::optional<double> column_;  // where the column's next annotation starts
  std::vector<SymbolBox> taken_;
  std::vector<double> xs_, ys_;  // left and top edges worth trying
};

}  // namespace

void PlaceArtifactsBesideTheirElements(Diagram& diagram) { ArtifactPlacer(diagram).Run(); }

LooseAnnotations LooseAnnotations::TakeOut(Diagram& diagram,
                                           const std::set<int32_t>& associated, bool in_pools) {
  LooseAnnotations taken;
  if (std::none_of(diagram.symbols.begin(), diagram.symbols.end(),
                   [](const Symbol& symbol) { return symbol.type == kTypePool; })) {
    return taken;
  }
  std::vector<Symbol> kept;
  for (size_t i = 0; i < diagram.symbols.size(); ++i) {
    Symbol& symbol = diagram.symbols[i];
    if (symbol.type == kTypeArtifact && IsAnnotation(symbol) &&
        !IsTied(diagram, symbol, associated) && (in_pools || OutsideFrames(diagram, symbol))) {
      taken.taken_.emplace_back(i, std::move(symbol));
    } else {
      kept.push_back(std::move(symbol));
    }
  }
  diagram.symbols = std::move(kept);
  return taken;
}

void LooseAnnotations::PutBack(Diagram& diagram) const {
  std::vector<size_t> loose;
  for (const auto& [index, symbol] : taken_) {
    const size_t at = std::min(index, diagram.symbols.size());
    diagram.symbols.insert(diagram.symbols.begin() + static_cast<std::ptrdiff_t>(at), symbol);
    loose.push_back(at);
  }
  // The other annotations that lie in no lane or pool: the column below.
  std::vector<size_t> staying;
  for (size_t i = 0; i < diagram.symbols.size(); ++i) {
    const Symbol& symbol = diagram.symbols[i];
    if (symbol.type == kTypeArtifact && IsAnnotation(symbol) &&
        std::find(loose.begin(), loose.end(), i) == loose.end() &&
        OutsideFrames(diagram, symbol)) {
      staying.push_back(i);
    }
  }
  if (loose.empty() && staying.empty()) return;
  LooseAnnotationPlacer(diagram).Run(loose, staying);
}

}  // namespace kovdgm::host
