// The places of names: under events, gateways and artifacts, and beside
// flows, where they cover no symbol, route or other name.
#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "routes/label_text.h"
#include "routes/router_state.h"

namespace kovdgm::host::routing {

bool RouterState::LabelFree(const SymbolBox& box, int own_node, bool routes_too) const {
  if (obstacles->Any(box, [&](const SymbolBox& other, int64_t tag) {
        if (IsName(tag) || holding[static_cast<size_t>(tag)]) return false;
        return static_cast<int>(tag) != own_node && Overlaps(box, other);
      })) {
    return false;
  }
  if (labels->Any(box, [&](const SymbolBox& other, int64_t) { return Overlaps(box, other); })) {
    return false;
  }
  return !routes_too || !route_segments->Any(box, [&](const SymbolBox& s) {
    const RoutePoint a{s.x0, s.y0}, b{s.x1, s.y1};
    if (a.y == b.y) return a.y > box.y0 && a.y < box.y1 && a.x < box.x1 && b.x > box.x0;
    return a.x > box.x0 && a.x < box.x1 && a.y < box.y1 && b.y > box.y0;
  });
}

// The innermost pool or lane whose box holds all of `box`; none outside
// every frame.
std::optional<SymbolBox> RouterState::FrameAround(const SymbolBox& box) const {
  std::optional<SymbolBox> around;
  for (const RouteNode& node : nodes) {
    if (node.kind != RouteNodeKind::kPool && node.kind != RouteNodeKind::kLane) continue;
    if (!Within(box, node.box)) continue;
    if (!around || node.box.Width() * node.box.Height() < around->Width() * around->Height()) {
      around = node.box;
    }
  }
  return around;
}

// Names under events, gateways and artifacts: centred below, unless a route
// runs through that place; then beside it, below right, above.
void RouterState::PlaceNodeLabels(RoutedDiagram& result) {
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (!below[i]) continue;
    PlacedLabel label = std::move(*below[i]);
    const SymbolBox& box = nodes[i].box;
    const double w = label.box.Width(), h = label.box.Height();
    const std::array<SymbolBox, 6> candidates = {{
        label.box,
        {box.x1 + kLabelGap, box.y1, box.x1 + kLabelGap + w, box.y1 + h},
        {box.x0 - kLabelGap - w, box.y1, box.x0 - kLabelGap, box.y1 + h},
        {box.CenterX() - w / 2, box.y0 - kLabelGap - h, box.CenterX() + w / 2, box.y0 - kLabelGap},
        {box.x1 + kLabelGap, box.y0 - h, box.x1 + kLabelGap + w, box.y0},
        {box.x0 - kLabelGap - w, box.y0 - h, box.x0 - kLabelGap, box.y0},
    }};
    std::array<SymbolBox, 18> farther;
    std::copy(candidates.begin(), candidates.end(), farther.begin());
    size_t more = candidates.size();
    for (const SymbolBox& c : candidates) {
      // The same places a little farther out, when all near ones are taken.
      const double dy = c.y0 >= box.y1 ? kLabelLineHeight : c.y1 <= box.y0 ? -kLabelLineHeight : 0;
      farther[more++] = {c.x0, c.y0 + dy, c.x1, c.y1 + dy};
      farther[more++] = {c.x0, c.y0 + 2 * dy, c.x1, c.y1 + 2 * dy};
    }
    // The first place inside the pool or lane that holds the symbol and
    // clear of routes; else the first clear of routes; where every place is
    // crossed by a route, the first that at least covers no symbol and no
    // name.
    const std::optional<SymbolBox> frame = FrameAround(box);
    const auto free = [&](bool routes_too, bool inside) {
      return std::find_if(farther.begin(), farther.end(), [&](const SymbolBox& candidate) {
        return (!inside || !frame || Within(candidate, *frame)) &&
               LabelFree(candidate, static_cast<int>(i), routes_too);
      });
    };
    auto found = free(true, true);
    if (found == farther.end()) found = free(true, false);
    if (found == farther.end()) found = free(false, false);
    if (found != farther.end()) label.box = *found;
    labels->Add(label.box, static_cast<int64_t>(i));
    result.labels.push_back({nodes[i].id, std::move(label)});
  }
}

// A flow's name beside its first segment (then the others), at the first
// place where it covers no symbol, route or other name.
void RouterState::PlaceEdgeLabels(RoutedDiagram& result) {
  for (size_t e = 0; e < in.edges.size(); ++e) {
    RoutedEdge& routed = result.edges[e];
    const std::string& name = in.edges[e].name;
    if (name.empty() || routed.points.size() < 2) continue;
    PlacedLabel label;
    label.lines = WrapLabel(name, kOutsideLabelWidth);
    const double w = LabelWidth(label.lines);
    const double h = static_cast<double>(label.lines.size()) * kLabelLineHeight;
    std::vector<SymbolBox> candidates;
    for (size_t s = 0; s + 1 < routed.points.size(); ++s) {
      const RoutePoint a = routed.points[s], b = routed.points[s + 1];
      const double g = kFlowLabelGap;
      if (a.y == b.y) {
        const double left = std::min(a.x, b.x), right = std::max(a.x, b.x);
        const double near = a.x <= b.x ? left + 2 * g : right - 2 * g - w;
        const double middle = (left + right) / 2 - w / 2;
        for (double x : {near, middle}) {
          candidates.push_back({x, a.y - g - h, x + w, a.y - g});
          candidates.push_back({x, a.y + g, x + w, a.y + g + h});
        }
      } else {
        const double top = std::min(a.y, b.y), bottom = std::max(a.y, b.y);
        const double near = a.y <= b.y ? top + 2 * g : bottom - 2 * g - h;
        const double middle = (top + bottom) / 2 - h / 2;
        for (double y : {near, middle}) {
          candidates.push_back({a.x + g, y, a.x + g + w, y + h});
          candidates.push_back({a.x - g - w, y, a.x - g, y + h});
        }
      }
    }
    const auto free = [&](bool routes_too) {
      return std::find_if(candidates.begin(), candidates.end(), [&](const SymbolBox& candidate) {
        return LabelFree(candidate, -1, routes_too);
      });
    };
    auto found = free(true);
    if (found == candidates.end()) found = free(false);
    label.box = found != candidates.end() ? *found : candidates.front();
    labels->Add(label.box, -1 - static_cast<int64_t>(e));
    routed.has_label = true;
    routed.label = std::move(label);
  }
}

}  // namespace kovdgm::host::routing
