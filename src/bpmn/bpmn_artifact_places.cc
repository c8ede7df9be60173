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

}  // namespace

void PlaceArtifactsBesideTheirElements(Diagram& diagram) { ArtifactPlacer(diagram).Run(); }

}  // namespace kovdgm::host
