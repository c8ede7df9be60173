// A diagram as a reader sees it, whatever drew it: symbol boxes, flow
// polylines, label boxes and the frames of pools and lanes, in one
// coordinate system (y grows downwards). The quality measure works on this
// alone, so the same figures come from a laid-out store with fresh routes
// and from a document's own stored drawing.
#pragma once

#include <cstdint>
#include <vector>

namespace kovdgm::quality {

struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};

// An axis-aligned box, x0 <= x1 and y0 <= y1.
struct Rect {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;
  bool operator==(const Rect&) const = default;
};

enum class ShapeKind { kActivity, kEvent, kGateway, kArtifact, kGroup };

struct DrawnShape {
  int32_t id = 0;
  ShapeKind kind = ShapeKind::kActivity;
  Rect box;
  int32_t lane = 0;  // the lane it belongs to, 0 for none
  int32_t pool = 0;  // the pool it belongs to when it has no lane, else 0
};

enum class EdgeKind { kSequence, kMessage, kAssociation };

struct DrawnEdge {
  int32_t id = 0;
  EdgeKind kind = EdgeKind::kSequence;
  int32_t from = 0;  // the ids of its ends (a shape, or another edge)
  int32_t to = 0;
  std::vector<Point> points;  // the polyline, first point at `from`
};

// The box of a name drawn outside its owner (an event's or a flow's name).
struct DrawnLabel {
  int32_t owner = 0;
  Rect box;
};

enum class FrameKind { kPool, kLane };

struct DrawnFrame {
  int32_t id = 0;
  FrameKind kind = FrameKind::kPool;
  Rect box;
};

struct DrawnDiagram {
  std::vector<DrawnShape> shapes;
  std::vector<DrawnEdge> edges;
  std::vector<DrawnLabel> labels;
  std::vector<DrawnFrame> frames;
  // Groups the drawing leaves out because their members cannot be known.
  int groups_not_drawn = 0;
};

}  // namespace kovdgm::quality
