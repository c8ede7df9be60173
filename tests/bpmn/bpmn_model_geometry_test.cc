// Whole runs over BPMN files whose drawing disagrees with their model:
// pools side by side, a node drawn outside its lane, a black-box pool with
// several message flows, groups across lanes, a lane of lanes whose child is
// not drawn. Each file is read, laid out, written and read back; the written
// drawing must agree with the model: every flow node inside the lane the
// file assigns it to and inside its process's pool, no two flow nodes on top
// of each other, parent lanes around their children, no negative sizes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "document/lay_out_document.h"
#include "bpmn/bpmn_document.h"
#include "bpmn_test_support.h"
#include "corpus_files.h"
#include "scripted_services.h"

namespace kovdgm::host {
namespace {

using bpmn_testing::Definitions;
using bpmn_testing::Plane;
using bpmn_testing::Shape;

// Position and size as in a Bounds element: x and y are the top left corner and y grows downwards,
// so bottom() is the larger y. A default Rect is a point at the origin, which Written::At hands
// out for an element that is not drawn.
struct Rect {
  double x = 0, y = 0, width = 0, height = 0;
  double right() const { return x + width; }
  double bottom() const { return y + height; }
};

// Shared borders count as inside: a lane ending at x 800 fits a pool that ends at 800. Lanes reach
// the right border of their pool, so strict comparisons here would fail correct drawings.
bool Inside(const Rect& inner, const Rect& outer) {
  return inner.x >= outer.x && inner.y >= outer.y && inner.right() <= outer.right() &&
         inner.bottom() <= outer.bottom();
}

// Strict on both axes, so boxes that merely touch do not overlap: 150 to 250 and 250 to 350 share
// a border and pass.
bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// Drops the namespace prefix, so "bpmn:task" and "task" compare equal and the checks hold for
// files that bind another prefix. A name without a colon comes back whole.
std::string Local(const char* name) {
  std::string text = name;
  size_t colon = text.find(':');
  return colon == std::string::npos ? text : text.substr(colon + 1);
}

// Finds the first child with this local name. Without one it returns pugixml's null node, whose
// attributes read as empty and whose child list is empty, so Visit can chain on the result without
// testing it.
pugi::xml_node LocalChild(const pugi::xml_node& node, const char* local) {
  for (pugi::xml_node child : node.children()) {
    if (Local(child.name()) == local) return child;
  }
  return pugi::xml_node();
}

// Text of blanks alone becomes empty: the first erase gets npos as its count and removes
// everything, then the second finds npos, which plus 1 wraps to 0, a valid position in an empty
// string.
std::string Trimmed(std::string text) {
  const char* blanks = " \t\r\n";
  text.erase(0, text.find_first_not_of(blanks));
  text.erase(text.find_last_not_of(blanks) + 1);
  return text;
}

// boundaryEvent is not in the set. Such an event straddles the border of its activity, so as a
// flow node it would be reported as overlapping it; CheckBoundaryEventsSpread looks at these
// events instead.
bool IsFlowNodeTag(const std::string& tag) {
  static const std::set<std::string> kTags = {
      "task", "userTask", "serviceTask", "sendTask", "receiveTask", "manualTask",
      "scriptTask", "businessRuleTask", "callActivity", "subProcess", "startEvent",
      "endEvent", "intermediateThrowEvent", "intermediateCatchEvent", "exclusiveGateway",
      "parallelGateway", "inclusiveGateway", "eventBasedGateway", "complexGateway"};
  return kTags.count(tag) > 0;
}

// What a written file draws and what its model says.
struct Written {
  pugi::xml_document xml;
  // First shape of each element by the id in its bpmnElement: emplace ignores a second shape for
  // the same element, here and in plane_of, so both maps speak of the same shape.
  std::map<std::string, Rect> bounds;
  std::map<std::string, int> plane_of;  // the plane drawing each shape
  // Doubles as the number of the plane being read. Visit raises it on meeting a plane and before
  // going down to its shapes, so shapes of the first plane get 1, those of the second 2.
  int planes = 0;
  // Filled from the lanes' own references, not from the drawing, so comparing it with bounds sets
  // the model against the picture. A lane without references has no entry.
  std::map<std::string, std::vector<std::string>> lane_nodes;     // lane -> its flowNodeRefs
  std::map<std::string, std::vector<std::string>> child_lanes;    // lane -> its child lanes
  // Holds nodes of processes that a participant refers to. Nodes of a process without a pool are
  // in flow_nodes alone and escape the pool check.
  std::map<std::string, std::vector<std::string>> pool_nodes;     // participant -> flow nodes
  std::vector<std::string> flow_nodes;
  std::map<std::string, std::string> tag;
  std::map<std::string, std::vector<std::string>> boundary_events;  // activity -> its events

  // Reads the text with pugixml instead of BpmnDocument, so a mistake shared by the program's
  // reader and writer still shows. EXPECT is used because gtest's ASSERT macros return from the
  // function, which a constructor does not allow.
  explicit Written(const std::string& text) {
    EXPECT_TRUE(xml.load_string(text.c_str())) << text;
    std::map<std::string, std::string> pool_of_process;
    Visit(xml.document_element(), pool_of_process);
    // Must follow Visit: it looks up the participant of each process in the map that Visit fills,
    // and a collaboration may stand anywhere in the file.
    CollectProcesses(xml.document_element(), pool_of_process);
  }

  // Walks the whole tree, parents before children, and files each element by its local name.
  // `pools` goes from process id to participant id and is shared by all levels of the recursion.
  void Visit(const pugi::xml_node& node, std::map<std::string, std::string>& pools) {
    for (pugi::xml_node child : node.children()) {
      // Text and comments between the elements have no name or id to file.
      if (child.type() != pugi::node_element) continue;
      std::string name = Local(child.name());
      std::string id = child.attribute("id").value();
      if (!id.empty()) tag[id] = name;
      if (name == "boundaryEvent") boundary_events[child.attribute("attachedToRef").value()].push_back(id);
      if (name == "BPMNPlane") ++planes;
      if (name == "BPMNShape") {
        plane_of.emplace(child.attribute("bpmnElement").value(), planes);
        pugi::xml_node box = LocalChild(child, "Bounds");
        bounds.emplace(child.attribute("bpmnElement").value(),
                       Rect{box.attribute("x").as_double(), box.attribute("y").as_double(),
                            box.attribute("width").as_double(),
                            box.attribute("height").as_double()});
      } else if (name == "participant" && child.attribute("processRef")) {
        // A participant without processRef is a black box: it has no process to map, so it gets no
        // entry and no nodes to hold.
        pools[child.attribute("processRef").value()] = id;
      } else if (name == "lane") {
        for (pugi::xml_node ref : child.children()) {
          // The id is the element's text, which a file may indent or put on a line of its own;
          // untrimmed it would match no key in bounds.
          if (Local(ref.name()) == "flowNodeRef") lane_nodes[id].push_back(Trimmed(ref.text().get()));
        }
        // Records just the next level of lanes. The children's own references and their children
        // are picked up when the recursion below reaches those lanes.
        for (pugi::xml_node lane : LocalChild(child, "childLaneSet").children()) {
          if (Local(lane.name()) == "lane") child_lanes[id].push_back(lane.attribute("id").value());
        }
      }
      // Goes down from every element, whatever its name, since shapes lie in planes, child lanes
      // in lane sets and boundary events in processes.
      Visit(child, pools);
    }
  }

  // Takes the direct children of each process and leaves out what lies within a subProcess. A task
  // inside an expanded subprocess covers part of its box by design and would otherwise count as an
  // overlap.
  void CollectProcesses(const pugi::xml_node& root,
                        const std::map<std::string, std::string>& pools) {
    for (pugi::xml_node process : root.children()) {
      if (Local(process.name()) != "process") continue;
      auto pool = pools.find(process.attribute("id").value());
      for (pugi::xml_node child : process.children()) {
        if (!IsFlowNodeTag(Local(child.name()))) continue;
        flow_nodes.push_back(child.attribute("id").value());
        if (pool != pools.end()) pool_nodes[pool->second].push_back(flow_nodes.back());
      }
    }
  }

  // Reports an undrawn element as a test failure and still returns a usable reference, so the
  // caller's comparisons go on. The zero box is static because the reference must outlive the
  // call.
  const Rect& At(const std::string& id) const {
    auto found = bounds.find(id);
    EXPECT_NE(found, bounds.end()) << id << " is not drawn";
    static const Rect kNone;
    return found == bounds.end() ? kNone : found->second;
  }

  // The flow nodes whose drawn box lies inside `group`'s.
  std::set<std::string> FramedBy(const std::string& group) const {
    // A set, so that the frames of two drawings compare equal whatever order their nodes come in.
    std::set<std::string> framed;
    for (const std::string& node : flow_nodes) {
      // Undrawn nodes are passed over without a failure here; At is used for the group itself,
      // which has to be drawn if there is any drawn node to test.
      auto box = bounds.find(node);
      if (box != bounds.end() && Inside(box->second, At(group))) framed.insert(node);
    }
    return framed;
  }
};

// Everything a written file must satisfy whatever the case.
void CheckAgreesWithModel(const Written& written) {
  // A negative width would also put right() left of x and make Inside and Overlap meaningless.
  for (const auto& [id, box] : written.bounds) {
    EXPECT_GE(box.width, 0) << id;
    EXPECT_GE(box.height, 0) << id;
  }
  for (const auto& [lane, nodes] : written.lane_nodes) {
    // The references are looked up through At, so a lane's node that was left out of the drawing
    // fails here as well as one drawn in the wrong place.
    for (const std::string& node : nodes) {
      EXPECT_TRUE(Inside(written.At(node), written.At(lane))) << node << " outside lane " << lane;
    }
  }
  for (const auto& [lane, children] : written.child_lanes) {
    for (const std::string& child : children) {
      EXPECT_TRUE(Inside(written.At(child), written.At(lane)))
          << "child lane " << child << " outside " << lane;
    }
  }
  for (const auto& [pool, nodes] : written.pool_nodes) {
    for (const std::string& node : nodes) {
      EXPECT_TRUE(Inside(written.At(node), written.At(pool))) << node << " outside pool " << pool;
    }
  }
  for (size_t i = 0; i < written.flow_nodes.size(); ++i) {
    // Starting at i + 1 takes each pair once and keeps a node from being compared with itself.
    for (size_t j = i + 1; j < written.flow_nodes.size(); ++j) {
      const std::string& a = written.flow_nodes[i];
      const std::string& b = written.flow_nodes[j];
      // A node without a shape covers nothing. Testing here also keeps plane_of.at below from
      // throwing.
      if (!written.bounds.count(a) || !written.bounds.count(b)) continue;
      // Each plane has its own coordinates, so nodes on different planes may have the same
      // position without covering each other.
      if (written.plane_of.at(a) != written.plane_of.at(b)) continue;
      EXPECT_FALSE(Overlap(written.At(a), written.At(b))) << a << " overlaps " << b;
    }
  }
}

// Boundary events the layout placed stand on their activity's bottom or
// top border, at least 10 units apart, none hanging off a corner: the
// layout drew them strung along the bottom, past a 100-unit activity's
// corner, one across its pool's edge.
void CheckBoundaryEventsSpread(const Written& written) {
  for (const auto& [activity, events] : written.boundary_events) {
    // Without a box for the activity there are no borders to measure against.
    if (!written.bounds.count(activity)) continue;
    const Rect& host = written.At(activity);
    for (size_t i = 0; i < events.size(); ++i) {
      const Rect& a = written.At(events[i]);
      // The event's centre has to lie exactly on the border: an event 36 high at y 142 has its
      // middle at 160, the bottom of an activity that starts at 80 and is 80 high.
      const double middle_y = a.y + a.height / 2;
      EXPECT_TRUE(middle_y == host.y || middle_y == host.bottom())
          << events[i] << " not on the top or bottom border of " << activity;
      // Past four events the activity widens only as far as its neighbours
      // leave room (the corpus has one with ten).
      EXPECT_TRUE((a.x >= host.x && a.right() <= host.right()) || events.size() > 4)
          << events[i] << " off the corner of " << activity;
      for (size_t j = i + 1; j < events.size(); ++j) {
        const Rect& b = written.At(events[j]);
        // Ten units are asked for sideways, while up and down it is enough not to overlap. An
        // event from x 208 to 244 needs its neighbour on the same border at 254 or further; one on
        // the opposite border may stand at the same x.
        const bool apart = a.right() + 10 <= b.x || b.right() + 10 <= a.x ||
                           a.bottom() <= b.y || b.bottom() <= a.y;
        EXPECT_TRUE(apart) << events[i] << " and " << events[j] << " on " << activity;
      }
    }
  }
}

// One run of the parameterized test. Both drawings are handed to `check`, so a case can also prove
// that its input had the disagreement it is about.
struct Case {
  // Becomes part of the gtest test name, so it must be unique among the cases and made of letters,
  // digits and underscores.
  const char* name;
  std::string body;
  std::vector<std::string> warnings;  // each must be part of some warning
  // May be left empty; the general checks against the model still run.
  std::function<void(const Written& before, const Written& after)> check;
};

// Test listings name a case by its name, not by its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Builds a sequence flow, or a message flow when given that tag. Flows get no edge in the planes
// below, so the drawings consist of shapes alone.
std::string Flow(const std::string& id, const std::string& from, const std::string& to,
                 const char* tag = "sequenceFlow") {
  return std::string("<bpmn:") + tag + " id=\"" + id + "\" sourceRef=\"" + from +
         "\" targetRef=\"" + to + "\" />\n";
}

// Bank is drawn to the right of Shop and 50 lower. Their heights overlap, 0 to 200 against 50 to
// 250, which makes them side by side and not stacked.
const std::string kTwoPoolsBody =
    R"(<bpmn:collaboration id="C">
  <bpmn:participant id="Shop" name="Shop" processRef="PS" />
  <bpmn:participant id="Bank" name="Bank" processRef="PB" />)" +
    Flow("M1", "Pay", "Book", "messageFlow") + R"(</bpmn:collaboration>
<bpmn:process id="PS"><bpmn:startEvent id="S1" /><bpmn:task id="Pay" /><bpmn:endEvent id="E1" />)" +
    Flow("F1", "S1", "Pay") + Flow("F2", "Pay", "E1") + R"(</bpmn:process>
<bpmn:process id="PB"><bpmn:startEvent id="S2" /><bpmn:task id="Book" /><bpmn:endEvent id="E2" />)" +
    Flow("F3", "S2", "Book") + Flow("F4", "Book", "E2") + "</bpmn:process>\n" +
    Plane("C", Shape("Shop", 0, 0, 500, 200) + Shape("S1", 60, 80, 36, 36) +
                   Shape("Pay", 150, 60, 100, 80) + Shape("E1", 400, 80, 36, 36) +
                   Shape("Bank", 600, 50, 500, 200) + Shape("S2", 660, 130, 36, 36) +
                   Shape("Book", 750, 110, 100, 80) + Shape("E2", 1000, 130, 36, 36));

// Ends inside the process element: whoever uses it appends the closing tag and then a plane. It
// must stay above the bodies built from it, because globals of one source file are initialized in
// the order they are defined.
const std::string kLanesBody =
    R"(<bpmn:collaboration id="C"><bpmn:participant id="Office" processRef="P" /></bpmn:collaboration>
<bpmn:process id="P"><bpmn:laneSet id="LS">
  <bpmn:lane id="Front" name="Front"><bpmn:flowNodeRef>Start</bpmn:flowNodeRef><bpmn:flowNodeRef>Take</bpmn:flowNodeRef></bpmn:lane>
  <bpmn:lane id="Back" name="Back"><bpmn:flowNodeRef>Check</bpmn:flowNodeRef><bpmn:flowNodeRef>End</bpmn:flowNodeRef></bpmn:lane>
</bpmn:laneSet>
<bpmn:startEvent id="Start" /><bpmn:task id="Take" /><bpmn:task id="Check" /><bpmn:endEvent id="End" />)" +
    Flow("F1", "Start", "Take") + Flow("F2", "Take", "Check") + Flow("F3", "Check", "End");

// Check is drawn in the band of Front, although the file puts it in Back.
const std::string kNodeOutsideLaneBody =
    kLanesBody + "</bpmn:process>\n" +
    Plane("C", Shape("Office", 0, 0, 800, 300) + Shape("Front", 30, 0, 770, 150) +
                   Shape("Back", 30, 150, 770, 150) + Shape("Start", 80, 57, 36, 36) +
                   Shape("Take", 180, 35, 100, 80) + Shape("Check", 340, 35, 100, 80) +
                   Shape("End", 500, 207, 36, 36));

// Across frames Take (Front) and Check (Back); Within frames Take alone.
const std::string kGroupsBody =
    R"(<bpmn:collaboration id="C"><bpmn:participant id="Office" processRef="P" />
<bpmn:group id="Across" /><bpmn:group id="Within" /></bpmn:collaboration>)" +
    kLanesBody.substr(kLanesBody.find("</bpmn:collaboration>") + 21) + "</bpmn:process>\n" +
    Plane("C", Shape("Office", 0, 0, 800, 300) + Shape("Front", 30, 0, 770, 150) +
                   Shape("Back", 30, 150, 770, 150) + Shape("Start", 80, 57, 36, 36) +
                   Shape("Take", 180, 35, 100, 80) + Shape("Check", 340, 185, 100, 80) +
                   Shape("End", 500, 207, 36, 36) + Shape("Across", 160, 20, 300, 260) +
                   Shape("Within", 170, 25, 120, 100));

// Customer has no processRef and is drawn from x 100 to 250, too narrow for the three nodes its
// messages reach, which go from 60 to 400. End has no message flow, so it must not count towards
// the pool's span.
const std::string kBlackBoxBody =
    R"(<bpmn:collaboration id="C">
  <bpmn:participant id="Shop" processRef="P" /><bpmn:participant id="Customer" name="Customer" />)" +
    Flow("M1", "Customer", "Receive", "messageFlow") + Flow("M2", "Confirm", "Customer", "messageFlow") +
    Flow("M3", "Ship", "Customer", "messageFlow") + R"(</bpmn:collaboration>
<bpmn:process id="P"><bpmn:startEvent id="Receive" /><bpmn:task id="Confirm" /><bpmn:task id="Ship" /><bpmn:endEvent id="End" />)" +
    Flow("F1", "Receive", "Confirm") + Flow("F2", "Confirm", "Ship") + Flow("F3", "Ship", "End") +
    "</bpmn:process>\n" +
    Plane("C", Shape("Customer", 100, 0, 150, 60) + Shape("Shop", 0, 100, 600, 200) +
                   Shape("Receive", 60, 180, 36, 36) + Shape("Confirm", 150, 160, 100, 80) +
                   Shape("Ship", 300, 160, 100, 80) + Shape("End", 450, 180, 36, 36));

// Tasks A and B name category value CV of group G; nothing is drawn. Group
// Unknown names a value no element names.
const std::string kCategoryGroupBody =
    R"(<bpmn:category id="Cat"><bpmn:categoryValue id="CV" value="Checks" /><bpmn:categoryValue id="Other" /></bpmn:category>
<bpmn:process id="P"><bpmn:startEvent id="S" />
<bpmn:task id="A"><bpmn:categoryValueRef>CV</bpmn:categoryValueRef></bpmn:task>
<bpmn:task id="B"><bpmn:categoryValueRef>CV</bpmn:categoryValueRef></bpmn:task><bpmn:endEvent id="E" />
<bpmn:group id="G" categoryValueRef="CV" /><bpmn:group id="Unknown" categoryValueRef="Other" />)" +
    Flow("F1", "S", "A") + Flow("F2", "A", "B") + Flow("F3", "B", "E") + "</bpmn:process>\n";

// An activity with five boundary events, none of them drawn.
const std::string kBoundaryEventsBody =
    R"(<bpmn:process id="P"><bpmn:startEvent id="S" /><bpmn:task id="Work" /><bpmn:endEvent id="E" />
<bpmn:boundaryEvent id="B1" attachedToRef="Work" /><bpmn:boundaryEvent id="B2" attachedToRef="Work" />
<bpmn:boundaryEvent id="B3" attachedToRef="Work" /><bpmn:boundaryEvent id="B4" attachedToRef="Work" />
<bpmn:boundaryEvent id="B5" attachedToRef="Work" />)" +
    Flow("F1", "S", "Work") + Flow("F2", "Work", "E") + Flow("F3", "B1", "E") + "</bpmn:process>\n" +
    Plane("P", Shape("S", 60, 100, 36, 36) + Shape("Work", 200, 80, 100, 80) + Shape("E", 400, 100, 36, 36));

// The lane of lanes of the no-pool process: `parent` drawn small, its only
// child lane and both flow nodes not drawn.
const std::string kUndrawnChildLaneBody =
    R"(<bpmn:process id="P"><bpmn:laneSet id="LS"><bpmn:lane id="parent" name="parent">
  <bpmn:childLaneSet id="CLS"><bpmn:lane id="child" name="child">
    <bpmn:flowNodeRef>Start</bpmn:flowNodeRef><bpmn:flowNodeRef>Work</bpmn:flowNodeRef>
  </bpmn:lane></bpmn:childLaneSet></bpmn:lane></bpmn:laneSet>
<bpmn:startEvent id="Start" /><bpmn:task id="Work" />)" +
    Flow("F1", "Start", "Work") + "</bpmn:process>\n" +
    Plane("P", Shape("parent", 0, 480, 100, 41));

// A pool with a lane and a lane of two lanes, nothing drawn.
const std::string kNestedLanesBody =
    R"(<bpmn:collaboration id="C"><bpmn:participant id="Shop" processRef="P" /></bpmn:collaboration>
<bpmn:process id="P"><bpmn:laneSet id="LS">
  <bpmn:lane id="Sales" name="Sales"><bpmn:flowNodeRef>Start</bpmn:flowNodeRef></bpmn:lane>
  <bpmn:lane id="Stock" name="Stock"><bpmn:childLaneSet id="CLS">
    <bpmn:lane id="Pick" name="Pick"><bpmn:flowNodeRef>PickItems</bpmn:flowNodeRef></bpmn:lane>
    <bpmn:lane id="Pack" name="Pack"><bpmn:flowNodeRef>PackItems</bpmn:flowNodeRef></bpmn:lane>
  </bpmn:childLaneSet></bpmn:lane></bpmn:laneSet>
<bpmn:startEvent id="Start" /><bpmn:task id="PickItems" /><bpmn:task id="PackItems" />)" +
    Flow("F1", "Start", "PickItems") + Flow("F2", "PickItems", "PackItems") + "</bpmn:process>";

// Each entry gives the name, the body, the warnings wanted and the check, in the order of the
// fields of Case. An empty list of warnings asks for none but does not forbid them.
std::vector<Case> Cases() {
  return {
      {"PoolsSideBySideAreStackedInDrawnOrder", kTwoPoolsBody, {"<bpmn:participant id=\"Bank\""},
       [](const Written& before, const Written& after) {
         // Tests the input first: Bank starts at 50, above Shop's bottom at 200. Without this the
         // next line could pass on pools that were stacked from the start.
         EXPECT_LT(before.At("Bank").y, before.At("Shop").bottom());
         EXPECT_GE(after.At("Bank").y, after.At("Shop").bottom());
       }},
      {"NodeDrawnOutsideItsLaneIsLaidOutInIt", kNodeOutsideLaneBody,
       {"<bpmn:task id=\"Check\">: is drawn outside its lane \"Back\""},
       [](const Written& before, const Written& after) {
         // Check is drawn from y 35 to 115, while Back begins at 150.
         EXPECT_FALSE(Inside(before.At("Check"), before.At("Back")));
         EXPECT_TRUE(Inside(after.At("Check"), after.At("Back")));
       }},
      {"GroupAcrossLanesIsFittedAndOneWithinALaneStaysABox", kGroupsBody, {},
       [](const Written& before, const Written& after) {
         EXPECT_EQ(after.FramedBy("Across"), before.FramedBy("Across"));
         EXPECT_EQ(after.FramedBy("Within"), before.FramedBy("Within"));
         // Pins the set itself, as two empty sets would also be equal. Across spans 160 to 460 by
         // 20 to 280 and so holds Take and Check, but neither Start at x 80 nor End at x 500.
         EXPECT_EQ(before.FramedBy("Across"), (std::set<std::string>{"Check", "Take"}));
       }},
      {"BlackBoxPoolSpansTheEndsOfItsMessageFlowsApartFromTheNextPool", kBlackBoxBody, {},
       [](const Written&, const Written& after) {
         const Rect& customer = after.At("Customer");
         const Rect& shop = after.At("Shop");
         // The limits start at the wrong ends of the pool on purpose, so that the first node
         // inside it replaces both.
         double left = shop.right(), right = shop.x;
         for (const char* end : {"Receive", "Confirm", "Ship"}) {
           left = std::min(left, after.At(end).x);
           right = std::max(right, after.At(end).right());
         }
         // The left side reaches 80 out and the right side 50: the 30 more are the name band, the
         // same width the nested lanes case expects. Both ends stop at Shop's borders, so with
         // Shop at 50 and the leftmost end at 90 the pool starts at 50, not at 10.
         EXPECT_EQ(customer.x, std::max(shop.x, left - 80)) << "name band and margin";
         EXPECT_EQ(customer.right(), std::min(shop.right(), right + 50));
         EXPECT_LT(customer.width, shop.width) << "not the widest pool";
         EXPECT_GE(shop.y, customer.bottom() + 30) << "pools stand apart";
         for (const char* node : {"Receive", "Confirm", "Ship", "End"}) {
           EXPECT_TRUE(Inside(after.At(node), shop)) << node;
         }
       }},
      {"LanesStartAtTheNameBandsOfTheirPoolAndParent", kNestedLanesBody, {},
       [](const Written&, const Written& after) {
         const Rect& pool = after.At("Shop");
         for (const char* lane : {"Sales", "Stock", "Pick", "Pack"}) {
           // rfind with position 0 tests for a prefix. Pick and Pack begin with P and lie one
           // level down, so they start 60 from the pool's left border, one 30-unit band for the
           // pool and one for Stock; Sales and Stock start at 30.
           double depth = std::string(lane).rfind("P", 0) == 0 ? 1 : 0;
           EXPECT_EQ(after.At(lane).x, pool.x + 30 + 30 * depth) << lane;
           EXPECT_EQ(after.At(lane).right(), pool.right()) << lane;
         }
       }},
      {"UndrawnBoundaryEventsSpreadAlongTheBottomThenTheTop", kBoundaryEventsBody, {},
       [](const Written&, const Written& after) {
         CheckBoundaryEventsSpread(after);
         const Rect& work = after.At("Work");
         // Comes to 144: three events 36 wide with two gaps of 10 take 128, plus 8 at each end.
         // The activity is drawn 100 wide, so it must have grown.
         EXPECT_GE(work.width, 8 + 3 * 46 - 10 + 8) << "widened to hold three a border";
         int on_top = 0;
         for (const char* event : {"B1", "B2", "B3", "B4", "B5"}) {
           // Adds 1 for each event whose middle, 18 below its top, lies on the upper border. Five
           // events with three on the bottom leave two for the top.
           on_top += after.At(event).y + 18 == work.y;
         }
         EXPECT_EQ(on_top, 2);
         EXPECT_EQ(after.At("B1").y + 18, work.bottom()) << "the bottom first";
       }},
      {"UndrawnGroupIsDrawnAroundTheElementsNamingItsCategoryValue", kCategoryGroupBody,
       {"<bpmn:group id=\"Unknown\">: has no shape and no element names its category value"},
       [](const Written&, const Written& after) {
         // Asks for both members but allows more: the frame is a rectangle and may take in a
         // neighbouring node.
         const std::set<std::string> framed = after.FramedBy("G");
         EXPECT_TRUE(framed.count("A") && framed.count("B")) << "both members inside";
         EXPECT_FALSE(after.bounds.count("Unknown")) << "members unknown: not drawn";
       }},
      {"LaneOfLanesEnclosesItsUndrawnChild", kUndrawnChildLaneBody, {},
       [](const Written&, const Written& after) {
         // Goes through At for both lanes, so it also fails if the child is still without a shape
         // after writing.
         EXPECT_TRUE(Inside(after.At("child"), after.At("parent")));
       }},
  };
}

class BpmnModelGeometry : public ::testing::TestWithParam<Case> {};

// Takes one case through reading, layout, writing and reading again, then compares the input's
// drawing with the one written.
TEST_P(BpmnModelGeometry, WrittenDrawingAgreesWithTheModel) {
  const Case& test_case = GetParam();
  std::string text = Definitions(test_case.body);
  BpmnDocument document = BpmnDocument::Parse(text, "case.bpmn");
  for (const std::string& wanted : test_case.warnings) {
    bool found = false;
    for (const std::string& warning : document.warnings()) {
      // A warning needs to contain the wanted text somewhere, so its position or other wording may
      // change freely.
      found = found || warning.find(wanted) != std::string::npos;
    }
    EXPECT_TRUE(found) << "no warning with: " << wanted;
  }
  testing::ScriptedMessageBox box({kAnswerYes});
  DocumentLayout layout = LayOutDocument(document.store(), {{}, 1}, box);
  // Stops here on a failed layout, since the comparisons after it would say nothing about the
  // geometry.
  ASSERT_TRUE(layout.all_ok());
  std::string written_text = document.Write(layout.laid_out);
  // Checks that the reader accepts the writer's output. The parsed document is dropped; the
  // geometry is taken from the text below.
  EXPECT_NO_THROW(BpmnDocument::Parse(written_text, "written.bpmn"));
  Written before(text);
  Written after(written_text);
  // Applied to the written drawing alone: the input of several cases breaks these rules on
  // purpose.
  CheckAgreesWithModel(after);
  if (test_case.check) test_case.check(before, after);
}

INSTANTIATE_TEST_SUITE_P(Cases, BpmnModelGeometry, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           // Replaces gtest's running numbers, so a failing run shows the case's
                           // name and a filter can pick it.
                           return std::string(info.param.name);
                         });

// Where the layout changed nothing, every shape is written as drawn, also
// where the layout was given pools stacked and nodes moved into their lanes,
// and a node the file does not draw is written where the reader placed it,
// so that the file written reads back as the same store.
TEST(BpmnModelGeometry, DiagramNotLaidOutKeepsItsDrawing) {
  std::string undrawn = kTwoPoolsBody;
  // Inserts a task without a shape into Bank's process by replacing zero characters before E2. If
  // the end event's text in kTwoPoolsBody changes, find returns npos and replace throws.
  undrawn.replace(undrawn.find("<bpmn:endEvent id=\"E2\" />"), 0, "<bpmn:task id=\"Extra\" />");
  for (const std::string& body : {kTwoPoolsBody, kNodeOutsideLaneBody, undrawn}) {
    std::string text = Definitions(body);
    BpmnDocument document = BpmnDocument::Parse(text, "case.bpmn");
    Written before(text);
    std::string written = document.Write(document.store());
    // Compares whole stores, which also covers Extra: it has no box in the input, so the loop
    // below does not reach it.
    EXPECT_EQ(BpmnDocument::Parse(written, "again.bpmn").store(), document.store());
    Written after(written);
    for (const auto& [id, box] : before.bounds) {
      const Rect& written = after.At(id);
      // Exact comparison of doubles is meant: a shape that was not laid out must come back with
      // the numbers it had, not with rounded ones.
      EXPECT_TRUE(written.x == box.x && written.y == box.y && written.width == box.width &&
                  written.height == box.height)
          << id;
    }
  }
}

// The text of `file` with every diagram element removed, as a file from a
// tool that writes no drawing.
std::string WithoutDiagrams(const std::string& text) {
  // Returns an empty string if the text is not well-formed XML.
  pugi::xml_document xml;
  // pugixml drops the XML declaration by default; the extra flag keeps it in the tree.
  if (!xml.load_string(text.c_str(), pugi::parse_default | pugi::parse_declaration)) return "";
  pugi::xml_node root = xml.document_element();
  // The diagrams are gathered first and removed afterwards, as removing a node while walking its
  // siblings would break the iteration.
  std::vector<pugi::xml_node> diagrams;
  for (pugi::xml_node child : root.children()) {
    if (Local(child.name()) == "BPMNDiagram") diagrams.push_back(child);
  }
  for (pugi::xml_node diagram : diagrams) root.remove_child(diagram);
  std::ostringstream out;
  xml.save(out);
  return out.str();
}

// Every corpus file (the own and, when present, the shared one), as drawn
// and stripped of its drawing, laid out in all its diagrams: the drawing
// written agrees with the model.
TEST(BpmnModelGeometry, CorpusFilesAndStrippedCopiesAgreeWithTheirModel) {
  // Counts runs, two for each corpus file.
  int files = 0;
  for (const std::filesystem::path& path : kovdgm::testing::CorpusFiles()) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream read;
    read << in.rdbuf();
    for (bool stripped : {false, true}) {
      std::string text = stripped ? WithoutDiagrams(read.str()) : read.str();
      // Adds the file name and the variant to each failure, since the checks themselves name just
      // element ids.
      SCOPED_TRACE(path.filename().string() + (stripped ? " without DI" : ""));
      BpmnDocument document = BpmnDocument::Parse(text, path.string());
      testing::ScriptedMessageBox box({kAnswerYes});
      DocumentLayout layout = LayOutDocument(document.store(), {{}, 1}, box);
      Written after(document.Write(layout.laid_out));
      CheckAgreesWithModel(after);
      // A file's own drawing may have events on a side border, which this check rejects. In a
      // stripped copy no position comes from the file.
      if (stripped) CheckBoundaryEventsSpread(after);
      ++files;
    }
  }
  // Without this the test would pass when the corpus directory is empty or not found.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace kovdgm::host
