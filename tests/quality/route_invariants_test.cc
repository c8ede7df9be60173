// What the router promises of every drawing, checked on generated processes
// and the corpus stripped of its drawing, as written to BPMN and as the
// pictures draw it; and the router's rules on small diagrams.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "document/document_file.h"
#include "document/document_quality.h"
#include "document/lay_out_document.h"
#include "corpus_files.h"
#include "process_generator.h"
#include "quality/quality_measure.h"
#include "routes/router.h"

namespace kovdgm::quality {
namespace {

class YesBox : public MessageBox {
 public:
  int32_t Show(const std::string&, const std::string&, int32_t) override { return kAnswerYes; }
};

// The figures the router keeps at 0, each with its name for messages.
void ExpectRouterZeros(const QualityReport& report, const std::string& what) {
  EXPECT_EQ(report.segments_on_borders, 0) << "on borders, " << what << ": " << Summary(report);
  EXPECT_EQ(report.diagonal_segments, 0) << "diagonal, " << what << ": " << Summary(report);
  EXPECT_EQ(report.overlapped_labels, 0) << "labels, " << what << ": " << Summary(report);
  EXPECT_EQ(report.collinear_overlaps, 0) << "collinear, " << what << ": " << Summary(report);
}

// Lays every diagram of `bpmn` out (seed 1) and hands each diagram's
// reports, as written and as drawn, to `judge`.
template <typename Judge>
void LayOutAndJudge(const std::string& bpmn, const std::string& name, Judge judge) {
  const auto format = host::DocumentFormat::kBpmn;
  const host::DocumentFile document = host::DocumentFile::Parse(bpmn, name, format);
  YesBox box;
  const host::DocumentLayout layout = host::LayOutDocument(document.store(), {{}, 1}, box);
  const host::DocumentFile written =
      host::DocumentFile::Parse(document.Serialize(layout.laid_out), name, format);
  for (const host::Diagram& diagram : layout.laid_out.diagrams()) {
    const std::string what = name + " diagram " + std::to_string(diagram.number);
    judge(MeasureQuality(host::DrawingAsItStands(written, diagram.number)), what + " as written");
    judge(MeasureQuality(
              host::DrawingOfLayout(diagram, *document.store().FindDiagram(diagram.number))),
          what + " as drawn");
  }
}

TEST(RouteInvariants, GeneratedFamilies) {
  for (auto [activities, lanes] : {std::pair{30, 0}, {45, 1}, {60, 2}, {90, 4}, {120, 6}}) {
    for (uint64_t seed : {3, 4}) {
      testing::ProcessOptions options;
      options.seed = seed;
      options.activities = activities;
      options.lanes = lanes;
      const std::string name = std::to_string(activities) + " activities, " +
                               std::to_string(lanes) + " lanes, seed " + std::to_string(seed);
      LayOutAndJudge(testing::GenerateProcess(options).bpmn, name,
                     [](const QualityReport& report, const std::string& what) {
                       ExpectRouterZeros(report, what);
                       EXPECT_EQ(report.flows_through_symbols, 0)
                           << "through, " << what << ": " << Summary(report);
                     });
    }
  }
}

TEST(RouteInvariants, CorpusFilesStrippedOfTheirDrawing) {
  // The repository's corpus and the shared one beside it, or the folder
  // KOVDGM_CORPUS names.
  std::vector<std::filesystem::path> files;
  if (const char* named = std::getenv("KOVDGM_CORPUS")) {
    for (const auto& entry : std::filesystem::directory_iterator(named)) {
      if (entry.path().extension() == ".bpmn") files.push_back(entry.path());
    }
  } else {
    files = testing::CorpusFiles();
  }
  for (const std::filesystem::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    LayOutAndJudge(testing::WithoutDrawing(text.str()), path.filename().string(),
                   [](const QualityReport& report, const std::string& what) {
                     ExpectRouterZeros(report, what);
                     EXPECT_EQ(report.flows_through_symbols, 0)
                         << "through, " << what << ": " << Summary(report);
                   });
  }
}

// A file without a drawing, drawn as read: the reader places its symbols
// in rows of its own, and many flows between them find no gutter where the
// plan expects one, so the router's fallback search draws them.
TEST(RouteInvariants, ProcessesDrawnAsReadWithoutALayout) {
  for (auto [activities, lanes] : {std::pair{60, 0}, {150, 5}}) {
    testing::ProcessOptions options;
    options.seed = 20261218;
    options.activities = activities;
    options.lanes = lanes;
    const std::string name =
        std::to_string(activities) + " activities, " + std::to_string(lanes) + " lanes";
    const host::DocumentFile document = host::DocumentFile::Parse(
        testing::GenerateProcess(options).bpmn, name, host::DocumentFormat::kBpmn);
    const host::Diagram& as_read = document.store().diagrams().front();
    const QualityReport report = MeasureQuality(host::DrawingOfLayout(as_read, as_read));
    EXPECT_EQ(report.flows_through_symbols, 0) << name << ": " << Summary(report);
    EXPECT_EQ(report.diagonal_segments, 0) << name << ": " << Summary(report);
  }
}

// The router's rules on small diagrams.
host::RouteNode Node(int32_t id, host::RouteNodeKind kind, double x, double y, double w,
                     double h, std::string name = "") {
  return {id, kind, {x, y, x + w, y + h}, std::move(name), 0};
}

host::RouteEdge Flow(int32_t id, int32_t from, int32_t to,
                     host::RouteEdgeKind kind = host::RouteEdgeKind::kSequence) {
  host::RouteEdge edge;
  edge.id = id;
  edge.kind = kind;
  edge.from = from;
  edge.to = to;
  return edge;
}

using host::RouteNodeKind;
using host::RoutePoint;

TEST(RouteRules, FlowsOutOfOneSideGetTheirOwnPortsAndTracks) {
  // A gateway-free fan: A to B (same row), A to C and A to D (rows below).
  host::RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kActivity, 0, 0, 100, 80),
                 Node(2, RouteNodeKind::kActivity, 300, 0, 100, 80),
                 Node(3, RouteNodeKind::kActivity, 300, 200, 100, 80),
                 Node(4, RouteNodeKind::kActivity, 300, 400, 100, 80)};
  input.edges = {Flow(10, 1, 2), Flow(11, 1, 3), Flow(12, 1, 4)};
  const host::RoutedDiagram routes = host::RouteDiagram(input);
  std::vector<double> starts, turns;
  for (const host::RoutedEdge& edge : routes.edges) {
    ASSERT_GE(edge.points.size(), 2u);
    EXPECT_EQ(edge.points.front().x, 100) << edge.id;  // the right side
    starts.push_back(edge.points.front().y);
    if (edge.points.size() > 2) turns.push_back(edge.points[1].x);
  }
  EXPECT_EQ(routes.FindEdge(10)->points.size(), 2u) << "neighbours in a row: straight";
  std::sort(starts.begin(), starts.end());
  EXPECT_LT(starts[0], starts[1]);
  EXPECT_LT(starts[1], starts[2]);
  ASSERT_EQ(turns.size(), 2u);
  EXPECT_GE(std::abs(turns[0] - turns[1]), 10) << "each turn on its own track";
}

TEST(RouteRules, MessageToABlackBoxPoolEndsStraightBelowItsOrigin) {
  host::RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kPool, 0, 0, 800, 200),
                 Node(2, RouteNodeKind::kActivity, 300, 60, 100, 80),
                 Node(3, RouteNodeKind::kPool, 0, 300, 800, 100)};
  input.edges = {Flow(10, 2, 3, host::RouteEdgeKind::kMessage)};
  const host::RoutedDiagram routes = host::RouteDiagram(input);
  const std::vector<RoutePoint>& points = routes.edges[0].points;
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points[0].x, 350);
  EXPECT_EQ(points[0].y, 140);
  EXPECT_EQ(points[1].x, 350);
  EXPECT_EQ(points[1].y, 300);
}

TEST(RouteRules, MessagesBothWaysBetweenTwoPoolsRunOnTracksOfTheirOwn) {
  // Two black-box pools exchange messages both ways, past a task that
  // stands over the middle of their common span.
  host::RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kPool, 0, 0, 800, 100),
                 Node(2, RouteNodeKind::kPool, 0, 300, 800, 100),
                 Node(3, RouteNodeKind::kActivity, 350, 160, 50, 80)};
  input.edges = {Flow(10, 1, 2, host::RouteEdgeKind::kMessage),
                 Flow(11, 2, 1, host::RouteEdgeKind::kMessage)};
  const host::RoutedDiagram routes = host::RouteDiagram(input);
  const std::vector<RoutePoint>& there = routes.FindEdge(10)->points;
  const std::vector<RoutePoint>& back = routes.FindEdge(11)->points;
  ASSERT_EQ(there.size(), 2u);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(there[0].x, there[1].x);
  EXPECT_EQ(back[0].x, back[1].x);
  EXPECT_GE(std::abs(there[0].x - back[0].x), 4) << "one line for both";
  for (double x : {there[0].x, back[0].x}) {
    EXPECT_FALSE(x > 350 && x < 400) << x << " runs through the task";
  }
}

TEST(RouteRules, FlowsPastAnOpenSubProcessGoAroundIt) {
  // The open sub-process takes no part in the rows, so the gutter between
  // the rows of its content runs through it; flows of the symbols beside
  // it keep out all the same.
  host::RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kContainer, 300, 0, 400, 400),
                 Node(2, RouteNodeKind::kActivity, 350, 40, 100, 80),
                 Node(3, RouteNodeKind::kActivity, 550, 280, 100, 80),
                 Node(4, RouteNodeKind::kActivity, 800, 40, 100, 80),
                 Node(5, RouteNodeKind::kActivity, 0, 280, 100, 80),
                 Node(6, RouteNodeKind::kArtifact, 800, 280, 36, 50)};
  input.edges = {Flow(10, 4, 5), Flow(11, 6, 5, host::RouteEdgeKind::kAssociation),
                 Flow(12, 2, 3)};
  const host::RoutedDiagram routes = host::RouteDiagram(input);
  const host::SymbolBox inside{300, 0, 700, 400};
  for (int32_t id : {10, 11}) {
    const std::vector<RoutePoint>& points = routes.FindEdge(id)->points;
    ASSERT_GE(points.size(), 2u) << id;
    for (size_t i = 0; i + 1 < points.size(); ++i) {
      const RoutePoint a = points[i], b = points[i + 1];
      const bool through = std::max(a.x, b.x) > inside.x0 && std::min(a.x, b.x) < inside.x1 &&
                           std::max(a.y, b.y) > inside.y0 && std::min(a.y, b.y) < inside.y1;
      EXPECT_FALSE(through) << id << ": " << a.x << "," << a.y << " - " << b.x << "," << b.y;
    }
  }
}

TEST(RouteRules, BackFlowReturnsThroughTheRowGutterClearOfBorders) {
  // B back to A in one lane: out of B's bottom, along the gutter below the
  // row, into A's bottom, at least 10 units from the lane's bottom border.
  host::RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kLane, -50, -40, 600, 160),
                 Node(2, RouteNodeKind::kActivity, 0, 0, 100, 80),
                 Node(3, RouteNodeKind::kActivity, 300, 0, 100, 80)};
  input.edges = {Flow(10, 3, 2)};
  const host::RoutedDiagram routes = host::RouteDiagram(input);
  const std::vector<RoutePoint>& points = routes.edges[0].points;
  ASSERT_EQ(points.size(), 4u);
  EXPECT_EQ(points[0].y, 80);
  EXPECT_EQ(points[3].y, 80);
  EXPECT_GT(points[1].y, 80);
  EXPECT_LE(points[1].y, 120 - 10);
}

TEST(RouteRules, EventNamesGoBelowUnlessAFlowRunsThere) {
  // A back flow leaves the event's bottom: its name moves aside.
  host::RouteInput input;
  input.nodes = {Node(1, RouteNodeKind::kActivity, 0, 0, 100, 80),
                 Node(2, RouteNodeKind::kEvent, 300, 22, 36, 36, "Done"),
                 Node(3, RouteNodeKind::kEvent, 500, 22, 36, 36, "Quiet")};
  input.edges = {Flow(10, 2, 1), Flow(11, 2, 3)};
  const host::RoutedDiagram routes = host::RouteDiagram(input);
  const host::LabelledNode* done = routes.FindLabel(2);
  const host::LabelledNode* quiet = routes.FindLabel(3);
  ASSERT_NE(done, nullptr);
  ASSERT_NE(quiet, nullptr);
  EXPECT_EQ(quiet->label.box.CenterX(), 518);
  EXPECT_GE(quiet->label.box.y0, 58);
  for (const RoutePoint& p : routes.FindEdge(10)->points) {
    EXPECT_FALSE(p.x > done->label.box.x0 && p.x < done->label.box.x1 &&
                 p.y > done->label.box.y0 && p.y < done->label.box.y1);
  }
  EXPECT_FALSE(done->label.box.x0 < 318 && done->label.box.x1 > 318 &&
               done->label.box.y1 > 58 && done->label.box.y0 < 100)
      << "the name is off the flow leaving the event's bottom";
}

}  // namespace
}  // namespace kovdgm::quality
