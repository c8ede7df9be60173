#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "diagram_generator.h"
#include "document/drawing_compaction.h"
#include "document/lay_out_document.h"
#include "kovdgm/host_model.h"
#include "routes/label_text.h"
#include "routes/router.h"
#include "scripted_services.h"

namespace kovdgm::host {
namespace {

struct Rect {
  int left, top, right, bottom;
};

Rect RectOf(const Symbol& symbol) {
  return {symbol.position[0] - symbol.size[0], symbol.position[1] - symbol.size[1],
          symbol.position[0], symbol.position[1]};
}

bool Inside(const Rect& inner, const Rect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool IsFlowSymbol(const Symbol& symbol) {
  return symbol.type == kTypeActivity || symbol.type == kTypeStartSymbol ||
         symbol.type == kTypeEvent || symbol.type == kTypeGateway ||
         symbol.type == kTypeArtifact;
}

Symbol Frame(int32_t id, int32_t type, Rect r, int32_t pool = 0) {
  Symbol symbol;
  symbol.id = id;
  symbol.type = type;
  symbol.position = {r.right, r.bottom};
  symbol.size = {r.right - r.left, r.bottom - r.top};
  symbol.pool = pool;
  return symbol;
}

// A task centred at (x, y), as the grid centres it in its cell.
Symbol Task(int32_t id, int x, int y, int width = 100, int height = 80) {
  return Frame(id, kTypeActivity,
               {x - width / 2, y - height / 2, x + width / 2, y + height / 2});
}

Symbol Connection(int32_t id, int32_t type, int32_t from, int32_t to) {
  Symbol symbol;
  symbol.id = id;
  symbol.type = type;
  symbol.origin = from;
  symbol.destination = to;
  return symbol;
}

// Two pools as the grid spaces them: 200 units a cell, columns from x =
// 100, the first pool with a lane holding a task in columns 1 and 3 and an
// empty lane, the second with a task in columns 1 and 3 and, in column 2, a
// symbol `wide` units wide.
Diagram TwoPools(int wide, bool message) {
  Diagram diagram;
  const int right = 100 + 3 * 200 + std::max(0, wide - 200);
  diagram.symbols = {
      Frame(1, kTypePool, {0, 0, right, 400}),
      Frame(2, kTypeSwimlane, {100, 0, right, 200}, 1),
      Frame(3, kTypeSwimlane, {100, 200, right, 400}, 1),
      Frame(4, kTypePool, {0, 400, right, 800}),
      Frame(5, kTypeSwimlane, {100, 400, right, 800}, 4),
      Task(10, 200, 100),
      Task(11, 600 + std::max(0, wide - 200), 100),
      Task(20, 200, 600),
      Task(21, 400 + std::max(0, wide - 200) / 2, 600, wide, 80),
      Task(22, 600 + std::max(0, wide - 200), 600),
      Connection(30, kTypeSequenceConnection, 10, 11),
      Connection(31, kTypeSequenceConnection, 20, 21),
      Connection(32, kTypeSequenceConnection, 21, 22),
  };
  if (message) diagram.symbols.push_back(Connection(33, kTypeMessageConnection, 11, 22));
  return diagram;
}

// The gap between the boxes of two symbols side by side.
int GapBetween(const Diagram& diagram, int32_t left, int32_t right) {
  return RectOf(*diagram.FindSymbol(right)).left - RectOf(*diagram.FindSymbol(left)).right;
}

TEST(DrawingCompaction, ColumnsCloseUpInEachPoolAndBandsShrinkToTheirContent) {
  struct Case {
    const char* name;
    int wide;      // of the middle symbol of the second pool
    bool message;  // between the pools' last tasks
    int first_pool_gap;  // between the first pool's tasks once closed up
  };
  const Case cases[] = {
      {"no wide symbol", 100, false, kShapeGapX},
      // The first pool has nothing in column 2: it does not keep the room
      // the second pool's wide symbol takes there.
      {"a wide symbol in the other pool", 500, false, kShapeGapX},
      // A message flow joins the pools: their columns stay together, so
      // the flow keeps its straight line.
      {"a wide symbol and a message flow", 500, true, 500 + 2 * kShapeGapX},
  };
  for (const Case& c : cases) {
    Diagram diagram = TwoPools(c.wide, c.message);
    CompactDrawing(diagram);
    EXPECT_EQ(GapBetween(diagram, 10, 11), c.first_pool_gap) << c.name;
    EXPECT_EQ(GapBetween(diagram, 20, 21), kShapeGapX) << c.name;
    EXPECT_EQ(GapBetween(diagram, 21, 22), kShapeGapX) << c.name;
    // Content starts at the lanes' left edge plus the gap; bands are their
    // content and margins (an empty lane keeps a fixed height); pools stack
    // and lanes fill them.
    EXPECT_EQ(RectOf(*diagram.FindSymbol(10)).left, 100 + kShapeGapX) << c.name;
    EXPECT_EQ(diagram.FindSymbol(2)->size[1], 80 + 2 * kBandMarginY) << c.name;
    EXPECT_EQ(diagram.FindSymbol(3)->size[1], kEmptyBandHeight) << c.name;
    EXPECT_EQ(RectOf(*diagram.FindSymbol(1)).bottom, RectOf(*diagram.FindSymbol(3)).bottom)
        << c.name;
    EXPECT_EQ(RectOf(*diagram.FindSymbol(4)).top, RectOf(*diagram.FindSymbol(1)).bottom)
        << c.name;
    for (int32_t pool : {1, 4}) {
      const Rect frame = RectOf(*diagram.FindSymbol(pool));
      for (const Symbol& symbol : diagram.symbols) {
        if (symbol.type == kTypeSwimlane && symbol.pool == pool) {
          EXPECT_EQ(RectOf(symbol).right, frame.right) << c.name << ": lane " << symbol.id;
        }
      }
    }
    EXPECT_EQ(RectOf(*diagram.FindSymbol(4)).right, RectOf(*diagram.FindSymbol(22)).right + kBandMarginX)
        << c.name;
    for (int32_t id : {10, 11}) {
      EXPECT_TRUE(Inside(RectOf(*diagram.FindSymbol(id)), RectOf(*diagram.FindSymbol(2))))
          << c.name << ": task " << id;
    }
    for (int32_t id : {20, 21, 22}) {
      EXPECT_TRUE(Inside(RectOf(*diagram.FindSymbol(id)), RectOf(*diagram.FindSymbol(5))))
          << c.name << ": task " << id;
    }
  }
}

// A name drawn below an event takes room down, like the event, and not
// across: the task beside the event keeps the gap from the event's edge
// (the name reaches under the flow between them), the event below keeps it
// from the name's last line.
TEST(DrawingCompaction, NamesBelowSymbolsTakeRoomDownNotAcross) {
  Diagram diagram;
  Symbol event = Frame(10, kTypeEvent, {182, 82, 218, 118});
  event.name = "A rather long name of an end event";
  diagram.symbols = {Frame(1, kTypePool, {0, 0, 700, 600}), event, Task(11, 400, 100),
                     Frame(12, kTypeEvent, {182, 382, 218, 418})};
  CompactDrawing(diagram);
  const Rect e = RectOf(*diagram.FindSymbol(10));
  EXPECT_EQ(GapBetween(diagram, 10, 11), kShapeGapX);
  // The name is wrapped at about 90 units into three lines below the event.
  const int name_bottom = e.bottom + 4 + 3 * static_cast<int>(kLabelLineHeight);
  EXPECT_EQ(RectOf(*diagram.FindSymbol(12)).top, name_bottom + kShapeGapY);
}

// The pool closes up to its content and margin, yet the name below its last
// event, wider than the event, still ends inside it, 10 units clear of its
// border; a name too wide for the gap beside its event keeps 5 units clear
// of the task before it.
TEST(DrawingCompaction, TheNameBelowThePoolsLastEventEndsInsideThePool) {
  for (const char* name : {"Expense reimbursement rejected", "New position announced",
                           "Supercalifragilisticexpialidocious"}) {
    SCOPED_TRACE(name);
    Diagram diagram;
    Symbol event = Frame(10, kTypeEvent, {482, 82, 518, 118});
    event.name = name;
    diagram.symbols = {Frame(1, kTypePool, {0, 0, 900, 300}), Task(11, 300, 100), event};
    CompactDrawing(diagram);
    const Rect e = RectOf(*diagram.FindSymbol(10));
    const Rect task = RectOf(*diagram.FindSymbol(11));
    const double half = LabelWidth(WrapLabel(event.name, kOutsideLabelWidth)) / 2;
    const double middle = (e.left + e.right) / 2.0;
    const int pool_right = RectOf(*diagram.FindSymbol(1)).right;
    EXPECT_LE(middle + half + 10, pool_right + 0.5);  // positions are whole units
    EXPECT_LE(pool_right, std::max<double>(e.right + kBandMarginX, middle + half + 11));
    EXPECT_GE(middle - half, task.right + 5);
    EXPECT_GE(e.left - task.right, kShapeGapX);
  }
}

// A named sequence flow from a symbol to the next one level with it runs on
// one short line: the gap keeps room for its name, set beside the line;
// without a name, or to a symbol in another row, the gap closes up.
TEST(DrawingCompaction, AFlowsNameKeepsRoomBetweenTheSymbolsItJoins) {
  struct Case {
    const char* name;
    int destination_y;
    bool wide;  // the gap holds the name
  } cases[] = {
      {"Approved by finance", 100, true},
      {"", 100, false},
      {"Approved by finance", 300, false},
  };
  for (const Case& c : cases) {
    Diagram diagram;
    Symbol flow = Connection(30, kTypeSequenceConnection, 10, 11);
    flow.name = c.name;
    diagram.symbols = {Frame(1, kTypePool, {0, 0, 700, 600}),
                       Frame(10, kTypeGateway, {175, 75, 225, 125}),
                       Task(11, 500, c.destination_y), flow};
    CompactDrawing(diagram);
    const int room = static_cast<int>(LabelWidth(WrapLabel(c.name, kOutsideLabelWidth)));
    if (c.wide) {
      EXPECT_GE(GapBetween(diagram, 10, 11), room + 6) << c.name;
    } else {
      EXPECT_EQ(GapBetween(diagram, 10, 11), kShapeGapX) << c.name << " " << c.destination_y;
    }
  }
}

// Generated diagrams laid out on the grid, then closed up: nothing changes
// its order or its lane, nothing comes to overlap, and the drawing
// shrinks.
TEST(DrawingCompaction, GeneratedDiagramsKeepOrderLanesAndRoom) {
  struct Shape {
    int symbols, pools, lanes, group_boxes;
  };
  const Shape shapes[] = {{40, 0, 0, 0}, {60, 1, 3, 0}, {80, 2, 2, 0}, {60, 2, 2, 2}};
  for (const Shape& shape : shapes) {
    for (uint64_t seed = 1; seed <= 4; ++seed) {
      testing::GeneratorOptions options;
      options.seed = seed;
      options.symbols = shape.symbols;
      options.pools = shape.pools;
      options.lanes_per_pool = shape.lanes;
      options.group_boxes = shape.group_boxes;
      const std::string name = std::to_string(shape.symbols) + "/" +
                               std::to_string(shape.pools) + "/" +
                               std::to_string(shape.lanes) + " seed " + std::to_string(seed);
      testing::ScriptedMessageBox box;
      LayoutSettings settings{{}, seed};
      settings.literal = true;
      const Diagram spaced = *LayOutDocument(testing::GenerateDiagram(options), settings, box)
                                  .laid_out.FindDiagram(1);
      Diagram closed = spaced;
      CompactDrawing(closed);

      std::map<int32_t, int32_t> lane_of;
      for (const Symbol& symbol : spaced.symbols) {
        if (!IsFlowSymbol(symbol)) continue;
        for (const Symbol& lane : spaced.symbols) {
          if (lane.type == kTypeSwimlane && Inside(RectOf(symbol), RectOf(lane))) {
            lane_of[symbol.id] = lane.id;
          }
        }
      }
      std::vector<const Symbol*> flow;
      for (const Symbol& symbol : closed.symbols) {
        if (IsFlowSymbol(symbol)) flow.push_back(&symbol);
      }
      for (const Symbol* symbol : flow) {
        auto lane = lane_of.find(symbol->id);
        if (lane == lane_of.end()) continue;
        EXPECT_TRUE(Inside(RectOf(*symbol), RectOf(*closed.FindSymbol(lane->second))))
            << name << ": symbol " << symbol->id << " left lane " << lane->second;
      }
      for (size_t i = 0; i < flow.size(); ++i) {
        for (size_t j = i + 1; j < flow.size(); ++j) {
          const Rect a = RectOf(*flow[i]), b = RectOf(*flow[j]);
          const Rect was_a = RectOf(*spaced.FindSymbol(flow[i]->id));
          const Rect was_b = RectOf(*spaced.FindSymbol(flow[j]->id));
          EXPECT_FALSE(Overlap(a, b) && !Overlap(was_a, was_b))
              << name << ": " << flow[i]->id << " and " << flow[j]->id << " overlap";
          // Left of stays left of, above stays above, within a lane.
          if (lane_of[flow[i]->id] != lane_of[flow[j]->id]) continue;
          if (was_a.right <= was_b.left) {
            EXPECT_LE(a.right, b.left) << name;
          }
          if (was_b.right <= was_a.left) {
            EXPECT_LE(b.right, a.left) << name;
          }
          if (was_a.bottom <= was_b.top) {
            EXPECT_LE(a.bottom, b.top) << name;
          }
          if (was_b.bottom <= was_a.top) {
            EXPECT_LE(b.bottom, a.top) << name;
          }
        }
      }
      for (const Symbol& group : closed.symbols) {
        if (group.type != kTypeGroupBox) continue;
        for (int32_t framed : group.frames) {
          EXPECT_TRUE(Inside(RectOf(*closed.FindSymbol(framed)), RectOf(group)))
              << name << ": symbol " << framed << " outside group box " << group.id;
        }
      }
      auto extent = [](const Diagram& d) {
        int right = 0, bottom = 0;
        for (const Symbol& s : d.symbols) {
          if (IsConnectionType(s.type)) continue;
          right = std::max<int>(right, s.position[0]);
          bottom = std::max<int>(bottom, s.position[1]);
        }
        return static_cast<long>(right) * bottom;
      };
      EXPECT_LT(extent(closed), extent(spaced)) << name;
    }
  }
}

}  // namespace
}  // namespace kovdgm::host
