// The quality measure: geometry of segments and boxes, and the counts made
// from it.
#include "quality/quality_measure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "quality/box_buckets.h"

namespace kovdgm::quality {
namespace {

// One straight piece of a route, directed from `a` to `b`. The direction matters to Bends; the
// other tests give the same answer either way round.
struct Segment {
  Point a;
  Point b;
};

double Length(const Segment& s) { return std::hypot(s.b.x - s.a.x, s.b.y - s.a.y); }

// The polyline without repeated points, as segments.
std::vector<Segment> SegmentsOf(const DrawnEdge& edge) {
  std::vector<Segment> segments;
  for (size_t i = 0; i + 1 < edge.points.size(); ++i) {
    Segment s{edge.points[i], edge.points[i + 1]};
    // Later tests divide by a segment's length, so pieces without length must not get in. The
    // points (0,0), (0,0), (5,0) give one segment; a route of fewer than two points gives none.
    if (Length(s) > 1e-9) segments.push_back(s);
  }
  return segments;
}

// A box narrower than twice `by` comes out with its sides swapped, which RunsThrough takes as
// having no inside.
Rect Shrunk(const Rect& r, double by) {
  return {r.x0 + by, r.y0 + by, r.x1 - by, r.y1 - by};
}

// Whether some stretch of `s` of positive length lies strictly inside `r`
// (clipping the segment's parameter range to each of the box's sides).
bool RunsThrough(const Segment& s, const Rect& r) {
  if (r.x0 >= r.x1 || r.y0 >= r.y1) return false;
  const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
  double t0 = 0, t1 = 1;
  // Each index is one side, in the order left, right, top, bottom; the point at parameter t is
  // within that side when p * t <= q. For a segment from (0,5) to (20,5) and the box 5..15 by
  // 0..10, the left side gives t0 = -5 / -20 = 0.25 and the right side t1 = 15 / 20 = 0.75, so
  // half of the length 20 lies inside.
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s.a.x - r.x0, r.x1 - s.a.x, s.a.y - r.y0, r.y1 - s.a.y};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      // The segment is parallel to this side, so no t can help: lying on the side or beyond it
      // rules out the inside.
      if (q[i] <= 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the segment enters through this side as t grows, so it raises the start
    // of the range; a positive one means it leaves and lowers the end.
    if (p[i] < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 >= t1) return false;
  }
  // Multiplying by the length turns the share of the segment into drawing units.
  return (t1 - t0) * Length(s) > 1e-9;
}

// The shared stretch must exceed `more_than` in both directions. Boxes that lie apart give a
// negative stretch, so they need no test of their own.
bool Overlap(const Rect& a, const Rect& b, double more_than) {
  return std::min(a.x1, b.x1) - std::max(a.x0, b.x0) > more_than &&
         std::min(a.y1, b.y1) - std::max(a.y0, b.y0) > more_than;
}

// The product of both lengths and the sine of the angle between them: zero for parallel vectors.
// Divided by the length of u, it is the distance of v's tip from the line along u.
double Cross(double ux, double uy, double vx, double vy) { return ux * vy - uy * vx; }

// Whether `s` and `t` lie on one line (closer than kTolerance) and share a
// stretch longer than kTolerance.
bool CollinearOverlap(const Segment& s, const Segment& t) {
  const double ux = s.b.x - s.a.x, uy = s.b.y - s.a.y;
  const double vx = t.b.x - t.a.x, vy = t.b.y - t.a.y;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  // Scaling by both lengths makes this a limit on the sine of the angle, the same for short and
  // long segments.
  if (std::abs(Cross(ux, uy, vx, vy)) > 1e-6 * lu * lv) return false;
  // Distance of both ends of t from the line of s.
  const double da = std::abs(Cross(ux, uy, t.a.x - s.a.x, t.a.y - s.a.y)) / lu;
  const double db = std::abs(Cross(ux, uy, t.b.x - s.a.x, t.b.y - s.a.y)) / lu;
  if (da >= kTolerance || db >= kTolerance) return false;
  // The ends of t as distances along s from its start, then cut to the range 0 to lu. With s from
  // (0,0) to (10,0) and t from (14,0) to (6,0), they are 14 and 6, and the shared stretch runs
  // from 6 to 10.
  const double pa = ((t.a.x - s.a.x) * ux + (t.a.y - s.a.y) * uy) / lu;
  const double pb = ((t.b.x - s.a.x) * ux + (t.b.y - s.a.y) * uy) / lu;
  const double low = std::max(0.0, std::min(pa, pb));
  const double high = std::min(lu, std::max(pa, pb));
  return high - low > kTolerance;
}

// Whether `s` and `t` cross at a point strictly inside both, at an angle.
bool Crosses(const Segment& s, const Segment& t) {
  // In drawing units. A meeting this close to an end of either segment is a joint or a touch, not
  // a crossing.
  constexpr double kEndMargin = 0.5;
  const double ux = s.b.x - s.a.x, uy = s.b.y - s.a.y;
  const double vx = t.b.x - t.a.x, vy = t.b.y - t.a.y;
  const double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
  const double denominator = Cross(ux, uy, vx, vy);
  // Parallel segments have no single meeting point, and the divisions below need a denominator
  // clear of zero.
  if (std::abs(denominator) <= 1e-6 * lu * lv) return false;
  const double wx = t.a.x - s.a.x, wy = t.a.y - s.a.y;
  // Solves s.a + along_s * u = t.a + along_t * v. For s from (0,0) to (10,0) and t from (4,-5) to
  // (4,5), the denominator is 100, along_s is 40 / 100 and along_t is 50 / 100: they cross at
  // (4,0), well away from all four ends.
  const double along_s = Cross(wx, wy, vx, vy) / denominator;
  const double along_t = Cross(wx, wy, ux, uy) / denominator;
  return along_s * lu > kEndMargin && (1 - along_s) * lu > kEndMargin &&
         along_t * lv > kEndMargin && (1 - along_t) * lv > kEndMargin;
}

// Counts the joints where the direction changes. Repeated points are dropped first, so a point
// doubled on a straight line adds no bend.
int Bends(const DrawnEdge& edge) {
  const std::vector<Segment> segments = SegmentsOf(edge);
  int bends = 0;
  for (size_t i = 0; i + 1 < segments.size(); ++i) {
    const Segment& s = segments[i];
    const Segment& t = segments[i + 1];
    const double ux = s.b.x - s.a.x, uy = s.b.y - s.a.y;
    const double vx = t.b.x - t.a.x, vy = t.b.y - t.a.y;
    const bool straight_on =
        std::abs(Cross(ux, uy, vx, vy)) <= 1e-6 * Length(s) * Length(t) &&
        ux * vx + uy * vy > 0;
    bends += !straight_on;
  }
  return bends;
}

// Whether `s` runs along a side of `r`, within kTolerance of it.
bool OnBorder(const Segment& s, const Rect& r) {
  const double low_x = std::min(s.a.x, s.b.x), high_x = std::max(s.a.x, s.b.x);
  const double low_y = std::min(s.a.y, s.b.y), high_y = std::max(s.a.y, s.b.y);
  for (double y : {r.y0, r.y1}) {
    // Both ends must be near the side, which rules out segments that only cross it, and the shared
    // stretch must exceed the tolerance, which rules out touching a corner.
    if (std::abs(s.a.y - y) < kTolerance && std::abs(s.b.y - y) < kTolerance &&
        std::min(high_x, r.x1) - std::max(low_x, r.x0) > kTolerance) {
      return true;
    }
  }
  for (double x : {r.x0, r.x1}) {
    if (std::abs(s.a.x - x) < kTolerance && std::abs(s.b.x - x) < kTolerance &&
        std::min(high_y, r.y1) - std::max(low_y, r.y0) > kTolerance) {
      return true;
    }
  }
  return false;
}

// The outer box is widened by the tolerance, so a box flush with its frame, or past it by
// rounding, is still inside.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x0 >= outer.x0 - kTolerance && inner.y0 >= outer.y0 - kTolerance &&
         inner.x1 <= outer.x1 + kTolerance && inner.y1 <= outer.y1 + kTolerance;
}

// The smallest box around what was added. It starts inside out, with infinite bounds, so the first
// point sets all four sides.
class Extent {
 public:
  void Add(double x, double y) {
    x0_ = std::min(x0_, x);
    y0_ = std::min(y0_, y);
    x1_ = std::max(x1_, x);
    y1_ = std::max(y1_, y);
  }
  void Add(const Rect& r) {
    Add(r.x0, r.y0);
    Add(r.x1, r.y1);
  }
  // With nothing added the bounds are still inside out, and the size is given as 0 instead of an
  // infinite value.
  double Width() const { return x1_ >= x0_ ? x1_ - x0_ : 0; }
  double Height() const { return y1_ >= y0_ ? y1_ - y0_ : 0; }

 private:
  double x0_ = std::numeric_limits<double>::infinity();
  double y0_ = std::numeric_limits<double>::infinity();
  double x1_ = -std::numeric_limits<double>::infinity();
  double y1_ = -std::numeric_limits<double>::infinity();
};

std::string Figure(double value) {
  return std::to_string(static_cast<long long>(std::llround(value)));
}

// Sequence flows whose destination's centre lies left of their origin's.
int CountBackwardFlows(const DrawnDiagram& diagram) {
  std::unordered_map<int32_t, double> centre_x;
  for (const DrawnShape& shape : diagram.shapes) {
    // emplace keeps the first shape when an id occurs twice.
    centre_x.emplace(shape.id, (shape.box.x0 + shape.box.x1) / 2);
  }
  int backward = 0;
  for (const DrawnEdge& edge : diagram.edges) {
    if (edge.kind != EdgeKind::kSequence) continue;
    auto from = centre_x.find(edge.from);
    auto to = centre_x.find(edge.to);
    // A flow may end at another connection, which has no centre here; such flows are not judged.
    if (from == centre_x.end() || to == centre_x.end()) continue;
    // The tolerance keeps symbols stacked in one column, a rounding error apart, from counting as
    // backward.
    backward += to->second < from->second - kTolerance;
  }
  return backward;
}

// The drawing's symbols (groups left out), its connections as segments,
// and what lies near what: a figure of two things that touch weighs only the
// pairs the buckets find, which are all the pairs that can count, so the
// figures grow with the drawing rather than with its square.
struct Drawing {
  explicit Drawing(const DrawnDiagram& drawn);

  // Held by reference, and `symbols` points into its shapes, so the diagram must outlive this
  // object and stay unchanged.
  const DrawnDiagram& diagram;
  // The buckets file positions in this vector, not shape ids. With groups left out, these
  // positions can differ from those in diagram.shapes.
  std::vector<const DrawnShape*> symbols;
  std::vector<std::vector<Segment>> segments;  // by edge
  BoxBuckets symbols_near{kNearMargin};
  BoxBuckets edges_near{kNearMargin};
  BoxBuckets labels_near{kNearMargin};

 private:
  // More than any two things can be apart and still count as touching
  // (kTolerance), with room for rounding.
  static constexpr double kNearMargin = 2 * kTolerance + 1;
};

// The corners follow the segment's direction and may come in either order, which BoxBuckets
// accepts. Don't pass the result to Overlap or RunsThrough, which need ordered sides.
Rect BoundsOf(const Segment& s) { return {s.a.x, s.a.y, s.b.x, s.b.y}; }

Drawing::Drawing(const DrawnDiagram& drawn) : diagram(drawn) {
  for (const DrawnShape& shape : drawn.shapes) {
    if (shape.kind == ShapeKind::kGroup) continue;
    // Filed before the push, while size() is still the position the symbol is about to get.
    symbols_near.Add(static_cast<int32_t>(symbols.size()), shape.box);
    symbols.push_back(&shape);
  }
  for (size_t e = 0; e < drawn.edges.size(); ++e) {
    // An edge without segments gets an empty entry too, so that positions here match those in
    // diagram.edges.
    segments.push_back(SegmentsOf(drawn.edges[e]));
    for (const Segment& s : segments.back()) edges_near.Add(static_cast<int32_t>(e), BoundsOf(s));
  }
  for (size_t l = 0; l < drawn.labels.size(); ++l) {
    labels_near.Add(static_cast<int32_t>(l), drawn.labels[l].box);
  }
}

// What `buckets` holds near any segment of edge `e`, each once, ascending.
std::vector<int32_t> NearEdge(const Drawing& drawing, size_t e, const BoxBuckets& buckets) {
  std::vector<int32_t> near;
  for (const Segment& s : drawing.segments[e]) {
    const std::vector<int32_t> found = buckets.Near(BoundsOf(s));
    near.insert(near.end(), found.begin(), found.end());
  }
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  return near;
}

// Overlapping pairs of the diagram's symbols.
void MeasureOverlaps(const Drawing& drawing, QualityReport& report) {
  const std::vector<const DrawnShape*>& symbols = drawing.symbols;
  for (size_t i = 0; i < symbols.size(); ++i) {
    for (int32_t j : drawing.symbols_near.Near(symbols[i]->box)) {
      // The lookup returns the symbol itself and both orders of a pair; keeping only later
      // positions counts each pair once.
      if (static_cast<size_t>(j) <= i) continue;
      report.overlapping_symbols += Overlap(symbols[i]->box, symbols[j]->box, kTolerance);
    }
  }
}

// The symbols connection `e` runs through, other than its own ends.
void MeasureFlowThroughSymbols(const Drawing& drawing, size_t e, QualityReport& report) {
  const DrawnEdge& edge = drawing.diagram.edges[e];
  const std::vector<Segment>& segments = drawing.segments[e];
  for (int32_t k : NearEdge(drawing, e, drawing.symbols_near)) {
    const DrawnShape* shape = drawing.symbols[static_cast<size_t>(k)];
    if (shape->id == edge.from || shape->id == edge.to) continue;
    // Shrinking the symbol lets a route touch or graze its border without counting as running
    // through it.
    const Rect inside = Shrunk(shape->box, kTolerance);
    // Adds at most one per symbol, however many segments of the route pass through it.
    report.flows_through_symbols += std::any_of(
        segments.begin(), segments.end(), [&](const Segment& s) { return RunsThrough(s, inside); });
  }
}

// Crossings and collinear overlaps of connection `e` with the later ones.
void MeasureFlowPairs(const Drawing& drawing, size_t e, QualityReport& report) {
  const DrawnEdge& edge = drawing.diagram.edges[e];
  for (int32_t near : NearEdge(drawing, e, drawing.edges_near)) {
    const size_t f = static_cast<size_t>(near);
    if (f <= e) continue;
    const DrawnEdge& other = drawing.diagram.edges[f];
    // Connections with the same origin and destination may share a stretch without counting as
    // collinear. One running the opposite way does not have the same ends in this sense.
    const bool same_ends = edge.from == other.from && edge.to == other.to;
    const bool both_sequence =
        edge.kind == EdgeKind::kSequence && other.kind == EdgeKind::kSequence;
    bool collinear = false;
    for (const Segment& s : drawing.segments[e]) {
      for (const Segment& t : drawing.segments[f]) {
        const bool crosses = Crosses(s, t);
        // Counted per pair of segments: two routes that cross in two places add 2, whereas
        // collinear stretches add at most 1 for the pair of connections.
        report.crossings += crosses;
        report.sequence_crossings += crosses && both_sequence;
        collinear = collinear || (!same_ends && CollinearOverlap(s, t));
      }
    }
    report.collinear_overlaps += collinear;
  }
}

// Axis-parallel segments farther apart than this and at most kDoubledApart
// apart, side by side for more than kDoubledLength, read as one doubled line.
constexpr double kDoubledNear = 0.5;
constexpr double kDoubledApart = 6;
constexpr double kDoubledLength = 10;

// Both segments must run the same way, horizontal or vertical. Lines at y = 100 from x = 0 to 50
// and at y = 104 from x = 30 to 90 are 4 apart and side by side for 20, so they count.
bool RunDoubled(const Segment& s, const Segment& t) {
  const auto horizontal = [](const Segment& g) {
    return std::abs(g.a.y - g.b.y) < kDoubledNear && std::abs(g.a.x - g.b.x) > kDoubledNear;
  };
  const auto vertical = [](const Segment& g) {
    return std::abs(g.a.x - g.b.x) < kDoubledNear && std::abs(g.a.y - g.b.y) > kDoubledNear;
  };
  const bool across_y = horizontal(s) && horizontal(t);
  if (!across_y && !(vertical(s) && vertical(t))) return false;
  const double apart = across_y ? std::abs(s.a.y - t.a.y) : std::abs(s.a.x - t.a.x);
  // Closer than this they look like a single line, not a doubled one.
  if (apart <= kDoubledNear || apart > kDoubledApart) return false;
  // These give the ends along the common direction, whichever way each segment was drawn.
  const auto lo = [&](const Segment& g) { return across_y ? std::min(g.a.x, g.b.x) : std::min(g.a.y, g.b.y); };
  const auto hi = [&](const Segment& g) { return across_y ? std::max(g.a.x, g.b.x) : std::max(g.a.y, g.b.y); };
  return std::min(hi(s), hi(t)) - std::max(lo(s), lo(t)) > kDoubledLength;
}

// The later connections that run beside connection `e` as one doubled line.
void MeasureDoubledLines(const Drawing& drawing, size_t e, QualityReport& report) {
  std::vector<int32_t> near;
  for (const Segment& s : drawing.segments[e]) {
    // The buckets are grown only for things that touch, so the lookup is widened by the largest
    // distance that RunDoubled accepts. Raising kDoubledApart therefore widens the search as well.
    const Rect around{std::min(s.a.x, s.b.x) - kDoubledApart, std::min(s.a.y, s.b.y) - kDoubledApart,
                      std::max(s.a.x, s.b.x) + kDoubledApart, std::max(s.a.y, s.b.y) + kDoubledApart};
    const std::vector<int32_t> found = drawing.edges_near.Near(around);
    near.insert(near.end(), found.begin(), found.end());
  }
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  for (int32_t f : near) {
    if (static_cast<size_t>(f) <= e) continue;
    const std::vector<Segment>& others = drawing.segments[static_cast<size_t>(f)];
    // One pair of connections adds at most one, even when several of their segments run doubled.
    report.doubled_lines += std::any_of(drawing.segments[e].begin(), drawing.segments[e].end(),
                                        [&](const Segment& s) {
                                          return std::any_of(others.begin(), others.end(),
                                                             [&](const Segment& t) { return RunDoubled(s, t); });
                                        });
  }
}

// What each connection runs through or along: symbols, borders, other
// connections (crossings and collinear overlaps, each pair counted once).
void MeasureConnections(const Drawing& drawing, QualityReport& report) {
  const std::vector<DrawnFrame>& frames = drawing.diagram.frames;
  for (size_t e = 0; e < drawing.diagram.edges.size(); ++e) {
    MeasureFlowThroughSymbols(drawing, e, report);
    for (const Segment& s : drawing.segments[e]) {
      // Diagonal means that both extents exceed the tolerance; a line slanted by less counts as
      // straight.
      const bool diagonal = std::min(std::abs(s.b.x - s.a.x),
                                     std::abs(s.b.y - s.a.y)) > kTolerance;
      report.diagonal_segments += diagonal;
      // A segment adds at most one, even on a border shared by two lanes.
      report.segments_on_borders += std::any_of(
          frames.begin(), frames.end(), [&](const DrawnFrame& f) { return OnBorder(s, f.box); });
    }
    // This call and the next weigh `e` only against later connections, so going through every `e`
    // meets each pair once.
    MeasureFlowPairs(drawing, e, report);
    MeasureDoubledLines(drawing, e, report);
  }
}

// Labels overlapped by a symbol or another label, and labels a connection
// other than their own runs through.
void MeasureLabels(const Drawing& drawing, QualityReport& report) {
  const std::vector<DrawnLabel>& labels = drawing.diagram.labels;
  for (size_t l = 0; l < labels.size(); ++l) {
    const DrawnLabel& label = labels[l];
    bool overlapped = false;
    for (int32_t k : drawing.symbols_near.Near(label.box)) {
      const DrawnShape* shape = drawing.symbols[static_cast<size_t>(k)];
      overlapped = overlapped ||
                   (shape->id != label.owner && Overlap(shape->box, label.box, kTolerance));
    }
    for (int32_t m : drawing.labels_near.Near(label.box)) {
      overlapped = overlapped ||
                   (static_cast<size_t>(m) != l && Overlap(labels[m].box, label.box, kTolerance));
    }
    // One per label, whatever the number of symbols and labels over it.
    report.overlapped_labels += overlapped;
    const Rect inside = Shrunk(label.box, kTolerance);
    bool crossed = false;
    for (int32_t e : drawing.edges_near.Near(label.box)) {
      // A flow may run through its own name. Once a crossing is found the rest are skipped, as the
      // label counts only once.
      if (crossed || drawing.diagram.edges[static_cast<size_t>(e)].id == label.owner) continue;
      const std::vector<Segment>& segments = drawing.segments[static_cast<size_t>(e)];
      crossed = std::any_of(segments.begin(), segments.end(),
                            [&](const Segment& s) { return RunsThrough(s, inside); });
    }
    report.labels_crossed_by_flows += crossed;
  }
}

// Symbols outside the lane, else the pool, they belong to. An artifact
// standing clear of every lane and pool (an annotation tied to nothing, put
// beside the pools) is in none.
void MeasureSymbolsOutsideTheirLane(const DrawnDiagram& diagram,
                                    const std::vector<const DrawnShape*>& symbols,
                                    QualityReport& report) {
  const auto clear_of_frames = [&](const Rect& box) {
    return std::none_of(diagram.frames.begin(), diagram.frames.end(), [&](const DrawnFrame& f) {
      // Strict comparisons, so an artifact that merely touches a frame's edge still stands clear
      // of it.
      return box.x0 < f.box.x1 && f.box.x0 < box.x1 && box.y0 < f.box.y1 && f.box.y0 < box.y1;
    });
  };
  for (const DrawnShape* shape : symbols) {
    // The lane comes first and the pool is the fallback; 0 means the symbol belongs to neither and
    // has nothing to be outside of.
    const int32_t frame_id = shape->lane != 0 ? shape->lane : shape->pool;
    if (frame_id == 0) continue;
    if (shape->kind == ShapeKind::kArtifact && clear_of_frames(shape->box)) continue;
    for (const DrawnFrame& frame : diagram.frames) {
      // The first frame with this id decides. When the drawing has no such frame, the symbol is
      // not counted.
      if (frame.id == frame_id) {
        report.symbols_outside_lane += !Inside(shape->box, frame.box);
        break;
      }
    }
  }
}

// The extent of everything drawn.
void MeasureExtent(const DrawnDiagram& diagram, QualityReport& report) {
  Extent extent;
  for (const DrawnShape& shape : diagram.shapes) extent.Add(shape.box);
  for (const DrawnFrame& frame : diagram.frames) extent.Add(frame.box);
  for (const DrawnLabel& label : diagram.labels) extent.Add(label.box);
  for (const DrawnEdge& edge : diagram.edges) {
    for (const Point& p : edge.points) extent.Add(p.x, p.y);
  }
  report.width = extent.Width();
  report.height = extent.Height();
}

}  // namespace

// Builds the shared lookup once and lets each measure add its own figures to the report. No
// measure reads what another wrote, so their order is free.
QualityReport MeasureQuality(const DrawnDiagram& diagram) {
  QualityReport report;
  report.groups_not_drawn = diagram.groups_not_drawn;
  const Drawing drawing(diagram);
  for (const DrawnEdge& edge : diagram.edges) {
    report.sequence_flows += edge.kind == EdgeKind::kSequence;
    report.bends += Bends(edge);
  }
  MeasureOverlaps(drawing, report);
  MeasureConnections(drawing, report);
  MeasureLabels(drawing, report);
  report.backward_flows = CountBackwardFlows(diagram);
  MeasureSymbolsOutsideTheirLane(diagram, drawing.symbols, report);
  MeasureExtent(diagram, report);
  return report;
}

// Compares figure by figure in this order, smaller being better: one overlapping symbol fewer
// outweighs any number of added bends. Equal keys make neither report better, which keeps this a
// strict ordering. Label, border and lane figures do not take part.
bool IsBetter(const QualityReport& a, const QualityReport& b) {
  auto key = [](const QualityReport& r) {
    return std::make_tuple(r.overlapping_symbols, r.flows_through_symbols,
                           r.collinear_overlaps, r.sequence_crossings, r.backward_flows,
                           r.crossings, r.bends, r.area());
  };
  return key(a) < key(b);
}

// Width and height are rounded separately, so 1200.4 by 799.5 reads "1200x800". The groups appear
// only when some were left out.
std::string Summary(const QualityReport& r) {
  return "overlaps " + std::to_string(r.overlapping_symbols) + ", through symbols " +
         std::to_string(r.flows_through_symbols) + ", collinear " +
         std::to_string(r.collinear_overlaps) + ", crossings " +
         std::to_string(r.crossings) + " (sequence " +
         std::to_string(r.sequence_crossings) + "), backward " +
         std::to_string(r.backward_flows) + ", bends " + std::to_string(r.bends) +
         ", on borders " + std::to_string(r.segments_on_borders) + ", diagonal " +
         std::to_string(r.diagonal_segments) + ", labels overlapped " +
         std::to_string(r.overlapped_labels) + ", labels crossed " +
         std::to_string(r.labels_crossed_by_flows) + ", outside lanes " +
         std::to_string(r.symbols_outside_lane) + ", area " + Figure(r.width) + "x" +
         Figure(r.height) +
         (r.groups_not_drawn > 0
              ? ", groups not drawn " + std::to_string(r.groups_not_drawn) +
                    " (their members cannot be known)"
              : "");
}

}  // namespace kovdgm::quality
