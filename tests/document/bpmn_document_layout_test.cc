// BPMN documents laid out whole, as `kovdgm layout` does it, and read back
// from the written text: every node in the lane the file gives it, no two
// nodes on top of each other, sub-process content inside its shape or on a
// drill-down plane of its own, boundary events on their activity's border.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "../bpmn/bpmn_test_support.h"
#include "corpus_files.h"
#include "document/document_file.h"
#include "document/lay_out_document.h"
#include "kovdgm/host_model.h"
#include "picture/picture_content.h"
#include "picture/svg_renderer.h"
#include "scripted_services.h"

namespace kovdgm::host {
namespace {

using bpmn_testing::Definitions;
using bpmn_testing::Plane;
using bpmn_testing::Shape;

struct Bounds {
  double x = 0, y = 0, width = 0, height = 0;
  double right() const { return x + width; }
  double bottom() const { return y + height; }
};

double Attribute(const std::string& tag, const std::string& name) {
  size_t at = tag.find(" " + name + "=\"");
  if (at == std::string::npos) return -1e9;
  return std::stod(tag.substr(at + name.size() + 3));
}

// The start tag of the first BPMNShape of `id`, and its bounds.
std::string ShapeTag(const std::string& text, const std::string& id) {
  size_t at = text.find("bpmnElement=\"" + id + "\"");
  while (at != std::string::npos) {
    size_t open = text.rfind('<', at);
    if (text.compare(open, 20, "<bpmndi:BPMNShape id") == 0) {
      return text.substr(open, text.find('>', at) - open);
    }
    at = text.find("bpmnElement=\"" + id + "\"", at + 1);
  }
  return "";
}

std::optional<Bounds> BoundsOf(const std::string& text, const std::string& id) {
  std::string tag = ShapeTag(text, id);
  if (tag.empty()) return std::nullopt;
  size_t shape = text.find(tag);
  size_t bounds = text.find("Bounds", shape);
  std::string bounds_tag = text.substr(bounds, text.find('>', bounds) - bounds);
  return Bounds{Attribute(bounds_tag, "x"), Attribute(bounds_tag, "y"),
                Attribute(bounds_tag, "width"), Attribute(bounds_tag, "height")};
}

// The bounds of the label of the first BPMNShape of `id`.
std::optional<Bounds> LabelOf(const std::string& text, const std::string& id) {
  std::string tag = ShapeTag(text, id);
  if (tag.empty()) return std::nullopt;
  size_t shape = text.find(tag);
  size_t end = text.find("</bpmndi:BPMNShape>", shape);
  size_t label = text.find("BPMNLabel", shape);
  if (label == std::string::npos || label > end) return std::nullopt;
  size_t bounds = text.find("Bounds", label);
  if (bounds == std::string::npos || bounds > end) return std::nullopt;
  std::string bounds_tag = text.substr(bounds, text.find('>', bounds) - bounds);
  return Bounds{Attribute(bounds_tag, "x"), Attribute(bounds_tag, "y"),
                Attribute(bounds_tag, "width"), Attribute(bounds_tag, "height")};
}

bool Inside(const Bounds& inner, const Bounds& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.bottom() <= outer.bottom();
}

bool Overlap(const Bounds& a, const Bounds& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

bool OnBorder(const Bounds& event, const Bounds& activity) {
  double cx = event.x + event.width / 2, cy = event.y + event.height / 2;
  bool within_x = cx >= activity.x && cx <= activity.right();
  bool within_y = cy >= activity.y && cy <= activity.bottom();
  auto near = [](double a, double b) { return a > b - 1 && a < b + 1; };
  return (within_x && (near(cy, activity.y) || near(cy, activity.bottom()))) ||
         (within_y && (near(cx, activity.x) || near(cx, activity.right())));
}

struct Case {
  const char* name;
  std::string body;
  std::vector<std::pair<std::string, std::string>> in_lane;  // node, its lane
  std::vector<std::pair<std::string, std::string>> inside;   // node, its sub-process
  std::vector<std::vector<std::string>> apart;               // nodes that must not overlap
  std::vector<std::string> drilled_down;  // collapsed, content on a plane of its own
  std::vector<std::pair<std::string, std::string>> on_border;  // boundary event, activity
};

std::string Flow(const std::string& id, const std::string& from, const std::string& to) {
  return "<bpmn:sequenceFlow id=\"" + id + "\" sourceRef=\"" + from + "\" targetRef=\"" + to +
         "\"/>";
}

std::string Chain(const std::string& prefix, const std::vector<std::string>& nodes) {
  std::string flows;
  for (size_t i = 0; i + 1 < nodes.size(); ++i) {
    flows += Flow(prefix + std::to_string(i), nodes[i], nodes[i + 1]);
  }
  return flows;
}

// One pool of three unnamed lanes; the flow runs down and up again.
Case UnnamedLanes() {
  std::string body = R"(
<bpmn:collaboration id="C"><bpmn:participant id="Pool" processRef="P"/></bpmn:collaboration>
<bpmn:process id="P">
  <bpmn:laneSet id="LS">
    <bpmn:lane id="L1"><bpmn:flowNodeRef>S</bpmn:flowNodeRef><bpmn:flowNodeRef>E</bpmn:flowNodeRef></bpmn:lane>
    <bpmn:lane id="L2"><bpmn:flowNodeRef>A</bpmn:flowNodeRef></bpmn:lane>
    <bpmn:lane id="L3"><bpmn:flowNodeRef>B</bpmn:flowNodeRef></bpmn:lane>
  </bpmn:laneSet>
  <bpmn:startEvent id="S"/><bpmn:task id="A"/><bpmn:task id="B"/><bpmn:endEvent id="E"/>
)" + Chain("F", {"S", "A", "B", "E"}) + "</bpmn:process>";
  return {"three unnamed lanes", body,
          {{"S", "L1"}, {"E", "L1"}, {"A", "L2"}, {"B", "L3"}}, {},
          {{"S", "A", "B", "E"}}, {}, {}};
}

// Two pools, each with a lane named Clerk, and a lane Boss in the first.
Case SameNamedLanes() {
  std::string body = R"(
<bpmn:collaboration id="C">
  <bpmn:participant id="PoolA" processRef="PA"/><bpmn:participant id="PoolB" processRef="PB"/>
  <bpmn:messageFlow id="M" sourceRef="A2" targetRef="B1"/>
</bpmn:collaboration>
<bpmn:process id="PA">
  <bpmn:laneSet id="LSA">
    <bpmn:lane id="A_Clerk" name="Clerk"><bpmn:flowNodeRef>SA</bpmn:flowNodeRef><bpmn:flowNodeRef>A2</bpmn:flowNodeRef></bpmn:lane>
    <bpmn:lane id="A_Boss" name="Boss"><bpmn:flowNodeRef>A1</bpmn:flowNodeRef></bpmn:lane>
  </bpmn:laneSet>
  <bpmn:startEvent id="SA"/><bpmn:task id="A1"/><bpmn:task id="A2"/>
)" + Chain("FA", {"SA", "A1", "A2"}) + R"(</bpmn:process>
<bpmn:process id="PB">
  <bpmn:laneSet id="LSB">
    <bpmn:lane id="B_Clerk" name="Clerk"><bpmn:flowNodeRef>SB</bpmn:flowNodeRef><bpmn:flowNodeRef>B1</bpmn:flowNodeRef></bpmn:lane>
  </bpmn:laneSet>
  <bpmn:startEvent id="SB"/><bpmn:task id="B1"/>
)" + Chain("FB", {"SB", "B1"}) + "</bpmn:process>";
  return {"same-named lanes in two pools", body,
          {{"SA", "A_Clerk"}, {"A2", "A_Clerk"}, {"A1", "A_Boss"}, {"SB", "B_Clerk"},
           {"B1", "B_Clerk"}},
          {}, {{"SA", "A1", "A2", "SB", "B1"}}, {}, {}};
}

// Start, Outer (holding Inner, which holds three nodes, and an event
// sub-process), a task and an end; a boundary event on Outer leads to
// another task.
const char* kNestedProcess = R"(
<bpmn:process id="P">
  <bpmn:startEvent id="S"/>
  <bpmn:subProcess id="Outer">
    <bpmn:startEvent id="OS"/>
    <bpmn:subProcess id="Inner">
      <bpmn:startEvent id="IS"/><bpmn:task id="IT"/><bpmn:endEvent id="IE"/>
      <bpmn:sequenceFlow id="I1" sourceRef="IS" targetRef="IT"/>
      <bpmn:sequenceFlow id="I2" sourceRef="IT" targetRef="IE"/>
    </bpmn:subProcess>
    <bpmn:endEvent id="OE"/>
    <bpmn:subProcess id="OnError" triggeredByEvent="true">
      <bpmn:startEvent id="ES"><bpmn:errorEventDefinition id="ED"/></bpmn:startEvent>
      <bpmn:task id="ET"/>
      <bpmn:sequenceFlow id="E1" sourceRef="ES" targetRef="ET"/>
    </bpmn:subProcess>
    <bpmn:sequenceFlow id="O1" sourceRef="OS" targetRef="Inner"/>
    <bpmn:sequenceFlow id="O2" sourceRef="Inner" targetRef="OE"/>
  </bpmn:subProcess>
  <bpmn:boundaryEvent id="Timer" attachedToRef="Outer"><bpmn:timerEventDefinition id="TD"/></bpmn:boundaryEvent>
  <bpmn:task id="T"/><bpmn:task id="Late"/><bpmn:endEvent id="E"/>
  <bpmn:sequenceFlow id="F1" sourceRef="S" targetRef="Outer"/>
  <bpmn:sequenceFlow id="F2" sourceRef="Outer" targetRef="T"/>
  <bpmn:sequenceFlow id="F3" sourceRef="T" targetRef="E"/>
  <bpmn:sequenceFlow id="F4" sourceRef="Timer" targetRef="Late"/>
  <bpmn:sequenceFlow id="F5" sourceRef="Late" targetRef="E"/>
</bpmn:process>)";

Case NestedChecks(const char* name, std::string body) {
  return {name, std::move(body), {},
          {{"OS", "Outer"}, {"Inner", "Outer"}, {"OE", "Outer"}, {"OnError", "Outer"},
           {"IS", "Inner"}, {"IT", "Inner"}, {"IE", "Inner"}, {"ES", "OnError"},
           {"ET", "OnError"}},
          {{"S", "Outer", "T", "Late", "E"},
           {"OS", "Inner", "OE", "OnError"},
           {"IS", "IT", "IE"},
           {"ES", "ET"}},
          {}, {{"Timer", "Outer"}}};
}

// Drawn as a modeller might leave it: the sub-processes far too small, their
// content piled up at one spot partly outside them.
std::string NestedWithDi() {
  std::string expanded = " isExpanded=\"true\"";
  return std::string(kNestedProcess) +
         Plane("P", Shape("S", 100, 100, 36, 36) + Shape("Outer", 200, 80, 120, 90, expanded) +
                        Shape("Timer", 250, 152, 36, 36) + Shape("OS", 210, 90, 36, 36) +
                        Shape("Inner", 220, 100, 100, 80, expanded) +
                        Shape("IS", 230, 110, 36, 36) + Shape("IT", 240, 110, 100, 80) +
                        Shape("IE", 250, 110, 36, 36) + Shape("OE", 260, 90, 36, 36) +
                        Shape("OnError", 300, 60, 100, 80, expanded) +
                        Shape("ES", 310, 70, 36, 36) + Shape("ET", 320, 70, 100, 80) +
                        Shape("T", 400, 100, 100, 80) + Shape("Late", 400, 250, 100, 80) +
                        Shape("E", 600, 100, 36, 36));
}

// A sub-process of seven nodes, in a file without DI.
Case LargeSubProcess() {
  std::vector<std::string> inner = {"BS", "B1", "B2", "B3", "B4", "B5", "BE"};
  std::string content = "<bpmn:startEvent id=\"BS\"/>";
  for (int i = 1; i <= 5; ++i) content += "<bpmn:task id=\"B" + std::to_string(i) + "\"/>";
  content += "<bpmn:endEvent id=\"BE\"/>" + Chain("BF", inner);
  std::string body = "<bpmn:process id=\"P\"><bpmn:startEvent id=\"S\"/>"
                     "<bpmn:subProcess id=\"Big\">" + content + "</bpmn:subProcess>"
                     "<bpmn:endEvent id=\"E\"/>" + Chain("F", {"S", "Big", "E"}) +
                     "</bpmn:process>";
  return {"large sub-process without DI", body, {}, {}, {{"S", "Big", "E"}, inner}, {"Big"}, {}};
}

// The same sub-process in a pool, one of its tasks receiving a message
// from another pool: it stays open, so that the message flow has both ends
// on one plane.
Case LargeSubProcessWithAMessage() {
  Case large = LargeSubProcess();
  const std::string process = large.body;
  large.name = "large sub-process reached by a message flow";
  large.body = R"(
<bpmn:collaboration id="C">
  <bpmn:participant id="PoolP" processRef="P"/><bpmn:participant id="PoolQ" processRef="Q"/>
  <bpmn:messageFlow id="M" sourceRef="Q1" targetRef="B3"/>
</bpmn:collaboration>)" + process + R"(
<bpmn:process id="Q"><bpmn:startEvent id="QS"/><bpmn:task id="Q1"/>)" +
               Flow("QF", "QS", "Q1") + "</bpmn:process>";
  large.drilled_down.clear();
  for (const char* node : {"BS", "B1", "B2", "B3", "B4", "B5", "BE"}) {
    large.inside.emplace_back(node, "Big");
  }
  large.apart.push_back({"S", "Big", "E", "QS", "Q1"});
  return large;
}

TEST(BpmnDocumentLayout, NodesStayInTheirLanesAndSubProcessesHoldTheirContent) {
  const Case cases[] = {
      UnnamedLanes(),
      SameNamedLanes(),
      NestedChecks("nested sub-processes without DI", kNestedProcess),
      NestedChecks("nested sub-processes with DI", NestedWithDi()),
      LargeSubProcess(),
      LargeSubProcessWithAMessage(),
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentFile document =
        DocumentFile::Parse(Definitions(c.body), "case.bpmn", DocumentFormat::kBpmn);
    testing::ScriptedMessageBox box;
    DocumentLayout layout = LayOutDocument(document.store(), {{}, 1}, box);
    for (const DiagramLayout& run : layout.diagrams) {
      EXPECT_TRUE(run.result.ok && run.saved) << "diagram " << run.diagram << " "
                                              << run.result.message;
    }
    std::string text = document.Serialize(layout.laid_out);
    std::map<std::string, Bounds> box_of;
    auto get = [&](const std::string& id) {
      std::optional<Bounds> bounds = BoundsOf(text, id);
      if (!bounds) ADD_FAILURE() << id << " is not drawn";
      return bounds.value_or(Bounds{});
    };
    for (const auto& [node, lane] : c.in_lane) {
      EXPECT_TRUE(Inside(get(node), get(lane))) << node << " outside " << lane;
    }
    for (const auto& [node, sub] : c.inside) {
      EXPECT_TRUE(Inside(get(node), get(sub))) << node << " outside " << sub;
    }
    for (const std::vector<std::string>& group : c.apart) {
      for (size_t i = 0; i < group.size(); ++i) {
        for (size_t j = i + 1; j < group.size(); ++j) {
          EXPECT_FALSE(Overlap(get(group[i]), get(group[j]))) << group[i] << " on " << group[j];
        }
      }
    }
    if (c.drilled_down.empty()) {
      EXPECT_EQ(text.find("isExpanded=\"false\""), std::string::npos);
    }
    for (const std::string& sub : c.drilled_down) {
      EXPECT_NE(ShapeTag(text, sub).find("isExpanded=\"false\""), std::string::npos) << sub;
      EXPECT_NE(text.find("BPMNPlane id=\"BPMNPlane_" + sub + "\" bpmnElement=\"" + sub + "\""),
                std::string::npos)
          << sub;
    }
    for (const auto& [event, activity] : c.on_border) {
      EXPECT_TRUE(OnBorder(get(event), get(activity))) << event << " off " << activity;
    }
  }
}

// A node drawn by a BPMNEdge, or a flow by a BPMNShape: reported, and its
// drawing left as it is, so that laying out the laid-out document changes
// nothing more (no bounds put into an edge, no waypoints into a shape).
TEST(BpmnDocumentLayout, DrawingOfTheWrongKindIsReportedAndLayoutIsAFixedPoint) {
  const std::string process = R"(<bpmn:process id="P"><bpmn:startEvent id="S"/>
<bpmn:task id="T"/><bpmn:endEvent id="E"/>)" + Chain("F", {"S", "T", "E"}) + "</bpmn:process>";
  struct WrongKind {
    const char* name;
    std::string drawings;
    std::string warning;
    std::string kept;
  };
  const std::string edge_for_task =
      R"(<bpmndi:BPMNEdge id="T_di" bpmnElement="T"><di:waypoint x="10" y="10"/><di:waypoint x="50" y="10"/></bpmndi:BPMNEdge>)";
  const std::string shape_for_flow =
      R"(<bpmndi:BPMNShape id="F0_di" bpmnElement="F0"><dc:Bounds x="5" y="5" width="10" height="10"/></bpmndi:BPMNShape>)";
  const std::vector<WrongKind> cases = {
      {"a task drawn by an edge",
       Shape("S", 100, 100, 36, 36) + edge_for_task + Shape("E", 400, 100, 36, 36),
       "is drawn by a BPMNEdge", edge_for_task},
      {"a flow drawn by a shape",
       Shape("S", 100, 100, 36, 36) + Shape("T", 200, 80, 100, 80) + shape_for_flow +
           Shape("E", 400, 100, 36, 36),
       "is drawn by a BPMNShape", shape_for_flow},
  };
  for (const WrongKind& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Definitions(process + Plane("P", c.drawings));
    std::vector<std::string> texts;
    for (int round = 0; round < 3; ++round) {
      DocumentFile file = DocumentFile::Parse(text, "wrong-kind.bpmn", DocumentFormat::kBpmn);
      const bool warned = std::any_of(file.warnings().begin(), file.warnings().end(),
                                      [&](const std::string& w) {
                                        return w.find(c.warning) != std::string::npos;
                                      });
      EXPECT_TRUE(warned) << "round " << round;
      testing::ScriptedMessageBox box({kAnswerYes});
      DocumentLayout layout = LayOutDocument(file.store(), {{}, 1}, box);
      ASSERT_TRUE(layout.all_ok());
      text = file.Serialize(layout.laid_out);
      EXPECT_NE(text.find(c.kept), std::string::npos) << text;
      texts.push_back(text);
    }
    EXPECT_EQ(texts[1], texts[2]);
    EXPECT_EQ(texts[0].size(), texts[1].size());
  }
}

// Two black-box pools stacked without a gap, a message flow between them:
// its ends meet. It is still drawn with two waypoints (an edge of one is
// no edge, and was drawn anew on every write), and the written document
// reads back and writes again to the same bytes.
TEST(BpmnDocumentLayout, MessageFlowBetweenTouchingPoolsKeepsTwoWaypoints) {
  const std::string text = Definitions(R"(
<bpmn:collaboration id="C">
  <bpmn:participant id="A" name="A"/><bpmn:participant id="B" name="B"/>
  <bpmn:participant id="W" name="Work" processRef="P"/>
  <bpmn:messageFlow id="M" sourceRef="A" targetRef="B"/>
</bpmn:collaboration>
<bpmn:process id="P"><bpmn:startEvent id="S"/><bpmn:task id="T"/>)" +
                                       Flow("F", "S", "T") + "</bpmn:process>");
  DocumentFile file = DocumentFile::Parse(text, "touching.bpmn", DocumentFormat::kBpmn);
  testing::ScriptedMessageBox box({kAnswerYes});
  DocumentLayout layout = LayOutDocument(file.store(), {{}, 1}, box);
  ASSERT_TRUE(layout.all_ok());
  const std::string written = file.Serialize(layout.laid_out);
  const size_t edge = written.find("bpmnElement=\"M\"");
  ASSERT_NE(edge, std::string::npos) << written;
  const std::string drawn = written.substr(edge, written.find("</bpmndi:BPMNEdge>", edge) - edge);
  size_t waypoints = 0;
  for (size_t at = drawn.find("waypoint"); at != std::string::npos;
       at = drawn.find("waypoint", at + 1)) {
    ++waypoints;
  }
  EXPECT_GE(waypoints, 2u) << drawn;
  DocumentFile again = DocumentFile::Parse(written, "written.bpmn", DocumentFormat::kBpmn);
  EXPECT_EQ(again.Serialize(again.store()), written);
}

// The gap between two boxes, 0 where they touch or overlap.
double Gap(const Bounds& a, const Bounds& b) {
  const double dx = std::max({0.0, b.x - a.right(), a.x - b.right()});
  const double dy = std::max({0.0, b.y - a.bottom(), a.y - b.bottom()});
  return std::max(dx, dy);
}

// A process's own data input and output, drawn far from the activities
// their data associations join them to, follow those activities: each is
// laid out beside its activity, and its name gets bounds the viewer need
// not break.
TEST(BpmnDocumentLayout, ProcessDataInputsAndOutputsGoBesideTheirActivities) {
  const std::string body = R"(
<bpmn:process id="P">
  <bpmn:ioSpecification>
    <bpmn:dataInput id="In" name="Request"/><bpmn:dataOutput id="Out" name="Output"/>
    <bpmn:inputSet id="IS"><bpmn:dataInputRefs>In</bpmn:dataInputRefs></bpmn:inputSet>
    <bpmn:outputSet id="OS"><bpmn:dataOutputRefs>Out</bpmn:dataOutputRefs></bpmn:outputSet>
  </bpmn:ioSpecification>
  <bpmn:startEvent id="S"/>
  <bpmn:task id="A">
    <bpmn:ioSpecification><bpmn:dataInput id="A_In"/><bpmn:inputSet id="AIS"/><bpmn:outputSet id="AOS"/></bpmn:ioSpecification>
    <bpmn:dataInputAssociation id="DA"><bpmn:sourceRef>In</bpmn:sourceRef><bpmn:targetRef>A_In</bpmn:targetRef></bpmn:dataInputAssociation>
  </bpmn:task>
  <bpmn:task id="B">
    <bpmn:dataOutputAssociation id="DB"><bpmn:targetRef>Out</bpmn:targetRef></bpmn:dataOutputAssociation>
  </bpmn:task>
  <bpmn:endEvent id="E"/>
)" + Chain("F", {"S", "A", "B", "E"}) + "</bpmn:process>" +
                           Plane("P", Shape("S", 100, 120, 36, 36) + Shape("A", 200, 98, 100, 80) +
                                          Shape("B", 400, 98, 100, 80) + Shape("E", 600, 120, 36, 36) +
                                          Shape("In", 900, 400, 36, 50) +
                                          "<bpmndi:BPMNShape id=\"Out_di\" bpmnElement=\"Out\">"
                                          "<dc:Bounds x=\"20\" y=\"400\" width=\"36\" height=\"50\"/>"
                                          "<bpmndi:BPMNLabel><dc:Bounds x=\"20\" y=\"455\" width=\"20\" "
                                          "height=\"14\"/></bpmndi:BPMNLabel></bpmndi:BPMNShape>\n");
  DocumentFile document = DocumentFile::Parse(Definitions(body), "data.bpmn", DocumentFormat::kBpmn);
  testing::ScriptedMessageBox box;
  const DocumentLayout layout = LayOutDocument(document.store(), {{}, 1}, box);
  ASSERT_TRUE(layout.all_ok());
  const std::string text = document.Serialize(layout.laid_out);
  const std::optional<Bounds> a = BoundsOf(text, "A"), b = BoundsOf(text, "B");
  const std::optional<Bounds> in = BoundsOf(text, "In"), out = BoundsOf(text, "Out");
  ASSERT_TRUE(a && b && in && out);
  EXPECT_LE(Gap(*in, *a), 60) << "In at " << in->x << "," << in->y << ", A at " << a->x << "," << a->y;
  EXPECT_LE(Gap(*out, *b), 60) << "Out at " << out->x << "," << out->y << ", B at " << b->x << "," << b->y;
  EXPECT_LT(Gap(*in, *a), Gap(*in, *b));
  EXPECT_LT(Gap(*out, *b), Gap(*out, *a));
  const std::optional<Bounds> name = LabelOf(text, "Out");
  ASSERT_TRUE(name);
  EXPECT_GE(name->width, 34) << "the viewer would break \"Output\"";
  // Without its drawing the file lays out as before: the inputs and outputs
  // are drawn nowhere.
  const std::string stripped = Definitions(body.substr(0, body.find("<bpmndi:BPMNDiagram")));
  DocumentFile bare = DocumentFile::Parse(stripped, "bare.bpmn", DocumentFormat::kBpmn);
  const DocumentLayout bare_layout = LayOutDocument(bare.store(), {{}, 1}, box);
  const std::string bare_text = bare.Serialize(bare_layout.laid_out);
  EXPECT_FALSE(BoundsOf(bare_text, "In"));
  EXPECT_FALSE(BoundsOf(bare_text, "Out"));
}

// Pools and groups of a picture of a laid-out document, as the picture of
// the written file read back draws them.
std::map<int32_t, std::array<int32_t, 4>> FramesOf(const DiagramStore& store) {
  std::map<int32_t, std::array<int32_t, 4>> frames;
  for (const Diagram& diagram : store.diagrams()) {
    for (const Symbol& symbol : diagram.symbols) {
      if (symbol.type != kTypePool && symbol.type != kTypeGroupBox) continue;
      frames[symbol.id] = {symbol.position[0] - symbol.size[0], symbol.position[1] - symbol.size[1],
                           symbol.position[0], symbol.position[1]};
    }
  }
  return frames;
}

void ExpectSameFrames(const DiagramStore& a, const DiagramStore& b, const std::string& what) {
  const auto fa = FramesOf(a), fb = FramesOf(b);
  ASSERT_EQ(fa.size(), fb.size()) << what;
  for (const auto& [id, box] : fa) {
    auto other = fb.find(id);
    ASSERT_NE(other, fb.end()) << what << ": frame " << id;
    for (size_t k = 0; k < 4; ++k) {
      EXPECT_NEAR(box[k], other->second[k], 1) << what << ": frame " << id << " edge " << k;
    }
  }
}

// Two pools drawn edge to edge, a group around nodes of both (fitted after
// the layout), one around an annotation and one around nothing: the picture
// of the laid-out document shows the pools apart and the groups where the
// written file has them.
TEST(BpmnDocumentLayout, PicturesDrawPoolsAndGroupsWhereTheWrittenFileHasThem) {
  const std::string body = R"(
<bpmn:collaboration id="C">
  <bpmn:participant id="PoolA" processRef="PA"/><bpmn:participant id="PoolB" processRef="PB"/>
  <bpmn:group id="Across"/><bpmn:group id="Empty"/>
</bpmn:collaboration>
<bpmn:process id="PA"><bpmn:startEvent id="SA"/><bpmn:task id="A1"/><bpmn:endEvent id="EA"/>
  <bpmn:textAnnotation id="Note"><bpmn:text>Note</bpmn:text></bpmn:textAnnotation>
  <bpmn:association id="N" sourceRef="A1" targetRef="Note"/><bpmn:group id="Noted"/>
)" + Chain("FA", {"SA", "A1", "EA"}) + R"(</bpmn:process>
<bpmn:process id="PB"><bpmn:startEvent id="SB"/><bpmn:task id="B1"/><bpmn:endEvent id="EB"/>
)" + Chain("FB", {"SB", "B1", "EB"}) + "</bpmn:process>" +
                           Plane("C", Shape("PoolA", 0, 0, 800, 200) + Shape("PoolB", 0, 200, 800, 200) +
                                          Shape("SA", 100, 80, 36, 36) + Shape("A1", 300, 60, 100, 80) +
                                          Shape("EA", 600, 80, 36, 36) + Shape("SB", 100, 280, 36, 36) +
                                          Shape("B1", 300, 260, 100, 80) + Shape("EB", 600, 280, 36, 36) +
                                          Shape("Note", 460, 20, 100, 30) + Shape("Noted", 450, 10, 120, 50) +
                                          Shape("Across", 280, 40, 140, 320) +
                                          Shape("Empty", 900, 100, 100, 100));
  for (const bool literal : {false, true}) {
    SCOPED_TRACE(literal ? "literal" : "refined");
    DocumentFile document = DocumentFile::Parse(Definitions(body), "groups.bpmn", DocumentFormat::kBpmn);
    testing::ScriptedMessageBox box;
    LayoutSettings settings{{}, 1};
    settings.literal = literal;
    const DocumentLayout layout = LayOutDocument(document.store(), settings, box);
    ASSERT_TRUE(layout.all_ok());
    const DiagramStore pictured = document.AsWritten(layout.laid_out);
    const std::string text = document.Serialize(layout.laid_out);
    const DocumentFile written = DocumentFile::Parse(text, "written.bpmn", DocumentFormat::kBpmn);
    ExpectSameFrames(pictured, written.AsWritten(written.store()), "laid out and read back");
    EXPECT_EQ(DocumentFile::AsSaved(text, DocumentFormat::kBpmn, layout.laid_out), written.AsWritten(written.store()));
    // The pools stand apart and all three groups are drawn.
    const Diagram& diagram = *pictured.FindDiagram(1);
    std::vector<const Symbol*> pools;
    size_t groups = 0;
    for (const Symbol& symbol : diagram.symbols) {
      if (symbol.type == kTypePool) pools.push_back(&symbol);
      groups += symbol.type == kTypeGroupBox;
    }
    ASSERT_EQ(pools.size(), 2u);
    EXPECT_GE(pools[1]->position[1] - pools[1]->size[1] - pools[0]->position[1], 30);
    EXPECT_EQ(groups, 3u);
    const std::string svg = RenderSvg(DiagramWithContent(pictured, 1));
    size_t drawn = 0;
    for (size_t at = svg.find("stroke-dasharray=\"8 4 2 4\""); at != std::string::npos;
         at = svg.find("stroke-dasharray=\"8 4 2 4\"", at + 1)) {
      ++drawn;
    }
    EXPECT_EQ(drawn, 3u);
  }
}

// Over the corpus, stripped of its drawing and as drawn: the pictures of
// the laid-out documents and of their written files read back agree on
// every pool and group.
TEST(BpmnDocumentLayout, CorpusPicturesAgreeWithTheWrittenFiles) {
  for (const std::filesystem::path& path : testing::CorpusFiles()) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    for (const bool stripped : {true, false}) {
      const std::string name = path.filename().string() + (stripped ? " stripped" : " as drawn");
      DocumentFile document = DocumentFile::Parse(
          stripped ? testing::WithoutDrawing(text.str()) : text.str(), name, DocumentFormat::kBpmn);
      testing::ScriptedMessageBox box;
      const DocumentLayout layout = LayOutDocument(document.store(), {{}, 1}, box);
      const DocumentFile written = DocumentFile::Parse(document.Serialize(layout.laid_out), name,
                                                       DocumentFormat::kBpmn);
      ExpectSameFrames(document.AsWritten(layout.laid_out), written.AsWritten(written.store()), name);
    }
  }
}

// `text` laid out with seed 1 as the command does it (each try judged as
// written) and written back; empty, with a failure, when the layout fails.
std::string WrittenLayout(const std::string& text, const std::string& name) {
  DocumentFile file = DocumentFile::Parse(text, name, DocumentFormat::kBpmn);
  testing::ScriptedMessageBox box({kAnswerYes});
  LayoutSettings settings{{}, 1};
  settings.scored_as_written_by = &file;
  const DocumentLayout layout = LayOutDocument(file.store(), settings, box);
  if (!layout.all_ok()) {
    ADD_FAILURE() << name << " did not lay out";
    return "";
  }
  return file.Serialize(layout.laid_out);
}

// A wide pool above a narrow one, and text annotations that no association
// ties to anything: each lies outside every pool, at least 30 units clear
// of them and apart from the other. The short one fits beside the narrow
// pool and takes no room the pools do not take anyway; the long one gets a
// box wider than the usual 200 units and no taller than wide, and, too tall
// for that room, widens or heightens the drawing by its own size and the
// gap alone. An annotation tied to a task stays in the task's pool.
TEST(BpmnDocumentLayout, LooseAnnotationsGoWhereTheDrawingHasRoom) {
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
  const std::string text = Definitions(R"(
<bpmn:collaboration id="C">
  <bpmn:participant id="Wide" name="Wide" processRef="P1"/>
  <bpmn:participant id="Narrow" name="Narrow" processRef="P2"/>
</bpmn:collaboration>
<bpmn:process id="P1"><bpmn:startEvent id="S1"/><bpmn:task id="T1"/><bpmn:task id="T2"/>
  <bpmn:task id="T3"/><bpmn:task id="T4"/><bpmn:task id="T5"/><bpmn:task id="T6"/>
  <bpmn:endEvent id="E1"/>)" + Chain("F", {"S1", "T1", "T2", "T3", "T4", "T5", "T6", "E1"}) +
                                       R"(
  <bpmn:textAnnotation id="Long"><bpmn:text>)" + words + R"(</bpmn:text></bpmn:textAnnotation>
  <bpmn:textAnnotation id="Tied"><bpmn:text>on T1</bpmn:text></bpmn:textAnnotation>
  <bpmn:association id="AT" sourceRef="T1" targetRef="Tied"/>
</bpmn:process>
<bpmn:process id="P2"><bpmn:startEvent id="S2"/><bpmn:task id="U1"/><bpmn:endEvent id="E2"/>)" +
                                       Chain("G", {"S2", "U1", "E2"}) + R"(
  <bpmn:textAnnotation id="Short"><bpmn:text>a note</bpmn:text></bpmn:textAnnotation>
</bpmn:process>)");
  const std::string written = WrittenLayout(text, "loose.bpmn");
  ASSERT_FALSE(written.empty());
  const std::optional<Bounds> wide = BoundsOf(written, "Wide");
  const std::optional<Bounds> narrow = BoundsOf(written, "Narrow");
  ASSERT_TRUE(wide && narrow) << written;
  const Bounds pools{std::min(wide->x, narrow->x), std::min(wide->y, narrow->y),
                     std::max(wide->right(), narrow->right()) - std::min(wide->x, narrow->x),
                     std::max(wide->bottom(), narrow->bottom()) - std::min(wide->y, narrow->y)};
  const auto grown = [](const Bounds& b, double by) {
    return Bounds{b.x - by, b.y - by, b.width + 2 * by, b.height + 2 * by};
  };
  std::vector<Bounds> placed;
  Bounds all = pools;
  for (const char* id : {"Long", "Short"}) {
    const std::optional<Bounds> note = BoundsOf(written, id);
    ASSERT_TRUE(note) << id;
    EXPECT_FALSE(Overlap(grown(*note, 29), *wide)) << id;
    EXPECT_FALSE(Overlap(grown(*note, 29), *narrow)) << id;
    for (const Bounds& other : placed) EXPECT_FALSE(Overlap(*note, other)) << id;
    placed.push_back(*note);
    const double right = std::max(all.right(), note->right());
    const double bottom = std::max(all.bottom(), note->bottom());
    all = {std::min(all.x, note->x), std::min(all.y, note->y), 0, 0};
    all.width = right - all.x;
    all.height = bottom - all.y;
  }
  EXPECT_TRUE(Inside(placed[1], pools)) << "the short note widens or heightens the drawing";
  const Bounds& long_note = placed[0];
  EXPECT_GT(long_note.width, 200);
  EXPECT_LE(long_note.width, 350);
  EXPECT_LE(long_note.height, long_note.width);
  EXPECT_TRUE(all.width == pools.width || all.height == pools.height);
  EXPECT_LE(all.width, pools.width + long_note.width + 30);
  EXPECT_LE(all.height, pools.height + long_note.height + 30);
  const std::optional<Bounds> tied = BoundsOf(written, "Tied");
  ASSERT_TRUE(tied);
  EXPECT_TRUE(Inside(*tied, *wide));
}

// A pool whose thread starts with a message from late in another pool's
// thread starts at its own left: the message flow bends rather than the
// pool standing empty up to the sender's column.
TEST(BpmnDocumentLayout, AMessageStartedPoolStartsAtItsLeft) {
  const std::string text = Definitions(R"(
<bpmn:collaboration id="C">
  <bpmn:participant id="PA" name="A" processRef="A"/>
  <bpmn:participant id="PB" name="B" processRef="B"/>
  <bpmn:messageFlow id="M" sourceRef="T4" targetRef="SB"/>
</bpmn:collaboration>
<bpmn:process id="A"><bpmn:startEvent id="SA"/><bpmn:task id="T1"/><bpmn:task id="T2"/>
  <bpmn:task id="T3"/><bpmn:task id="T4"/><bpmn:endEvent id="EA"/>)" +
                                       Chain("F", {"SA", "T1", "T2", "T3", "T4", "EA"}) + R"(
</bpmn:process>
<bpmn:process id="B"><bpmn:startEvent id="SB"><bpmn:messageEventDefinition/></bpmn:startEvent>
  <bpmn:task id="U1"/><bpmn:endEvent id="EB"/>)" + Chain("G", {"SB", "U1", "EB"}) + R"(
</bpmn:process>)");
  const std::string written = WrittenLayout(text, "message.bpmn");
  ASSERT_FALSE(written.empty());
  const std::optional<Bounds> start_a = BoundsOf(written, "SA");
  const std::optional<Bounds> start_b = BoundsOf(written, "SB");
  const std::optional<Bounds> sender = BoundsOf(written, "T4");
  const std::optional<Bounds> pool_b = BoundsOf(written, "PB");
  ASSERT_TRUE(start_a && start_b && sender && pool_b) << written;
  EXPECT_LT(start_b->x, start_a->x + 100) << written;
  EXPECT_LT(start_b->right(), sender->x);
  EXPECT_LT(pool_b->right(), sender->x + 300) << "pool B is no wider than its content needs";
}

// A drawn pool, and right below it the lanes of a process that no
// participant draws: the lanes stand 30 units below the pool, as pools do,
// not as if they were more lanes of it.
TEST(BpmnDocumentLayout, LanesInNoPoolStandApartFromThePoolAboveThem) {
  const std::string text = Definitions(R"(
<bpmn:collaboration id="C"><bpmn:participant id="Pool" name="Pool" processRef="A"/></bpmn:collaboration>
<bpmn:process id="A"><bpmn:startEvent id="SA"/><bpmn:task id="TA"/>)" + Flow("FA", "SA", "TA") +
                                       R"(</bpmn:process>
<bpmn:process id="B">
  <bpmn:laneSet id="LS">
    <bpmn:lane id="L1" name="One"><bpmn:flowNodeRef>SB</bpmn:flowNodeRef></bpmn:lane>
    <bpmn:lane id="L2" name="Two"><bpmn:flowNodeRef>TB</bpmn:flowNodeRef></bpmn:lane>
  </bpmn:laneSet>
  <bpmn:startEvent id="SB"/><bpmn:task id="TB"/>)" + Flow("FB", "SB", "TB") +
                                       "</bpmn:process>" +
                                       Plane("C", Shape("Pool", 0, 0, 600, 150) +
                                                      Shape("SA", 100, 57, 36, 36) +
                                                      Shape("TA", 200, 35, 100, 80) +
                                                      Shape("L1", 30, 150, 570, 150) +
                                                      Shape("L2", 30, 300, 570, 150) +
                                                      Shape("SB", 100, 207, 36, 36) +
                                                      Shape("TB", 200, 335, 100, 80)));
  const std::string written = WrittenLayout(text, "lanes-below.bpmn");
  ASSERT_FALSE(written.empty());
  const std::optional<Bounds> pool = BoundsOf(written, "Pool");
  const std::optional<Bounds> first = BoundsOf(written, "L1");
  const std::optional<Bounds> second = BoundsOf(written, "L2");
  ASSERT_TRUE(pool && first && second) << written;
  EXPECT_GE(first->y - pool->bottom(), 30) << written;
  EXPECT_EQ(second->y, first->bottom()) << "the lanes keep together";
}

}  // namespace
}  // namespace kovdgm::host
