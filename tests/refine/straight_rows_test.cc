// A process laid out from a file without a drawing: its main path on one
// straight row, the branches off a boundary event and a gateway in rows
// below it, and the columns no wider than their widest symbol and the gap.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <map>
#include <string>

#include "document/document_file.h"
#include "document/drawing_compaction.h"
#include "document/lay_out_document.h"
#include "scripted_services.h"

namespace kovdgm {
namespace {

// S -> A -> G -> B -> M -> C -> E, with G -> D -> M beside B, and a boundary
// event on A whose flow leads to X and on to EX. The events have names
// wider than themselves.
constexpr char kProcess[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" id="D">
<bpmn:process id="P">
  <bpmn:startEvent id="S" name="Booking request received"/>
  <bpmn:task id="A"/>
  <bpmn:exclusiveGateway id="G"/>
  <bpmn:task id="B"/>
  <bpmn:task id="D"/>
  <bpmn:exclusiveGateway id="M"/>
  <bpmn:task id="C"/>
  <bpmn:endEvent id="E" name="Booking and rental completed"/>
  <bpmn:boundaryEvent id="T" attachedToRef="A" name="Checks failed">
    <bpmn:timerEventDefinition id="TD"/>
  </bpmn:boundaryEvent>
  <bpmn:task id="X"/>
  <bpmn:endEvent id="EX" name="Booking aborted: checks failed"/>
  <bpmn:sequenceFlow id="F1" sourceRef="S" targetRef="A"/>
  <bpmn:sequenceFlow id="F2" sourceRef="A" targetRef="G"/>
  <bpmn:sequenceFlow id="F3" sourceRef="G" targetRef="B"/>
  <bpmn:sequenceFlow id="F4" sourceRef="G" targetRef="D"/>
  <bpmn:sequenceFlow id="F5" sourceRef="B" targetRef="M"/>
  <bpmn:sequenceFlow id="F6" sourceRef="D" targetRef="M"/>
  <bpmn:sequenceFlow id="F7" sourceRef="M" targetRef="C"/>
  <bpmn:sequenceFlow id="F8" sourceRef="C" targetRef="E"/>
  <bpmn:sequenceFlow id="F9" sourceRef="T" targetRef="X"/>
  <bpmn:sequenceFlow id="F10" sourceRef="X" targetRef="EX"/>
</bpmn:process>
</bpmn:definitions>
)";

struct Box {
  double x, y, width, height;
  double middle() const { return y + height / 2; }
  double right() const { return x + width; }
};

// The bounds written for each shape, by the id of its element.
std::map<std::string, Box> WrittenShapes(const std::string& bpmn) {
  pugi::xml_document xml;
  EXPECT_TRUE(xml.load_string(bpmn.c_str()));
  std::map<std::string, Box> shapes;
  for (const pugi::xpath_node& found : xml.select_nodes("//*[local-name()='BPMNShape']")) {
    const pugi::xml_node bounds = found.node().find_child([](const pugi::xml_node& child) {
      return std::string(child.name()).ends_with("Bounds");
    });
    shapes[found.node().attribute("bpmnElement").value()] = {
        bounds.attribute("x").as_double(), bounds.attribute("y").as_double(),
        bounds.attribute("width").as_double(), bounds.attribute("height").as_double()};
  }
  return shapes;
}

TEST(StraightRows, TheMainPathRunsOnOneRowAndBranchesGoBelowIt) {
  const auto format = host::DocumentFormat::kBpmn;
  const host::DocumentFile document = host::DocumentFile::Parse(kProcess, "rows", format);
  testing::ScriptedMessageBox box;
  host::LayoutSettings settings{{}, 1};
  settings.scored_as_written_by = &document;
  const host::DocumentLayout layout = host::LayOutDocument(document.store(), settings, box);
  ASSERT_EQ(layout.diagrams.size(), 1u);
  ASSERT_TRUE(layout.diagrams[0].saved) << layout.diagrams[0].result.message;
  std::map<std::string, Box> shapes = WrittenShapes(document.Serialize(layout.laid_out));

  const double row = shapes["S"].middle();
  for (const char* id : {"A", "G", "M", "C", "E"}) {
    EXPECT_EQ(shapes[id].middle(), row) << id << " leaves the main row";
  }
  // One of the gateway's two ways stays on the main row, the other goes
  // below it; so do the boundary event's task and end.
  EXPECT_EQ(std::min(shapes["B"].middle(), shapes["D"].middle()), row);
  EXPECT_GT(std::max(shapes["B"].middle(), shapes["D"].middle()), row);
  EXPECT_GT(shapes["X"].middle(), row);
  EXPECT_GT(shapes["EX"].middle(), row);

  // Seven columns: the start, A, G (with X below it, 100 wide), B and D
  // (100), M, C and the end, each as wide as its widest symbol and the gap
  // between them. The names of the events, wider than the events, reach
  // into the gaps without widening them.
  const double columns = 36 + 100 + 100 + 100 + 50 + 100 + 36;
  EXPECT_LE(shapes["E"].right() - shapes["S"].x, columns + 6 * host::kShapeGapX);
}

}  // namespace
}  // namespace kovdgm
