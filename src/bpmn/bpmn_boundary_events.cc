// Undrawn boundary events spread along their activities' borders.
#include "bpmn/bpmn_boundary_events.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kovdgm::host {
namespace {

constexpr double kEventSize = 36;
// From the activity's left corner to the first event: two events on a
// 100-unit border leave its middle, where a single flow meets it, free.
constexpr double kInset = 8;
constexpr double kStep = kEventSize + kBoundaryEventGap;
constexpr double kNameBand = 30;  // of a lane or pool, at its left
constexpr double kUnlimited = 1e9;

// How many events fit along a border of `width`.
size_t Capacity(double width) {
  return static_cast<size_t>(std::max(0.0, std::floor((width - 2 * kInset + kBoundaryEventGap) / kStep)));
}

// The lane the activity is filed in, else the pool of its process.
std::optional<Box> BandOf(const BpmnModel& model, const WrittenGeometry& g, size_t activity) {
  const BpmnElement& element = model.elements[activity];
  if (element.lane >= 0 && g.whole[static_cast<size_t>(element.lane)]) {
    return g.whole[static_cast<size_t>(element.lane)];
  }
  for (int holder = element.container; holder >= 0;
       holder = model.elements[static_cast<size_t>(holder)].container) {
    const BpmnElement& container = model.elements[static_cast<size_t>(holder)];
    if (container.kind != BpmnKind::kProcess) continue;
    if (container.participant >= 0 && g.whole[static_cast<size_t>(container.participant)]) {
      return g.whole[static_cast<size_t>(container.participant)];
    }
    break;
  }
  return std::nullopt;
}

// How far `box` can grow to the left and to the right before it comes
// within kBoundaryEventGap of another node of its diagram or of its band's
// edges (past the band's name band).
std::pair<double, double> Room(const BpmnModel& model, const WrittenGeometry& g,
                               size_t activity, const std::optional<Box>& band) {
  const Box& box = *g.whole[activity];
  double left = band ? box.x - (band->x + kNameBand) : kUnlimited;
  double right = band ? band->right() - box.right() : kUnlimited;
  for (size_t i = 0; i < model.elements.size(); ++i) {
    const BpmnElement& other = model.elements[i];
    if (i == activity || !g.whole[i] || other.diagram != model.elements[activity].diagram ||
        (other.kind != BpmnKind::kFlowNode && other.kind != BpmnKind::kArtifact)) {
      continue;
    }
    const Box& o = *g.whole[i];
    if (o.bottom() <= box.y || o.y >= box.bottom()) continue;
    if (o.right() <= box.x) left = std::min(left, box.x - o.right());
    if (o.x >= box.right()) right = std::min(right, o.x - box.right());
  }
  return {std::max(0.0, left - kBoundaryEventGap), std::max(0.0, right - kBoundaryEventGap)};
}

// Widens `activity` about its centre to hold `count` events on two
// borders, as far as its room allows.
void Widen(const BpmnModel& model, WrittenGeometry& g, size_t activity, size_t count,
           const std::optional<Box>& band) {
  const size_t per_border = (count + 1) / 2;
  const double needed = 2 * kInset + static_cast<double>(per_border) * kStep - kBoundaryEventGap;
  Box box = *g.whole[activity];
  if (box.width >= needed) return;
  const double half = std::ceil((needed - box.width) / 2);
  const auto [left_room, right_room] = Room(model, g, activity, band);
  const double left = std::floor(std::min(half, left_room));
  const double right = std::floor(std::min(2 * half - left, right_room));
  if (left + right <= 0) return;
  box.x -= left;
  box.width += left + right;
  g.whole[activity] = g.final_box[activity] = box;
  g.moved[activity] = true;
}

// Whether `activity`'s events go on its bottom border first: unless one
// there would reach below its lane or pool.
bool BottomFirst(const BpmnModel& model, const WrittenGeometry& g, size_t activity) {
  const std::optional<Box> band = BandOf(model, g, activity);
  return !band || g.whole[activity]->bottom() + kEventSize / 2 <= band->bottom();
}

void PlaceEvents(const BpmnModel& model, WrittenGeometry& g, size_t activity,
                 const std::vector<size_t>& events) {
  const std::optional<Box> band = BandOf(model, g, activity);
  if (!model.elements[activity].expanded) Widen(model, g, activity, events.size(), band);
  const bool bottom_first = BottomFirst(model, g, activity);
  for (size_t k = 0; k < events.size(); ++k) {
    const size_t i = events[k];
    g.whole[i] = g.final_box[i] = BoundaryEventBox(*g.whole[activity], k, bottom_first);
    g.moved[i] = true;
  }
}

}  // namespace

Box BoundaryEventBox(const Box& activity, size_t k, bool bottom_first) {
  const size_t capacity = std::max<size_t>(Capacity(activity.width), 1);
  // Past both borders' room, events go on along the first border.
  const bool first_border = k < capacity || k >= 2 * capacity;
  const size_t along = k < capacity ? k : k - capacity;
  const bool bottom = first_border == bottom_first;
  const double y = (bottom ? activity.bottom() : activity.y) - kEventSize / 2;
  return Box{activity.x + kInset + static_cast<double>(along) * kStep, y, kEventSize, kEventSize};
}

void SpreadBoundaryEvents(const BpmnModel& model, WrittenGeometry& geometry) {
  std::map<size_t, std::vector<size_t>> events_of;  // activity -> its undrawn events
  for (size_t i = 0; i < model.elements.size(); ++i) {
    const BpmnElement& element = model.elements[i];
    const bool drawn = element.shape >= 0 && model.di[static_cast<size_t>(element.shape)].bounds;
    if (element.kind != BpmnKind::kBoundaryEvent || element.diagram == 0 || drawn ||
        element.attached_to < 0) {
      continue;
    }
    const size_t activity = static_cast<size_t>(element.attached_to);
    if (!geometry.whole[activity] || !model.elements[activity].read_box) continue;
    events_of[activity].push_back(i);
  }
  for (const auto& [activity, events] : events_of) PlaceEvents(model, geometry, activity, events);
}

}  // namespace kovdgm::host
