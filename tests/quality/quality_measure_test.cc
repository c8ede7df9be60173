// The quality measure on tiny hand-drawn diagrams: what counts as each
// fault, and what, just short of it, does not.
#include "quality/quality_measure.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kovdgm::quality {
namespace {

DrawnShape Task(int32_t id, double x0, double y0, double x1, double y1,
                int32_t lane = 0) {
  return {id, ShapeKind::kActivity, {x0, y0, x1, y1}, lane, 0};
}

DrawnEdge Flow(int32_t id, int32_t from, int32_t to, std::vector<Point> points,
               EdgeKind kind = EdgeKind::kSequence) {
  return {id, kind, from, to, std::move(points)};
}

// Two tasks side by side (1 and 2) and one further right (3), all on the
// line y = 20; a flow 1 -> 2 along it.
DrawnDiagram Row() {
  DrawnDiagram d;
  d.shapes = {Task(1, 0, 0, 40, 40), Task(2, 100, 0, 140, 40), Task(3, 200, 0, 240, 40)};
  return d;
}

struct Case {
  std::string name;
  DrawnDiagram diagram;
  QualityReport expected;  // width, height and sequence flows not compared
};

std::vector<Case> Cases() {
  std::vector<Case> cases;
  cases.push_back({"empty", {}, {}});
  {
    DrawnDiagram d;
    d.shapes = {Task(1, 0, 0, 40, 40), Task(2, 30, 30, 70, 70), Task(3, 70, 0, 90, 30)};
    // 2 and 3 touch along x = 70 and at a corner: that is no overlap.
    cases.push_back({"overlapping symbols", d, {.overlapping_symbols = 1}});
  }
  {
    DrawnDiagram d = Row();
    d.edges = {Flow(10, 1, 3, {{40, 20}, {200, 20}})};
    cases.push_back({"flow through a symbol", d, {.flows_through_symbols = 1}});
  }
  {
    DrawnDiagram d = Row();
    // Ends inside its own ends, and runs along the top side of 2.
    d.edges = {Flow(10, 1, 3, {{20, 20}, {20, 0}, {220, 0}, {220, 20}})};
    cases.push_back({"own ends and a side are not through", d, {.bends = 2}});
  }
  {
    DrawnDiagram d = Row();
    d.edges = {Flow(10, 1, 3, {{40, 40}, {200, 0}})};
    cases.push_back({"diagonal through a symbol", d,
                     {.flows_through_symbols = 1, .diagonal_segments = 1}});
  }
  {
    DrawnDiagram d = Row();
    d.shapes.push_back(Task(4, 300, 0, 340, 40));
    d.edges = {Flow(10, 1, 3, {{40, 20}, {40, 60}, {220, 60}, {220, 40}}),
               Flow(11, 2, 4, {{120, 40}, {120, 60}, {320, 60}, {320, 40}})};
    cases.push_back({"collinear overlap", d,
                     {.collinear_overlaps = 1, .bends = 4}});
  }
  {
    DrawnDiagram d = Row();
    d.edges = {Flow(10, 1, 2, {{40, 20}, {100, 20}}), Flow(11, 1, 2, {{40, 20}, {100, 20}})};
    cases.push_back({"flows with the same ends may share a line", d, {}});
  }
  {
    DrawnDiagram d = Row();
    d.edges = {Flow(10, 1, 2, {{40, 20}, {100, 20}}),
               Flow(11, 2, 1, {{100, 20.5}, {40, 20.5}}, EdgeKind::kMessage)};
    cases.push_back({"opposite directions on one line, within the tolerance", d, {.collinear_overlaps = 1}});
  }
  {
    DrawnDiagram d = Row();
    d.edges = {Flow(10, 1, 2, {{40, 18}, {100, 18}}), Flow(11, 2, 1, {{100, 23}, {40, 23}}),
               Flow(12, 2, 9, {{140, 20}, {170, 20}}), Flow(13, 9, 3, {{170, 20}, {200, 20}})};
    // 5 units apart, and end to end on one line meeting in a point.
    cases.push_back({"parallel tracks 5 apart read doubled; end to end is no overlap", d,
                     {.doubled_lines = 1, .backward_flows = 1}});
  }
  {
    DrawnDiagram d = Row();
    d.edges = {Flow(10, 1, 2, {{40, 18}, {100, 18}}), Flow(11, 2, 1, {{100, 25}, {40, 25}}),
               Flow(12, 3, 4, {{40, 30}, {49, 30}}), Flow(13, 3, 4, {{40, 33}, {49, 33}})};
    // 7 apart; 3 apart but side by side for 9 units only.
    cases.push_back({"tracks 7 apart, or side by side for 9 units, are not doubled", d,
                     {.backward_flows = 1}});
  }
  {
    DrawnDiagram d;
    d.edges = {Flow(10, 1, 2, {{0, 50}, {100, 50}}), Flow(11, 3, 4, {{50, 0}, {50, 100}}),
               Flow(12, 5, 6, {{50, 100}, {50, 200}}),   // meets 11 end to end
               Flow(13, 7, 8, {{0, 150}, {50, 150}})};   // ends on 12: a T
    cases.push_back({"one crossing, no T or shared point", d,
                     {.crossings = 1, .sequence_crossings = 1}});
  }
  {
    DrawnDiagram d;
    d.edges = {Flow(10, 1, 2, {{0, 50}, {100, 50}, {100, 150}, {0, 150}}),
               Flow(11, 3, 4, {{50, 0}, {50, 200}})};
    cases.push_back({"two crossings of one pair", d,
                     {.crossings = 2, .sequence_crossings = 2, .bends = 2}});
  }
  {
    DrawnDiagram d;
    d.edges = {Flow(10, 1, 2, {{0, 0}, {10, 0}, {10, 0}, {20, 0}, {20, 30}, {20, 10}})};
    // A repeated point and a point on a straight line are no bends; going
    // back on itself is one.
    cases.push_back({"bends", d, {.bends = 2}});
  }
  {
    DrawnDiagram d = Row();
    d.edges = {Flow(10, 3, 1, {{200, 20}, {200, 60}, {20, 60}, {20, 40}}),
               Flow(11, 2, 1, {{100, 0}, {40, 0}}, EdgeKind::kMessage),
               Flow(12, 1, 2, {{40, 10}, {100, 10}}),
               Flow(13, 2, 3, {{120, 40}, {120, 80}}, EdgeKind::kAssociation)};
    // Only the sequence flow from 3 back to 1 runs backward; the
    // association crosses it, which is no crossing of two sequence flows.
    cases.push_back({"backward flows and crossings of other kinds", d,
                     {.crossings = 1, .backward_flows = 1, .bends = 2}});
  }
  {
    DrawnDiagram d;
    d.frames = {{1, FrameKind::kPool, {0, 0, 400, 200}},
                {2, FrameKind::kLane, {0, 0, 400, 100}},
                {3, FrameKind::kLane, {0, 100, 400, 200}}};
    d.edges = {Flow(10, 5, 6, {{50, 100.5}, {150, 100.5}}),  // on the lanes' border
               Flow(11, 5, 6, {{200, 110}, {300, 110}}),     // 10 units off it
               Flow(12, 5, 6, {{350, 50}, {350, 150}}),      // across it
               Flow(13, 5, 6, {{0, 20}, {0, 80}})};          // on the pool's side
    cases.push_back({"segments on borders", d, {.segments_on_borders = 2}});
  }
  {
    DrawnDiagram d = Row();
    d.labels = {{1, {10, 30, 60, 50}},     // on its owner only
                {2, {90, 30, 130, 50}},    // on its owner and on the next label
                {3, {125, 45, 170, 60}},   // on the label of 2
                {4, {300, 0, 340, 20}}};   // alone
    cases.push_back({"labels overlapped", d, {.overlapped_labels = 2}});
  }
  {
    DrawnDiagram d = Row();
    d.labels = {{10, {60, 10, 80, 30}}, {3, {190, 50, 240, 70}}};
    d.edges = {Flow(10, 1, 2, {{40, 20}, {100, 20}}),
               Flow(11, 2, 3, {{140, 20}, {150, 20}, {150, 60}, {220, 60}, {220, 40}})};
    // A flow may run through its own label; 11 runs through the label of 3.
    cases.push_back({"labels crossed by flows", d,
                     {.bends = 3, .labels_crossed_by_flows = 1}});
  }
  {
    DrawnDiagram d;
    d.frames = {{1, FrameKind::kPool, {0, 0, 400, 200}},
                {2, FrameKind::kLane, {0, 0, 400, 100}}};
    d.shapes = {Task(5, 10, 10, 50, 50, 2), Task(6, 10, 80, 50, 120, 2),
                Task(7, 100, 150, 140, 190), Task(8, 200, 180, 240, 220)};
    d.shapes[2].pool = 1;
    d.shapes[3].pool = 1;
    cases.push_back({"symbols outside their lane or pool", d, {.symbols_outside_lane = 2}});
  }
  {
    // Two billion units wide: a line reaching into more cells than are
    // filed still meets the symbol, the flow and the label far along it.
    DrawnDiagram d;
    d.shapes = {Task(1, 0, 0, 40, 40), Task(2, 2e9 - 40, 0, 2e9, 40),
                Task(3, 1e9, 0, 1e9 + 40, 40), Task(4, 1.5e9 - 20, -140, 1.5e9 + 20, -100),
                Task(5, 1.5e9 - 20, 100, 1.5e9 + 20, 140), Task(6, 3e8, -400, 3e8 + 40, -360)};
    d.labels = {{4, {5e8, 10, 5e8 + 40, 30}}, {6, {3e8 + 50, -400, 3e8 + 90, -380}}};
    d.edges = {Flow(10, 1, 2, {{40, 20}, {2e9 - 40, 20}}),
               Flow(11, 4, 5, {{1.5e9, -100}, {1.5e9, 100}})};
    cases.push_back({"far along a very long flow", d,
                     {.flows_through_symbols = 1, .crossings = 1, .sequence_crossings = 1,
                      .labels_crossed_by_flows = 1}});
  }
  return cases;
}

TEST(QualityMeasure, CountsEachFaultAsDefined) {
  for (const Case& c : Cases()) {
    QualityReport report = MeasureQuality(c.diagram);
    report.width = report.height = 0;
    report.sequence_flows = 0;
    EXPECT_EQ(report, c.expected) << c.name << ": " << Summary(report);
  }
}

TEST(QualityMeasure, AreaCoversShapesFramesLabelsAndRoutes) {
  DrawnDiagram d = Row();
  d.frames = {{1, FrameKind::kPool, {-10, -5, 250, 45}}};
  d.labels = {{3, {200, 45, 260, 60}}};
  d.edges = {Flow(10, 1, 2, {{20, 40}, {20, 80}, {120, 80}, {120, 40}}),
             Flow(11, 2, 1, {{100, 0}, {40, 0}}, EdgeKind::kMessage)};
  const QualityReport report = MeasureQuality(d);
  EXPECT_EQ(report.width, 270);
  EXPECT_EQ(report.height, 85);
  EXPECT_EQ(report.sequence_flows, 1);
}

TEST(QualityMeasure, BetterIsLexicographicOverTheFaultsThenBendsThenArea) {
  const QualityReport plain{};
  QualityReport crossing, overlap, bends, wide, sequence, backward;
  sequence.crossings = sequence.sequence_crossings = 1;
  backward.backward_flows = 1;
  backward.crossings = 3;  // of message flows or associations
  EXPECT_TRUE(IsBetter(backward, sequence));
  EXPECT_TRUE(IsBetter(crossing, backward));
  crossing.crossings = 1;
  overlap.overlapping_symbols = 1;
  bends.bends = 40;
  wide.width = 1000;
  wide.height = 1000;
  EXPECT_TRUE(IsBetter(crossing, overlap));
  crossing.crossings = 5;
  EXPECT_TRUE(IsBetter(crossing, overlap));
  EXPECT_TRUE(IsBetter(bends, crossing));
  EXPECT_TRUE(IsBetter(wide, bends));
  EXPECT_TRUE(IsBetter(plain, wide));
  EXPECT_FALSE(IsBetter(plain, plain));
  EXPECT_FALSE(plain.HasFaults());
  EXPECT_TRUE(crossing.HasFaults());
  EXPECT_FALSE(bends.HasFaults());
}

}  // namespace
}  // namespace kovdgm::quality
