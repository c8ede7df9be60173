// Drawings made from the store: lanes as the layout files symbols, and
// what becomes a shape, an edge, a label and a frame.
#include "quality/drawn_from_store.h"

#include <gtest/gtest.h>

#include "kovdgm/host_model.h"

namespace kovdgm::quality {
namespace {

host::Symbol Make(int32_t id, int32_t type, int32_t right, int32_t bottom, int32_t width,
                  int32_t height, const std::string& name = "") {
  host::Symbol symbol;
  symbol.id = id;
  symbol.type = type;
  symbol.name = name;
  symbol.position = {right, bottom};
  symbol.size = {width, height};
  return symbol;
}

host::Symbol Connection(int32_t id, int32_t type, int32_t from, int32_t to) {
  host::Symbol symbol = Make(id, type, 0, 0, 0, 0);
  symbol.origin = from;
  symbol.destination = to;
  return symbol;
}

// A pool of two lanes (100 to 200, 200 to 300) above a pool without lanes.
host::Diagram PoolsAndLanes() {
  host::Diagram d;
  d.symbols = {Make(1, kTypePool, 1000, 300, 1000, 200),
               Make(2, kTypeSwimlane, 1000, 200, 970, 100),
               Make(3, kTypeSwimlane, 1000, 300, 970, 100),
               Make(4, kTypePool, 1000, 500, 1000, 200),
               Make(10, kTypeStartSymbol, 100, 150, 36, 36, "Start"),
               Make(11, kTypeActivity, 300, 200, 100, 80, "On the border"),
               Make(12, kTypeActivity, 300, 290, 100, 80, "Lower lane"),
               Make(13, kTypeGateway, 450, 450, 50, 50),
               Make(14, kTypeEvent, 600, 600, 36, 36, "Nowhere"),
               Make(15, kTypeGroupBox, 700, 700, 100, 100),
               Connection(20, kTypeSequenceConnection, 10, 11),
               Connection(21, kTypeMessageConnection, 12, 13),
               Connection(22, kTypeAssociation, 14, 20),  // to a connection
               Connection(23, kTypeSequenceConnection, 13, 99)};  // to nothing
  d.symbols[1].pool = d.symbols[2].pool = 1;
  return d;
}

TEST(FiledLanes, FirstLaneHoldingTheBottomEdgeElseThePool) {
  const std::map<int32_t, int32_t> lanes = FiledLanes(PoolsAndLanes());
  const std::map<int32_t, int32_t> expected = {
      {10, 2}, {11, 2}, {12, 3}, {13, 4}};  // 14 lies in no frame
  EXPECT_EQ(lanes, expected);
}

TEST(DrawFromStore, ShapesFramesLabelsAndTheRoutesThatCanBeDrawn) {
  const host::Diagram diagram = PoolsAndLanes();
  const DrawnDiagram drawn = DrawFromStore(diagram, FiledLanes(diagram));
  ASSERT_EQ(drawn.frames.size(), 4u);
  EXPECT_EQ(drawn.frames[1].kind, FrameKind::kLane);
  EXPECT_EQ(drawn.frames[1].box, (Rect{30, 100, 1000, 200}));
  ASSERT_EQ(drawn.shapes.size(), 6u);
  EXPECT_EQ(drawn.shapes[0].kind, ShapeKind::kEvent);
  EXPECT_EQ(drawn.shapes[0].lane, 2);
  EXPECT_EQ(drawn.shapes[3].pool, 4);  // a pool without lanes
  EXPECT_EQ(drawn.shapes[3].lane, 0);
  EXPECT_EQ(drawn.shapes[5].kind, ShapeKind::kGroup);
  // Connections to a connection or to a missing symbol are not drawn.
  ASSERT_EQ(drawn.edges.size(), 2u);
  EXPECT_EQ(drawn.edges[1].kind, EdgeKind::kMessage);
  EXPECT_EQ(drawn.edges[0].points.front().x, 100);  // out of the right side
  EXPECT_EQ(drawn.edges[0].points.back().x, 200);   // into the left side
  // Outside names: the named start and end events; the gateway has none.
  ASSERT_EQ(drawn.labels.size(), 2u);
  EXPECT_EQ(drawn.labels[0].owner, 10);
  EXPECT_GT(drawn.labels[0].box.y0, 150);  // under its event
}

TEST(DrawWithRoutes, KeepsTheGivenRoutesAndLabelsAndLeavesOutTheOthers) {
  const host::Diagram diagram = PoolsAndLanes();
  const DrawnDiagram drawn = DrawWithRoutes(
      diagram, {}, {{21, {{250, 290}, {250, 400}, {425, 400}}}}, {{13, {400, 460, 450, 480}}});
  ASSERT_EQ(drawn.edges.size(), 1u);
  EXPECT_EQ(drawn.edges[0].id, 21);
  EXPECT_EQ(drawn.edges[0].points.size(), 3u);
  ASSERT_EQ(drawn.labels.size(), 1u);
  EXPECT_EQ(drawn.labels[0].box, (Rect{400, 460, 450, 480}));
  EXPECT_EQ(drawn.shapes[0].lane, 0);
}

}  // namespace
}  // namespace kovdgm::quality
