// Pictures of BPMN diagrams as the viewers show them: the content of an
// expanded sub-process inside it, over its fill, and boundary events on
// their activity's border with their flows starting at them.
#include "picture/picture_content.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <string>

#include "kovdgm/host_model.h"
#include "picture/svg_renderer.h"

namespace kovdgm::host {
namespace {

Symbol Shape(int32_t id, int32_t type, const std::string& element, Pair32 position,
             Pair32 size) {
  Symbol symbol;
  symbol.id = id;
  symbol.type = type;
  symbol.kind.element = element;
  symbol.name = element + " " + std::to_string(id);
  symbol.position = position;
  symbol.size = size;
  return symbol;
}

Symbol Flow(int32_t id, int32_t origin, int32_t destination) {
  Symbol symbol;
  symbol.id = id;
  symbol.type = kTypeSequenceConnection;
  symbol.kind.element = "sequenceFlow";
  symbol.origin = origin;
  symbol.destination = destination;
  return symbol;
}

// Diagram 1: an open sub-process (1) with a timer on its bottom border
// (event 50) whose flow (3) runs to a task (2); diagram 2, inside the
// sub-process: a start event (10) and a task (11) with a flow (12).
DiagramStore SubProcessStore() {
  DiagramStore store;
  Diagram outer;
  outer.number = 1;
  Symbol sub = Shape(1, kTypeActivity, "subProcess", {500, 300}, {400, 200});
  AttachedEvent timer;
  timer.id = 50;
  timer.name = "Late";
  timer.offset = {15, 182};
  timer.size = {36, 36};
  timer.kind.element = "boundaryEvent";
  timer.kind.definition = "timer";
  sub.attached.push_back(timer);
  Symbol late = Flow(3, 1, 2);
  late.origin_event = 50;
  outer.symbols = {sub, Shape(2, kTypeActivity, "task", {800, 480}, {100, 80}), late};
  Diagram inner;
  inner.number = 2;
  inner.inside = 1;
  inner.symbols = {Shape(10, kTypeStartSymbol, "startEvent", {186, 218}, {36, 36}),
                   Shape(11, kTypeActivity, "task", {400, 240}, {100, 80}), Flow(12, 10, 11)};
  store.diagrams() = {outer, inner};
  return store;
}

TEST(DiagramWithContent, TakesInTheContentOfOpenSubProcessesAtAnyDepth) {
  DiagramStore store = SubProcessStore();
  Diagram deeper;
  deeper.number = 3;
  deeper.inside = 11;  // inside the inner task, as if it were open too
  deeper.symbols = {Shape(20, kTypeActivity, "task", {380, 230}, {40, 30})};
  store.diagrams().push_back(deeper);
  Diagram elsewhere;
  elsewhere.number = 4;
  elsewhere.inside = 99;  // inside no symbol of diagram 1
  elsewhere.symbols = {Shape(30, kTypeActivity, "task", {10, 10}, {5, 5})};
  store.diagrams().push_back(elsewhere);
  const Diagram picture = DiagramWithContent(store, 1);
  std::vector<int32_t> ids;
  for (const Symbol& symbol : picture.symbols) ids.push_back(symbol.id);
  EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3, 10, 11, 12, 20}));
  EXPECT_EQ(DiagramWithContent(store, 2).symbols.size(), 4u) << "its own and the deeper one";
}

TEST(RenderSvg, DrawsSubProcessContentOverItsFillAndBoundaryEventsOnTheBorder) {
  const std::string svg = RenderSvg(DiagramWithContent(SubProcessStore(), 1));
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(svg.c_str())) << svg;
  EXPECT_NE(svg.find("task 11"), std::string::npos) << "the content is drawn";
  EXPECT_NE(svg.find(">Late<"), std::string::npos) << "the event's name is drawn";
  // The sub-process's box comes before the content's flow, which would be
  // hidden under its fill otherwise.
  const size_t sub_box = svg.find("subProcess 1");
  const size_t inner_flow = svg.find("points=\"186,");
  ASSERT_NE(inner_flow, std::string::npos) << svg;
  EXPECT_LT(sub_box, inner_flow);
  // The timer's circles sit on the sub-process's bottom edge (y 300) at
  // x 115 .. 151, and its flow starts there, not at the sub-process.
  EXPECT_NE(svg.find("cx=\"133\" cy=\"300\""), std::string::npos) << svg;
  bool from_event = false;
  for (pugi::xml_node line : document.child("svg").children("polyline")) {
    const std::string points = line.attribute("points").value();
    if (!line.attribute("marker-end") || points.rfind("186,", 0) == 0) continue;
    const double x = std::stod(points.substr(0, points.find(',')));
    from_event = from_event || (x >= 115 && x <= 151);
  }
  EXPECT_TRUE(from_event) << svg;
}

}  // namespace
}  // namespace kovdgm::host
