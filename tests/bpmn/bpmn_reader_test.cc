// Tests of reading BPMN files into the store: type codes, ids, lanes,
// diagrams per plane and sub-process, boundary events, groups, undrawn
// elements, and what bad input gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bpmn_test_support.h"
#include "bpmn/bpmn_document.h"
#include "store/document_error.h"
#include "kovdgm/host_model.h"

namespace kovdgm::host {
namespace {

using bpmn_testing::Definitions;
using bpmn_testing::DiagramOf;
using bpmn_testing::MutableSymbolOf;
using bpmn_testing::Plane;
using bpmn_testing::Shape;
using bpmn_testing::SymbolOf;

// One row of the mapping table: the element's local tag name, and the type code and default width
// and height it must get when no shape gives it a size.
struct KindCase {
  const char* tag;
  int32_t type;
  int32_t width;
  int32_t height;
};

TEST(BpmnReader, MapsElementKindsToTypeCodesAndDefaultSizes) {
  // Start events have a type code of their own, while intermediate and end events share
  // kTypeEvent. Plain tasks, call activities, sub-processes and transactions are alike to the
  // layout: kTypeActivity at 100 by 80.
  const KindCase cases[] = {
      {"startEvent", kTypeStartSymbol, 36, 36},
      {"task", kTypeActivity, 100, 80},
      {"userTask", kTypeActivity, 100, 80},
      {"callActivity", kTypeActivity, 100, 80},
      {"subProcess", kTypeActivity, 100, 80},
      {"transaction", kTypeActivity, 100, 80},
      {"intermediateCatchEvent", kTypeEvent, 36, 36},
      {"intermediateThrowEvent", kTypeEvent, 36, 36},
      {"endEvent", kTypeEvent, 36, 36},
      {"exclusiveGateway", kTypeGateway, 50, 50},
      {"eventBasedGateway", kTypeGateway, 50, 50},
      {"dataObjectReference", kTypeArtifact, 36, 50},
      {"dataStoreReference", kTypeArtifact, 36, 50},
      {"textAnnotation", kTypeArtifact, 100, 30},
  };
  // All kinds go into one process without any diagram interchange, so the sizes checked below can
  // come from nowhere but the reader's defaults.
  std::string body = R"(<bpmn:process id="Process_1">)";
  for (const KindCase& c : cases) {
    // The id is the tag plus "_1", such as "task_1". Tags are distinct in the table, which keeps
    // the ids distinct too; a repeated id would make Parse throw.
    body += std::string("<bpmn:") + c.tag + " id=\"" + c.tag + "_1\" />";
  }
  body += "</bpmn:process>";
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "kinds.bpmn");
  for (const KindCase& c : cases) {
    // The loop rebuilds the same id to find the symbol, so the naming here must stay in step with
    // the loop that wrote the elements.
    const Symbol& symbol = SymbolOf(document, document.store(), std::string(c.tag) + "_1");
    // The tag is streamed into the message because one failed row does not stop the others, and
    // the values alone would not tell which row it was.
    EXPECT_EQ(symbol.type, c.type) << c.tag;
    EXPECT_EQ(symbol.size, (Pair32{c.width, c.height})) << c.tag;
  }
}

// Shared by the tests on numbering, nested lanes and placing. Pool_A has a process with lanes two
// levels deep and Pool_B has none. Lane_Bottom names a node that does not exist, and
// Task_Unassigned is named by no lane. There are no shapes, so all positions are the reader's own.
// Adding an element here shifts the symbol numbers that the numbering test expects.
constexpr char kCollaboration[] = R"(
<bpmn:collaboration id="Collaboration_1">
  <bpmn:participant id="Pool_A" name="Sales" processRef="Process_A" />
  <bpmn:participant id="Pool_B" name="Customer" />
  <bpmn:messageFlow id="Message_1" sourceRef="Task_1" targetRef="Pool_B" />
</bpmn:collaboration>
<bpmn:process id="Process_A">
  <bpmn:laneSet id="LaneSet_1">
    <bpmn:lane id="Lane_Top" name="Top">
      <bpmn:childLaneSet id="LaneSet_2">
        <bpmn:lane id="Lane_Top_1"><bpmn:flowNodeRef>Start_1</bpmn:flowNodeRef></bpmn:lane>
        <bpmn:lane id="Lane_Top_2"><bpmn:flowNodeRef>Task_1</bpmn:flowNodeRef></bpmn:lane>
      </bpmn:childLaneSet>
    </bpmn:lane>
    <bpmn:lane id="Lane_Bottom">
      <bpmn:flowNodeRef>End_1</bpmn:flowNodeRef>
      <bpmn:flowNodeRef>Missing_Node</bpmn:flowNodeRef>
    </bpmn:lane>
  </bpmn:laneSet>
  <bpmn:startEvent id="Start_1" name="Order in" />
  <bpmn:task id="Task_1" name="Check" />
  <bpmn:task id="Task_Unassigned" />
  <bpmn:endEvent id="End_1" />
  <bpmn:sequenceFlow id="Flow_1" sourceRef="Start_1" targetRef="Task_1" />
  <bpmn:sequenceFlow id="Flow_2" sourceRef="Task_1" targetRef="End_1" />
</bpmn:process>)";

TEST(BpmnReader, NumbersMappedElementsInDocumentOrderAndMapsThemBack) {
  BpmnDocument document = BpmnDocument::Parse(Definitions(kCollaboration), "c.bpmn");
  // The expected numbering: the collaboration's pools and message flow, then the process's
  // innermost lanes, its flow nodes and its flows. Lane_Top is left out because it holds other
  // lanes, and it takes up no number.
  const std::vector<std::string> order = {
      "Pool_A", "Pool_B", "Message_1", "Lane_Top_1", "Lane_Top_2", "Lane_Bottom",
      "Start_1", "Task_1", "Task_Unassigned", "End_1", "Flow_1", "Flow_2"};
  // Fatal on purpose: the next line indexes the first diagram, and the loop below indexes symbols
  // by the length of the expected list.
  ASSERT_EQ(document.store().diagrams().size(), 1u);
  const Diagram& diagram = document.store().diagrams()[0];
  ASSERT_EQ(diagram.symbols.size(), order.size());
  for (size_t i = 0; i < order.size(); ++i) {
    // Numbers start at 1 and have no gaps, so the symbol at index i has id i + 1: Pool_A is 1 and
    // Flow_2 is 12. This leaves 0 free to mean that an element has no symbol.
    EXPECT_EQ(diagram.symbols[i].id, static_cast<int32_t>(i + 1)) << order[i];
    // The mapping is checked both ways, from number to element id and back, since results of the
    // layout are numbers that must find their elements again.
    EXPECT_EQ(document.ElementId(diagram.symbols[i].id), order[i]);
    EXPECT_EQ(document.SymbolId(order[i]), static_cast<int32_t>(i + 1));
  }
  const Symbol& flow = SymbolOf(document, document.store(), "Flow_1");
  EXPECT_EQ(flow.type, kTypeSequenceConnection);
  // Ends of a flow are held as symbol numbers, not as element ids. Start_1 is seventh in the list,
  // so the origin of Flow_1 is 7 and its destination, Task_1, is 8.
  EXPECT_EQ(flow.origin, document.SymbolId("Start_1"));
  EXPECT_EQ(flow.destination, document.SymbolId("Task_1"));
  const Symbol& message = SymbolOf(document, document.store(), "Message_1");
  EXPECT_EQ(message.type, kTypeMessageConnection);
  // A message flow may end at a pool itself, so a participant's symbol has to be a valid
  // destination just as a flow node's is.
  EXPECT_EQ(message.destination, document.SymbolId("Pool_B"));
  EXPECT_EQ(document.SymbolId("Lane_Top"), 0) << "a lane holding lanes is no symbol";
  // An unknown number gives an empty string rather than an exception, the counterpart of SymbolId
  // giving 0 for an element without a symbol.
  EXPECT_EQ(document.ElementId(999), "");
}

TEST(BpmnReader, NestedLanesGiveTheirInnermostLanesWithTheirPool) {
  BpmnDocument document = BpmnDocument::Parse(Definitions(kCollaboration), "c.bpmn");
  // The pool is looked up by its participant id, since it is the participant and not the process
  // Process_A that becomes the pool's symbol.
  int32_t pool = document.SymbolId("Pool_A");
  for (const char* lane : {"Lane_Top_1", "Lane_Top_2", "Lane_Bottom"}) {
    const Symbol& symbol = SymbolOf(document, document.store(), lane);
    EXPECT_EQ(symbol.type, kTypeSwimlane) << lane;
    // Lane_Top_1 and Lane_Top_2 sit inside Lane_Top, which has no symbol, so they must point at
    // the pool directly and not at the lane between.
    EXPECT_EQ(symbol.pool, pool) << lane;
  }
  // A lane naming a missing node is tolerated with a warning, unlike a flow's missing sourceRef,
  // which refuses the file. The count of one also shows that Task_Unassigned, which no lane names,
  // is no cause for a warning.
  ASSERT_EQ(document.warnings().size(), 1u);
  EXPECT_NE(document.warnings()[0].find("Missing_Node"), std::string::npos);
}

// The band of a lane as the layout reads it: bottom - height .. bottom.
bool InBand(const Symbol& lane, int32_t y) {
  // A symbol's position is its lower right corner, so the upper edge is position minus height. A
  // lane drawn at y 100 with height 200 has position[1] 300 and the band 100 to 300. Both ends
  // count as inside, so a y on the border of two touching lanes is in both.
  return y >= lane.position[1] - lane.size[1] && y <= lane.position[1];
}

// The first lane in store order whose band holds y, as the layout files it.
std::string LaneAt(const BpmnDocument& document, int32_t y) {
  // Looks at the first diagram alone, which suffices for the documents used here. Store order
  // matters where bands touch: with bands 100 to 300 and 300 to 500, a y of 300 gives the first
  // lane.
  for (const Symbol& symbol : document.store().diagrams()[0].symbols) {
    if (symbol.type == kTypeSwimlane && InBand(symbol, y)) return document.ElementId(symbol.id);
  }
  // An empty string stands for no lane at that height. It equals no expected lane id, so such a
  // node fails the comparison in the calling test.
  return "";
}

TEST(BpmnReader, UndrawnFlowNodesStartInsideTheBandOfTheirLane) {
  BpmnDocument document = BpmnDocument::Parse(Definitions(kCollaboration), "c.bpmn");
  // The pairs give a node and the lane whose band must hold it. With no shapes in the document,
  // the lane bands themselves are laid out by the reader as well.
  const std::pair<const char*, const char*> expected[] = {
      {"Start_1", "Lane_Top_1"},
      {"Task_1", "Lane_Top_2"},
      {"End_1", "Lane_Bottom"},
      {"Task_Unassigned", "Lane_Top_1"},  // named by no lane: the pool's first lane
  };
  for (const auto& [node, lane] : expected) {
    const Symbol& symbol = SymbolOf(document, document.store(), node);
    // The y taken is the node's lower edge, because position is the lower right corner. That edge
    // decides which lane the node is filed under.
    EXPECT_EQ(LaneAt(document, symbol.position[1]), lane) << node;
  }
  const Symbol& pool_a = SymbolOf(document, document.store(), "Pool_A");
  const Symbol& pool_b = SymbolOf(document, document.store(), "Pool_B");
  // The right side is the upper edge of Pool_B. The comparison is strict, so the two pools may not
  // even share a border line; there must be a gap between them.
  EXPECT_LT(pool_a.position[1], pool_b.position[1] - pool_b.size[1]) << "pools stacked in order";
  // The first and the last of the pool's lanes are checked against its lower and upper edges,
  // which bounds the stack of lanes from above and below.
  for (const char* lane : {"Lane_Top_1", "Lane_Bottom"}) {
    const Symbol& symbol = SymbolOf(document, document.store(), lane);
    EXPECT_LE(symbol.position[1], pool_a.position[1]) << lane;
    EXPECT_GE(symbol.position[1] - symbol.size[1], pool_a.position[1] - pool_a.size[1]) << lane;
  }
}

TEST(BpmnReader, UndrawnNodeOfADrawnLaneStartsInThatLaneRightOfItsShapes) {
  // Both lanes and one task have shapes and the other task has none. Shape takes x, y, width and
  // height, so Lane_1 covers y 100 to 300 and Lane_2 covers 300 to 500. The missing task has to
  // fit into a drawing that is already fixed.
  std::string body = R"(
<bpmn:collaboration id="C"><bpmn:participant id="Pool" processRef="P" /></bpmn:collaboration>
<bpmn:process id="P">
  <bpmn:laneSet id="LS">
    <bpmn:lane id="Lane_1"><bpmn:flowNodeRef>Drawn</bpmn:flowNodeRef></bpmn:lane>
    <bpmn:lane id="Lane_2"><bpmn:flowNodeRef>Undrawn</bpmn:flowNodeRef></bpmn:lane>
  </bpmn:laneSet>
  <bpmn:task id="Drawn" /><bpmn:task id="Undrawn" />
</bpmn:process>)" + Plane("C", Shape("Pool", 100, 100, 800, 400) + Shape("Lane_1", 130, 100, 770, 200) +
                                Shape("Lane_2", 130, 300, 770, 200) + Shape("Drawn", 200, 150, 100, 80));
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "partial.bpmn");
  const Symbol& drawn = SymbolOf(document, document.store(), "Drawn");
  // Bounds in the file give the upper left corner and the store keeps the lower right one: x 200 +
  // 100 = 300 and y 150 + 80 = 230. A drawn shape keeps its place though another node had to be
  // placed.
  EXPECT_EQ(drawn.position, (Pair32{300, 230}));
  EXPECT_EQ(drawn.size, (Pair32{100, 80}));
  const Symbol& undrawn = SymbolOf(document, document.store(), "Undrawn");
  // The lanes share the line y = 300, and LaneAt would give Lane_1 there. The undrawn task's lower
  // edge must therefore lie below 300 and at most at 500.
  EXPECT_EQ(LaneAt(document, undrawn.position[1]), "Lane_2");
}

TEST(BpmnReader, BoundaryEventsAreNoSymbolsAndTheirFlowsStartAtTheActivity) {
  // Timeout sits on the edge of Work and is the source of F2. The layout knows no symbols attached
  // to others, so the reader has to give F2 another origin.
  std::string body = R"(
<bpmn:process id="P">
  <bpmn:startEvent id="Start" />
  <bpmn:task id="Work" />
  <bpmn:boundaryEvent id="Timeout" attachedToRef="Work" />
  <bpmn:endEvent id="Late" />
  <bpmn:sequenceFlow id="F1" sourceRef="Start" targetRef="Work" />
  <bpmn:sequenceFlow id="F2" sourceRef="Timeout" targetRef="Late" />
</bpmn:process>)";
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "boundary.bpmn");
  // The event has no symbol number of its own, so code that follows a flow through the store never
  // meets it as an end.
  EXPECT_EQ(document.SymbolId("Timeout"), 0);
  const Symbol& flow = SymbolOf(document, document.store(), "F2");
  // The flow leaves Timeout in the file but starts at the activity that Timeout is attached to.
  // Without this step its origin would name no symbol.
  EXPECT_EQ(flow.origin, document.SymbolId("Work"));
  EXPECT_EQ(flow.destination, document.SymbolId("Late"));
}

TEST(BpmnReader, GroupsFrameTheFlowNodesInsideTheirShape) {
  // Group_1 spans x 80 to 320 and y 80 to 200. Inside_1 (100 to 200, 100 to 180) and Inside_2 (250
  // to 300, 115 to 165) lie within it, while Outside starts at x 400. Group_Of_Note surrounds the
  // annotation alone, Group_Of_Nothing surrounds empty space, and Group_Undrawn has no shape.
  std::string body = R"(
<bpmn:process id="P">
  <bpmn:task id="Inside_1" /><bpmn:exclusiveGateway id="Inside_2" /><bpmn:task id="Outside" />
  <bpmn:textAnnotation id="Note" />
  <bpmn:group id="Group_1" />
  <bpmn:group id="Group_Undrawn" />
  <bpmn:group id="Group_Of_Note" />
  <bpmn:group id="Group_Of_Nothing" />
</bpmn:process>)" + Plane("P", Shape("Inside_1", 100, 100, 100, 80) + Shape("Inside_2", 250, 115, 50, 50) +
                                Shape("Outside", 400, 100, 100, 80) + Shape("Note", 120, 320, 100, 30) +
                                Shape("Group_1", 80, 80, 240, 120) +
                                Shape("Group_Of_Note", 100, 300, 150, 70) +
                                Shape("Group_Of_Nothing", 600, 300, 100, 100));
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "groups.bpmn");
  const Symbol& group = SymbolOf(document, document.store(), "Group_1");
  EXPECT_EQ(group.type, kTypeGroupBox);
  // Membership comes from geometry, as the groups name no members in the file. The members are
  // listed in document order as symbol numbers, and the vector comparison fails if that order
  // changes.
  EXPECT_EQ(group.frames, (std::vector<int32_t>{document.SymbolId("Inside_1"),
                                                document.SymbolId("Inside_2")}));
  EXPECT_EQ(document.SymbolId("Group_Undrawn"), 0);
  // One warning in all: for the group without a shape, whose members cannot be found. The groups
  // around the note and around nothing are left out of the layout without a warning.
  ASSERT_EQ(document.warnings().size(), 1u);
  EXPECT_NE(document.warnings()[0].find("Group_Undrawn"), std::string::npos);
  // A group holding an artifact (placed after the layout) and one holding
  // nothing are no group boxes for the layout; a picture of the document
  // draws them, the first framing its artifact.
  EXPECT_EQ(document.SymbolId("Group_Of_Note"), 0);
  // An empty group has nothing to frame, so the layout would have no extent to give it.
  EXPECT_EQ(document.SymbolId("Group_Of_Nothing"), 0);
  std::vector<std::vector<int32_t>> pictured;
  // Kept in a named variable because FindDiagram gives a pointer into the store. Called on a
  // temporary in the loop header, the store could be destroyed before the loop runs.
  const DiagramStore written = document.WrittenStore(document.store());
  for (const Symbol& symbol : written.FindDiagram(1)->symbols) {
    // Frames are gathered in store order, so the comparison below covers the number of group
    // boxes, their order and the members of each at once.
    if (symbol.type == kTypeGroupBox) pictured.push_back(symbol.frames);
  }
  // Three boxes, in document order: Group_1 with its two nodes, the note's group with the note,
  // and the empty one with no members. Group_Undrawn is missing here as well, since it has no
  // place to be drawn at.
  EXPECT_EQ(pictured, (std::vector<std::vector<int32_t>>{
                          {document.SymbolId("Inside_1"), document.SymbolId("Inside_2")},
                          {document.SymbolId("Note")},
                          {}}));
}

TEST(BpmnReader, ExpandedSubProcessesAreDiagramsOfTheirOwn) {
  // Four ways for a sub-process to appear: Open is drawn expanded, Nested inside it has no shape
  // at all, Closed is drawn collapsed, and Drilled is collapsed on the main plane but has a plane
  // of its own in a second diagram.
  std::string body = R"(
<bpmn:process id="P" name="Main">
  <bpmn:startEvent id="Start" />
  <bpmn:subProcess id="Open" name="Open one">
    <bpmn:startEvent id="Inner_Start" />
    <bpmn:subProcess id="Nested"><bpmn:task id="Deep" /></bpmn:subProcess>
  </bpmn:subProcess>
  <bpmn:subProcess id="Closed"><bpmn:task id="Hidden" /></bpmn:subProcess>
  <bpmn:subProcess id="Drilled"><bpmn:task id="On_Own_Plane" /></bpmn:subProcess>
</bpmn:process>
)" + Plane("P", Shape("Start", 100, 100, 36, 36) + Shape("Open", 200, 50, 400, 250, " isExpanded=\"true\"") +
                Shape("Inner_Start", 230, 100, 36, 36) + Shape("Closed", 700, 100, 100, 80) +
                Shape("Drilled", 900, 100, 100, 80)) +
      R"(<bpmndi:BPMNDiagram id="D2"><bpmndi:BPMNPlane id="P2" bpmnElement="Drilled">)" +
      Shape("On_Own_Plane", 100, 100, 100, 80) + "</bpmndi:BPMNPlane></bpmndi:BPMNDiagram>";
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "subs.bpmn");
  const std::vector<Diagram>& diagrams = document.store().diagrams();
  // Planes of the file come first: the main process is 1 and Drilled's plane is 2. The expanded
  // sub-processes follow, Open as 3 and Nested as 4. Fatal, because the names are read by index
  // below.
  ASSERT_EQ(diagrams.size(), 4u);
  // A diagram takes the name of the process or sub-process it shows. Index 2 is diagram number 3,
  // as numbers start at 1 and indexes at 0.
  EXPECT_EQ(diagrams[0].name, "Main");
  EXPECT_EQ(diagrams[2].name, "Open one");
  // The numbers are diagram numbers, with 0 for an element in no diagram. Hidden gets 0 because
  // Closed is drawn collapsed and has no plane that would show its content.
  const std::pair<const char*, int32_t> expected[] = {
      {"Start", 1}, {"Open", 1}, {"Closed", 1}, {"Drilled", 1}, {"On_Own_Plane", 2},
      {"Inner_Start", 3}, {"Nested", 3}, {"Deep", 4}, {"Hidden", 0}};
  for (const auto& [id, number] : expected) EXPECT_EQ(DiagramOf(document, id), number) << id;
  const Symbol& deep = SymbolOf(document, document.store(), "Deep");
  const Symbol& open = SymbolOf(document, document.store(), "Open");
  // Open's shape ends at x 200 + 400 = 600 and y 50 + 250 = 300. Deep has no shape, so its lower
  // right corner is chosen by the reader and must not go beyond that point, although Deep is in
  // another diagram than Open.
  EXPECT_LE(deep.position[0], open.position[0]) << "undrawn content starts inside its sub-process";
  EXPECT_LE(deep.position[1], open.position[1]);
  // Leaving out Closed's content costs a warning, so the loss is not silent. Nested and Deep are
  // undrawn too, but they are placed and bring no warning.
  ASSERT_EQ(document.warnings().size(), 1u);
  EXPECT_NE(document.warnings()[0].find("Closed"), std::string::npos);
}

TEST(BpmnReader, ReadsIso88591NamesIntoUtf8) {
  // The literal is split after \xFC because a hex escape takes in all hex digits that follow, and
  // the f and e of "fen" are such digits. The elements use a default namespace in place of the
  // bpmn prefix, which the reader must take as equal.
  std::string text =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<definitions xmlns=\"http://www.omg.org/spec/BPMN/20100524/MODEL\" id=\"D\">"
      "<process id=\"P\"><task id=\"T\" name=\"Pr\xFC" "fen\" /></process></definitions>";
  BpmnDocument document = BpmnDocument::Parse(text, "latin1.bpmn");
  // Byte FC is U+00FC, which UTF-8 writes as the two bytes C3 BC. Names in the store are UTF-8
  // whatever the encoding of the file.
  EXPECT_EQ(SymbolOf(document, document.store(), "T").name, "Pr\xC3\xBC" "fen");
}

TEST(BpmnReader, Iso88591DiagramNamesAreConvertedToUtf8Too) {
  // The name stands on the process here, so it reaches the store as a diagram's name and not as a
  // symbol's. No split is needed after \xFC, since r is no hex digit.
  std::string text =
      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
      "<definitions xmlns=\"http://www.omg.org/spec/BPMN/20100524/MODEL\" id=\"D\">"
      "<process id=\"P\" name=\"Bestellungseingang f\xFCr Kunden\"><task id=\"T\" /></process></definitions>";
  BpmnDocument document = BpmnDocument::Parse(text, "latin1.bpmn");
  EXPECT_EQ(document.store().diagrams()[0].name, "Bestellungseingang f\xC3\xBCr Kunden");
}

// One way for a boundary event to lead to no activity. The fragment must define an event with the
// id B, as the flow in the test starts there and the warning is looked for under that id.
struct AttachCase {
  const char* name;
  const char* events;  // boundary events and what they name
};

TEST(BpmnReader, BoundaryEventNotAttachedToAnActivityIsLeftAloneInsteadOfRecursingForever) {
  // Finding the activity means following attachedToRef. From B to B, or from B to B2 and back,
  // that walk would have no end, and with the gateway it ends at something that is no activity.
  // All three ids exist, so this is no unknown reference, which would be refused with an error.
  const AttachCase cases[] = {
      {"itself", R"(<bpmn:boundaryEvent id="B" attachedToRef="B" />)"},
      {"a cycle", R"(<bpmn:boundaryEvent id="B" attachedToRef="B2" />
                     <bpmn:boundaryEvent id="B2" attachedToRef="B" />)"},
      {"a gateway", R"(<bpmn:boundaryEvent id="B" attachedToRef="G" />)"},
  };
  for (const AttachCase& c : cases) {
    // The task T and the gateway G surround every case, so that the target of F exists and the
    // start of F is the one thing in doubt.
    std::string body = std::string(R"(<bpmn:process id="P"><bpmn:task id="T" />
      <bpmn:exclusiveGateway id="G" />)") + c.events +
                       R"(<bpmn:sequenceFlow id="F" sourceRef="B" targetRef="T" /></bpmn:process>)";
    BpmnDocument document = BpmnDocument::Parse(Definitions(body), "attach.bpmn");
    // Joined into one text because the cycle case has two such events, and the position of B's
    // warning in the list is not fixed.
    std::string all;
    for (const std::string& warning : document.warnings()) all += warning + "\n";
    EXPECT_NE(all.find("<bpmn:boundaryEvent id=\"B\">: attachedToRef"), std::string::npos)
        << c.name << ":\n" << all;
    // With no activity behind B the flow has nowhere to start, so it gets no symbol rather than
    // one with an origin of 0.
    EXPECT_EQ(document.SymbolId("F"), 0) << c.name;
    // Writing goes over the document's elements again and has to cope with the same loop. A
    // document that was read must be writable even when parts of it were left out of the layout.
    EXPECT_NO_THROW(document.Write(document.store())) << c.name;
  }
}

TEST(BpmnReader, AssociationToAFlowIsLeftToTheWriterWhateverTheDocumentOrder) {
  // The association A ends at the flow F, not at a node. A connection symbol takes symbols of
  // nodes as its ends, so this one is kept out of the store.
  const std::string flow = R"(<bpmn:sequenceFlow id="F" sourceRef="S" targetRef="T" />)";
  const std::string note = R"(<bpmn:textAnnotation id="N" /><bpmn:association id="A" sourceRef="N" targetRef="F" />)";
  const std::string nodes = R"(<bpmn:startEvent id="S" /><bpmn:task id="T" />)";
  // The two orders put F once before and once after the association that refers to it. A reader
  // that decided while still collecting elements would judge them differently.
  for (const std::string& content : {nodes + flow + note, nodes + note + flow}) {
    BpmnDocument document =
        BpmnDocument::Parse(Definitions("<bpmn:process id=\"P\">" + content + "</bpmn:process>"), "a.bpmn");
    // A must have no symbol in either order, while F itself stays an ordinary connection of the
    // layout.
    EXPECT_EQ(document.SymbolId("A"), 0) << content;
    EXPECT_NE(document.SymbolId("F"), 0) << content;
    std::string written = document.Write(document.store());
    // The edge is produced in the written text even though the store does not hold it, and the
    // search string demands a waypoint directly inside it.
    EXPECT_NE(written.find("bpmnElement=\"A\"><di:waypoint"), std::string::npos) << written;
  }
}

TEST(BpmnReader, FlowNodeRefWithSurroundingBlanksNamesItsNode) {
  // The reference stands on a line of its own, with line breaks and spaces around it, as a
  // formatted file has it. Taken literally, the text would name no node.
  std::string body = R"(
<bpmn:collaboration id="C"><bpmn:participant id="Pool" processRef="P" /></bpmn:collaboration>
<bpmn:process id="P"><bpmn:laneSet id="LS">
  <bpmn:lane id="Lane_1" />
  <bpmn:lane id="Lane_2"><bpmn:flowNodeRef>
    Task_1
  </bpmn:flowNodeRef></bpmn:lane>
</bpmn:laneSet><bpmn:task id="Task_1" /></bpmn:process>)";
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "blanks.bpmn");
  // The streamed expression is evaluated only if the check fails, so indexing the first warning
  // does not touch an empty list.
  EXPECT_TRUE(document.warnings().empty()) << document.warnings()[0];
  const Symbol& task = SymbolOf(document, document.store(), "Task_1");
  // Lane_1 comes first and names nothing. If the reference were not understood, the task would
  // fall into the pool's first lane, so landing in Lane_2 proves that it was.
  EXPECT_EQ(LaneAt(document, task.position[1]), "Lane_2");
}

TEST(BpmnReader, GroupShapeWithoutBoundsIsNotLaidOutAndKeptAsItIs) {
  // Held as one string because the test later searches the written text for exactly these
  // characters.
  const std::string group_shape = R"(<bpmndi:BPMNShape id="G_di" bpmnElement="G" />)";
  // The group lies in an expanded sub-process, so it is dealt with in that sub-process's diagram
  // and not in the main one. It has a shape, but a shape without bounds encloses nothing.
  std::string body = R"(<bpmn:process id="P"><bpmn:subProcess id="Sub"><bpmn:task id="In" />
<bpmn:group id="G" /></bpmn:subProcess></bpmn:process>)" +
                     Plane("P", Shape("Sub", 100, 100, 300, 200, " isExpanded=\"true\"") +
                                    Shape("In", 150, 150, 100, 80) + group_shape + "\n");
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "group.bpmn");
  EXPECT_EQ(document.SymbolId("G"), 0);
  ASSERT_EQ(document.warnings().size(), 1u);
  // The whole sentence is matched, since it names both ways of learning a group's members: from
  // its bounds, and from elements that name its category value.
  EXPECT_NE(document.warnings()[0].find("<bpmn:group id=\"G\">: has no bounds and no element "
                                       "names its category value: its members cannot be known"),
            std::string::npos)
      << document.warnings()[0];
  // A copy, so that moving the task changes this layout and leaves the document's own store as it
  // was read.
  DiagramStore laid_out = document.store();
  // In was read at x 150 + 100 = 250 and y 150 + 80 = 230. Moving it gives the writer real changes
  // to make around the group's shape, so that an unchanged shape means something.
  MutableSymbolOf(document, laid_out, "In").position = {400, 300};
  std::string written = document.Write(laid_out);
  // The line break belongs to the search: it shows that nothing was put after the shape on its
  // line, besides the shape itself being unchanged.
  EXPECT_NE(written.find(group_shape + "\n"), std::string::npos) << written;
}

// The text is a std::string because one case contains a zero byte and others are assembled from
// pieces. The two expectations are substrings, so a case states just the part of the message that
// matters to it.
struct BadInputCase {
  const char* name;
  std::string text;
  const char* where;  // expected in the error's place
  const char* what;   // expected in the error's text
};

// The check of a text before it is saved refuses what reading refuses, in
// the same words, and accepts what reading accepts.
void ExpectCheckRefusesAlike(const std::string& text) {
  // The start value stands for no error. Two accepted texts then compare equal, and a text that
  // one accepts and the other refuses shows up as a difference.
  std::string read_error = "(accepted)";
  std::string check_error = "(accepted)";
  try {
    BpmnDocument::Parse(text, "bad.bpmn");
  } catch (const DocumentError& error) {
    read_error = error.what();
  }
  // A second try block, so that Check runs even when Parse has thrown. An exception of another
  // type is not caught here and fails the test.
  try {
    BpmnDocument::Check(text, "bad.bpmn");
  } catch (const DocumentError& error) {
    check_error = error.what();
  }
  // Whole messages are compared, place included, so the two paths may not even differ in which of
  // several errors they report first.
  EXPECT_EQ(check_error, read_error);
}

TEST(BpmnReader, BadInputGetsADocumentErrorNamingLineAndElement) {
  const BadInputCase cases[] = {
      {"not XML", "<bpmn:definitions", "line 1", "not well-formed"},
      {"not BPMN", "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" />",
       "line 2, <svg>", "not a BPMN 2.0 document"},
      {"DOCTYPE", "<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n" +
                      Definitions("<bpmn:process id=\"P\" />"),
       "line 1, <!DOCTYPE x>", "DOCTYPE"},
      {"unknown sourceRef",
       Definitions("<bpmn:process id=\"P\"><bpmn:task id=\"T\" />\n"
                   "<bpmn:sequenceFlow id=\"F\" sourceRef=\"Nope\" targetRef=\"T\" /></bpmn:process>"),
       "line 4, <bpmn:sequenceFlow id=\"F\">", "\"Nope\""},
      {"unknown attachedToRef",
       Definitions("<bpmn:process id=\"P\">\n<bpmn:boundaryEvent id=\"B\" attachedToRef=\"X\" /></bpmn:process>"),
       "line 4, <bpmn:boundaryEvent id=\"B\">", "attachedToRef \"X\""},
      {"unknown processRef",
       Definitions("<bpmn:collaboration id=\"C\"><bpmn:participant id=\"Pa\" processRef=\"Q\" /></bpmn:collaboration>"),
       "<bpmn:participant id=\"Pa\">", "processRef \"Q\""},
      {"duplicate id",
       Definitions("<bpmn:process id=\"P\"><bpmn:task id=\"T\" />\n<bpmn:task id=\"T\" /></bpmn:process>"),
       "line 4, <bpmn:task id=\"T\">", "duplicate id \"T\" (first used on line 3)"},
      {"bounds not a number",
       Definitions("<bpmn:process id=\"P\"><bpmn:task id=\"T\" /></bpmn:process>\n" +
                   Plane("P", "<bpmndi:BPMNShape id=\"S\" bpmnElement=\"T\"><dc:Bounds x=\"1e\" y=\"0\" width=\"1\" height=\"1\" /></bpmndi:BPMNShape>")),
       "<dc:Bounds>", "attribute x is not a decimal number: \"1e\""},
      {"bounds out of range",
       Definitions("<bpmn:process id=\"P\"><bpmn:task id=\"T\" /></bpmn:process>\n" +
                   Plane("P", Shape("T", 2147483600, 0, 100, 80))),
       "<bpmndi:BPMNShape id=\"T_di\">", "coordinate range"},
      {"UTF-16", std::string("\xFF\xFE<\0", 4), "line 1", "UTF-16"},
      {"other encoding", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>", "line 1", "Shift_JIS"},
  };
  for (const BadInputCase& c : cases) {
    ExpectCheckRefusesAlike(c.text);
    try {
      BpmnDocument::Parse(c.text, "bad.bpmn");
      // Reached only when Parse returns. It records a failure without leaving the test, so the
      // remaining cases still run.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const DocumentError& error) {
      // File, place and fault are kept apart in the error, so the file name is compared in full
      // while the other two are searched.
      EXPECT_EQ(error.file(), "bad.bpmn") << c.name;
      EXPECT_NE(error.where().find(c.where), std::string::npos) << c.name << ": " << error.what();
      EXPECT_NE(error.what_is_wrong().find(c.what), std::string::npos) << c.name << ": " << error.what();
    }
  }
}

// A task's shape with `bounds` as its dc:Bounds attributes and, when given,
// `label` as its label's.
std::string TaskDrawn(const std::string& bounds, const std::string& label = "") {
  // The shape refers to the element T, which the returned document declares as a start event. The
  // bounds are pasted in as raw attribute text, so that callers can write values that are no
  // numbers.
  std::string shape = "<bpmndi:BPMNShape id=\"S\" bpmnElement=\"T\"><dc:Bounds " + bounds + " />";
  // An empty label leaves the label element out altogether, so a case about the shape's own bounds
  // is not mixed up with one about a label's.
  if (!label.empty()) shape += "<bpmndi:BPMNLabel><dc:Bounds " + label + " /></bpmndi:BPMNLabel>";
  // The closing tag of the shape is added here, after the optional label, because the label has to
  // lie inside the shape.
  return Definitions("<bpmn:process id=\"P\"><bpmn:startEvent id=\"T\" /></bpmn:process>\n" +
                     Plane("P", shape + "</bpmndi:BPMNShape>"));
}

// Valid bounds for the cases in which the label or the ids are at fault, so the shape itself
// cannot be what is refused.
const char kGoodBounds[] = "x=\"10\" y=\"10\" width=\"36\" height=\"36\"";

TEST(BpmnReader, CheckingATextRefusesWhatReadingRefuses) {
  // Refusals of the later steps of reading: placing undrawn nodes, pools of
  // the host's own around lanes, bounds in the host's range. And texts that
  // read with warnings only.
  const std::string lanes =
      "<bpmn:process id=\"P\"><bpmn:laneSet id=\"LS\"><bpmn:lane id=\"L1\" />"
      "<bpmn:lane id=\"L2\" /></bpmn:laneSet></bpmn:process>\n";
  // T1 ends at y 2147483500 + 60 = 2147483560, just 87 above the largest 32-bit value, while an
  // undrawn task is 80 high by default. The lanes fit one by one, but a pool around both would
  // reach from -2000000000 to 2000000100, a width of 4000000100. The label's x is a valid number
  // far beyond 32 bits.
  const BadInputCase cases[] = {
      {"no room to place",
       Definitions("<bpmn:process id=\"P\"><bpmn:task id=\"T1\" /><bpmn:task id=\"T2\" />"
                   "</bpmn:process>\n" + Plane("P", Shape("T1", 0, 2147483500, 100, 60))),
       "line 3", "no room to place \"T2\""},
      {"own pool beyond the range",
       Definitions(lanes + Plane("P", Shape("L1", -2000000000, 0, 100, 100) +
                                          Shape("L2", 2000000000, 0, 100, 100))),
       "line 3", "span more than the host's coordinate range"},
      {"label beyond the range",
       TaskDrawn(kGoodBounds, "x=\"1e308\" y=\"1\" width=\"5\" height=\"1\""), "<dc:Bounds>",
       "outside the 32-bit range"},
  };
  for (const BadInputCase& c : cases) {
    ExpectCheckRefusesAlike(c.text);
    try {
      // Check is called directly this time. The comparison above has already shown that Parse
      // gives the same message, so its wording needs testing just once.
      BpmnDocument::Check(c.text, "bad.bpmn");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const DocumentError& error) {
      EXPECT_NE(error.where().find(c.where), std::string::npos) << c.name << ": " << error.what();
      EXPECT_NE(error.what_is_wrong().find(c.what), std::string::npos) << c.name << ": " << error.what();
    }
  }
  // The plain valid text: both must accept it. Without such a case, a check that refused too much
  // would go unnoticed.
  ExpectCheckRefusesAlike(TaskDrawn(kGoodBounds));
  // A shape for an element that does not exist is worth a warning, not an error, so this text too
  // has to pass the check.
  ExpectCheckRefusesAlike(
      Definitions(lanes + Plane("P", "<bpmndi:BPMNShape id=\"S\" bpmnElement=\"Ghost\" />")));
  // DI ids given twice, or the id of an element, are warnings; a reference
  // to a DI id names no element, as one to an id nowhere in the file.
  const std::string two_tasks =
      "<bpmn:process id=\"P\"><bpmn:task id=\"A\" /><bpmn:task id=\"B\" />";
  // Two shapes share the id S, and the third has the id A, which is also a task's. The third also
  // draws A a second time and has no bounds.
  const std::string shared_di_ids =
      "<bpmndi:BPMNShape id=\"S\" bpmnElement=\"A\"><dc:Bounds " + std::string(kGoodBounds) +
      " /></bpmndi:BPMNShape>\n<bpmndi:BPMNShape id=\"S\" bpmnElement=\"B\"><dc:Bounds " +
      kGoodBounds + " /></bpmndi:BPMNShape>\n<bpmndi:BPMNShape id=\"A\" bpmnElement=\"A\" />";
  ExpectCheckRefusesAlike(Definitions(two_tasks + "</bpmn:process>\n" + Plane("P", shared_di_ids)));
  // The process is left open in two_tasks so that the flow can be added here. S is the id of a
  // shape and Nowhere is used by nothing; both paths must give the same answer for each target.
  for (const char* end : {"S", "P1", "D1", "Nowhere"}) {
    ExpectCheckRefusesAlike(Definitions(two_tasks + "<bpmn:sequenceFlow id=\"F\" sourceRef=\"A\" targetRef=\"" +
                                        end + "\" /></bpmn:process>\n" + Plane("P", shared_di_ids)));
  }
}

// ` a0="0" a1="1" ...`: `count` attributes of distinct names.
std::string ManyAttributes(int count) {
  // The text starts with a space and can be put straight after a tag name or another attribute. A
  // count of 0 gives an empty text.
  std::string attributes;
  for (int i = 0; i < count; ++i) {
    attributes += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
  }
  return attributes;
}

TEST(BpmnReader, XmlThatIsNotWellFormedIsRefusedWithItsPlace) {
  const std::string process = "<bpmn:process id=\"P\"><bpmn:task id=\"T\" />";
  std::string deep;
  // One level more than the limit of 1000, even without counting the elements around it. All tags
  // are closed again and the process as well, so depth is the one thing wrong with the text.
  for (int i = 0; i < 1001; ++i) deep += "<bpmn:extensionElements>";
  for (int i = 0; i < 1001; ++i) deep += "</bpmn:extensionElements>";
  deep += "</bpmn:process>";
  // Faults of a tag are placed by the element with its id, others by line and column, both counted
  // from 1. In the &nbsp; case, the opening tags take 18 and 20 characters and the letter a is at
  // column 39, so the '&' is at 40. In the control character case two letters come first, which
  // gives 41.
  const BadInputCase cases[] = {
      {"prefix that is no name",
       "<bpmn:definitions xmlns:bpmn=\"http://www.omg.org/spec/BPMN/20100524/MODEL\"\n"
       " xmlns:.i=\"http://www.omg.org/spec/DD/20100524/DI\" id=\"D\" />",
       "line 1, <bpmn:definitions id=\"D\">", "namespace prefix \".i\" is not a name"},
      {"undeclared prefix", Definitions(process + "\n<foo:task id=\"U\" /></bpmn:process>"),
       "line 4, <foo:task id=\"U\">", "namespace prefix \"foo\" is not declared"},
      {"undeclared attribute prefix",
       Definitions(process + "\n<bpmn:task id=\"U\" foo:x=\"1\" /></bpmn:process>"),
       "<bpmn:task id=\"U\">", "namespace prefix \"foo\" is not declared"},
      {"prefix bound to nothing",
       Definitions(process + "<bpmn:task id=\"U\" xmlns:e=\"\" /></bpmn:process>"),
       "<bpmn:task id=\"U\">", "empty namespace name"},
      {"xmlns declared", Definitions(process + "<bpmn:task id=\"U\" xmlns:xmlns=\"u\" /></bpmn:process>"),
       "<bpmn:task id=\"U\">", "\"xmlns\" cannot be declared"},
      {"two colons", Definitions(process + "<bpmn:a:b id=\"U\" /></bpmn:process>"),
       "<bpmn:a:b id=\"U\">", "\"bpmn:a:b\" is not a name with a namespace prefix"},
      {"attribute twice", Definitions(process + "<bpmn:task id=\"U\" name=\"a\" name=\"b\" /></bpmn:process>"),
       "<bpmn:task id=\"U\">", "attribute \"name\" is given twice"},
      {"attribute twice under two prefixes",
       Definitions(process + "<bpmn:task id=\"U\" xmlns:a=\"urn:x\" xmlns:b=\"urn:x\" a:k=\"1\" "
                             "b:k=\"2\" /></bpmn:process>"),
       "<bpmn:task id=\"U\">", "under two prefixes of one namespace"},
      {"text after the root", Definitions(process + "</bpmn:process>") + "trailing words\n",
       "line 5, column 1", "text outside the root element"},
      {"text before the root", "junk" + Definitions(process + "</bpmn:process>"), "line 1, column 1",
       "text outside the root element"},
      {"second root", Definitions(process + "</bpmn:process>") + "<bpmn:definitions />",
       "line 5, column 1", "a second element outside the root element"},
      {"undefined entity in text",
       Definitions(process + "\n<bpmn:task id=\"U\"><bpmn:documentation>a&nbsp;b</bpmn:documentation>"
                             "</bpmn:task></bpmn:process>"),
       "line 4, column 40", "entity &nbsp; is not defined"},
      {"undefined entity in a value",
       Definitions(process + "<bpmn:task id=\"U\" name=\"&copy;\" /></bpmn:process>"), "line 3",
       "entity &copy; is not defined"},
      {"bare ampersand", Definitions(process + "<bpmn:task id=\"U\" name=\"R & D\" /></bpmn:process>"),
       "line 3", "'&' starts no entity or character reference"},
      {"reference to no character",
       Definitions(process + "<bpmn:task id=\"U\" name=\"&#0;\" /></bpmn:process>"), "line 3",
       "&#0; names no XML character"},
      {"'<' in a value", Definitions(process + "<bpmn:task id=\"U\" name=\"a<b\" /></bpmn:process>"),
       "line 3", "'<' inside an attribute value"},
      {"control character", Definitions(process + "<bpmn:task id=\"U\" name=\"a\x01\" /></bpmn:process>"),
       "line 3", "control character \\x01 is not allowed"},
      {"nesting too deep", Definitions(process + deep), "line 3", "nested more than 1000 deep"},
      // Elements of many attributes are checked by another path than those of a few.
      {"attribute twice among many",
       Definitions(process + "<bpmn:task id=\"U\"" + ManyAttributes(20) +
                   " a7=\"again\" /></bpmn:process>"),
       "<bpmn:task id=\"U\">", "attribute \"a7\" is given twice"},
      {"attribute twice under two prefixes among many",
       Definitions(process + "<bpmn:task id=\"U\" xmlns:a=\"urn:x\" xmlns:b=\"urn:x\"" +
                   ManyAttributes(20) + " a:k=\"1\" b:k=\"2\" /></bpmn:process>"),
       "<bpmn:task id=\"U\">", "under two prefixes of one namespace"},
      {"control character in text",
       Definitions(process + "\n<bpmn:task id=\"U\"><bpmn:documentation>ab\x02"
                             "</bpmn:documentation></bpmn:task></bpmn:process>"),
       "line 4, column 41", "control character \\x02 is not allowed"},
      {"'<' in a value after the other quote",
       Definitions(process + "<bpmn:task id=\"U\" name='say \"a<b\"' /></bpmn:process>"), "line 3",
       "'<' inside an attribute value"},
  };
  for (const BadInputCase& c : cases) {
    ExpectCheckRefusesAlike(c.text);
    try {
      BpmnDocument::Parse(c.text, "bad.bpmn");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const DocumentError& error) {
      EXPECT_NE(error.where().find(c.where), std::string::npos) << c.name << ": " << error.what();
      // The message must name the offending prefix, attribute or entity, since one file can hold
      // many of them on a single line.
      EXPECT_NE(error.what_is_wrong().find(c.what), std::string::npos) << c.name << ": " << error.what();
    }
  }
}

TEST(BpmnReader, WellFormedNamespaceUseAndReferencesAreRead) {
  std::string body =
      "<bpmn:process id=\"P\" xmlns=\"http://www.omg.org/spec/BPMN/20100524/MODEL\">"
      "<task id=\"T\" name=\"R &amp; D &#x263A; &#169; &lt;&gt;&quot;&apos;\" xml:lang=\"en\" "
      "xmlns:e=\"urn:e\" e:name=\"other\"><![CDATA[ & < ]]><!-- & --></task></bpmn:process>";
  // A byte order mark comes first, and a comment precedes the root. Comments and processing
  // instructions are allowed after the root as well, where plain text would be refused.
  BpmnDocument document =
      BpmnDocument::Parse("\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- before -->" + Definitions(body) +
                              "<!-- after -->\n<?done?>\n",
                          "good.bpmn");
  const Symbol& task = SymbolOf(document, document.store(), "T");
  // The hexadecimal reference 263A becomes the bytes E2 98 BA and the decimal 169 becomes C2 A9.
  // The name is the attribute without a prefix: e:name has the same local part in another
  // namespace and must not replace it.
  EXPECT_EQ(task.name, "R & D \xE2\x98\xBA \xC2\xA9 <>\"'");
}

TEST(BpmnReader, EachElementIsReadInTheNamespaceOfItsOwnScope) {
  // A prefix bound again further in, and a default namespace declared on a
  // child, decide for that child and what it holds, not for its siblings.
  std::string body =
      "<bpmn:process id=\"P\">"
      "<bpmn:task id=\"A\" name='say \"hi\"'" + ManyAttributes(20) + " />"
      "<bpmn:subProcess id=\"S\" xmlns:bpmn=\"urn:other\"><bpmn:task id=\"Hidden\" /></bpmn:subProcess>"
      "<task id=\"Shown\" xmlns=\"http://www.omg.org/spec/BPMN/20100524/MODEL\" />"
      "<task id=\"Foreign\" xmlns=\"urn:other\" />"
      "<bpmn:task id=\"B\" />"
      "</bpmn:process>";
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "scopes.bpmn");
  EXPECT_NE(document.SymbolId("A"), 0);
  // The value is in single quotes and contains double ones, which belong to the name. The element
  // also has more than twenty attributes, so its name is found among many.
  EXPECT_EQ(SymbolOf(document, document.store(), "A").name, "say \"hi\"");
  // The declaration stands on the tag of S itself and already applies to that tag. So S is no BPMN
  // element, although its prefix reads bpmn.
  EXPECT_EQ(document.SymbolId("S"), 0);
  // Hidden inherits the changed prefix from S and is foreign too. The reader does not look for
  // BPMN by the spelling of the prefix.
  EXPECT_EQ(document.SymbolId("Hidden"), 0);
  // The reverse case: without a prefix, but in the BPMN namespace by its own default declaration.
  // Foreign, next to it, differs just in the namespace name.
  EXPECT_NE(document.SymbolId("Shown"), 0);
  EXPECT_EQ(document.SymbolId("Foreign"), 0);
  // B comes after the elements that declared other namespaces. It is read normally, which shows
  // that their declarations ended with them.
  EXPECT_NE(document.SymbolId("B"), 0);
}

TEST(BpmnReader, BoundsOfShapesLabelsAndWaypointsMustBeDecimalNumbers) {
  // The first waypoint is valid and the second is not, so the check must go through all points of
  // an edge. The edge has an element and two drawn ends, leaving the number as the one fault.
  const std::string flow = Definitions(
      "<bpmn:process id=\"P\"><bpmn:task id=\"A\" /><bpmn:task id=\"B\" />"
      "<bpmn:sequenceFlow id=\"F\" sourceRef=\"A\" targetRef=\"B\" /></bpmn:process>\n" +
      Plane("P", Shape("A", 0, 0, 100, 80) + Shape("B", 200, 0, 100, 80) +
                     "<bpmndi:BPMNEdge id=\"F_di\" bpmnElement=\"F\"><di:waypoint x=\"100\" y=\"40\" />"
                     "<di:waypoint x=\"0x20\" y=\"40\" /></bpmndi:BPMNEdge>"));
  // Hexadecimal, inf and NaN are forms that strtod accepts, so the reader needs a stricter rule of
  // its own. The label with NaN has a far too large x and a negative width as well; that y is
  // reported shows that the form of the numbers is checked before size and range. Adding 5 to
  // 1e308 changes nothing in a double, hence the right edge 1e+308.
  const BadInputCase cases[] = {
      {"hexadecimal", TaskDrawn("x=\"0x10\" y=\"10\" width=\"36\" height=\"36\""), "<dc:Bounds>",
       "attribute x is not a decimal number: \"0x10\""},
      {"infinity", TaskDrawn("x=\"10\" y=\"inf\" width=\"36\" height=\"36\""), "<dc:Bounds>",
       "attribute y is not a decimal number: \"inf\""},
      {"comma", TaskDrawn("x=\"10\" y=\"10\" width=\"3,6\" height=\"36\""), "<dc:Bounds>",
       "attribute width is not a decimal number"},
      {"label not a number", TaskDrawn(kGoodBounds, "x=\"1e308\" y=\"NaN\" width=\"-5\" height=\"1\""),
       "<dc:Bounds>", "attribute y is not a decimal number: \"NaN\""},
      {"label of negative size", TaskDrawn(kGoodBounds, "x=\"1\" y=\"1\" width=\"-5\" height=\"1\""),
       "<dc:Bounds>", "negative width or height"},
      {"label beyond the range", TaskDrawn(kGoodBounds, "x=\"1e308\" y=\"1\" width=\"5\" height=\"1\""),
       "<dc:Bounds>", "right edge 1e+308 is outside the 32-bit range"},
      {"waypoint", flow, "<di:waypoint>", "attribute x is not a decimal number: \"0x20\""},
      {"long text is cut",
       TaskDrawn("x=\"" + std::string(5000, '7') + "z\" y=\"10\" width=\"36\" height=\"36\""),
       "<dc:Bounds>", "\"7777777777777777777777777777777777777777...\" (5001 bytes)"},
  };
  for (const BadInputCase& c : cases) {
    ExpectCheckRefusesAlike(c.text);
    try {
      BpmnDocument::Parse(c.text, "bad.bpmn");
      ADD_FAILURE() << c.name << ": no error";
    } catch (const DocumentError& error) {
      EXPECT_NE(error.where().find(c.where), std::string::npos) << c.name << ": " << error.what();
      EXPECT_NE(error.what_is_wrong().find(c.what), std::string::npos) << c.name << ": " << error.what();
      // Holds for all cases, but matters for the value of 5000 sevens and a z: the message shows
      // its start and its length, not its 5001 bytes.
      EXPECT_LT(std::string(error.what()).size(), 200u) << c.name << ": " << error.what();
    }
  }
  // Blanks around a number are allowed, as XML attribute values have them.
  EXPECT_NO_THROW(BpmnDocument::Parse(TaskDrawn("x=\" 10 \" y=\"1.5e1\" width=\"+36\" height=\".5\""),
                                      "good.bpmn"));
}

TEST(BpmnReader, BytesFromTheFileReachMessagesEscaped) {
  // Neither byte can stand after a T in valid UTF-8, and the id is quoted in the error because the
  // same id is given twice.
  const std::string id = "T\xFF\x9B";
  const std::string text = Definitions("<bpmn:process id=\"P\"><bpmn:task id=\"" + id +
                                       "\" />\n<bpmn:task id=\"" + id + "\" /></bpmn:process>");
  // The file name contains an escape character, which with [2J clears the screen of many
  // terminals. A name given by the caller is thus escaped like content from the file.
  try {
    BpmnDocument::Parse(text, "bad\x1B[2J.bpmn");
    ADD_FAILURE() << "no error";
  } catch (const DocumentError& error) {
    std::string shown = error.what();
    // Escapes have the form \x and two upper-case digits. Printable characters such as [2J stay as
    // they are, so the name remains readable.
    EXPECT_NE(shown.find("bad\\x1B[2J.bpmn: line 4, <bpmn:task id=\"T\\xFF\\x9B\">"),
              std::string::npos)
        << shown;
    // Printable ASCII runs from 0x20 to 0x7E. This also excludes line breaks, so a message stays
    // on one line whatever the input holds.
    for (unsigned char c : shown) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << shown;
  }
  // A warning quoting the file is escaped as well.
  BpmnDocument warned = BpmnDocument::Parse(
      Definitions("<bpmn:process id=\"P\"><bpmn:task id=\"T\" /></bpmn:process>\n" +
                  Plane("P", "<bpmndi:BPMNShape id=\"S\" bpmnElement=\"\xC2\x9B[31m\" />")),
      "warned.bpmn");
  // Fatal, as the next line reads the first warning.
  ASSERT_FALSE(warned.warnings().empty());
  // C2 9B is valid UTF-8 for U+009B, a control character that some terminals take as the start of
  // a command. Valid encoding is therefore no reason to pass the bytes through.
  EXPECT_NE(warned.warnings()[0].find("\\xC2\\x9B[31m"), std::string::npos) << warned.warnings()[0];
}

// A text that is read in spite of a flaw, and a part of the warning it must bring. The warning may
// be anywhere in the list.
struct WarningCase {
  const char* name;
  std::string text;
  const char* warning;
};

TEST(BpmnReader, WhatItIgnoresIsNamedInAWarning) {
  // The process is left open for the cases to add to. The tasks T and U are complete, so T must
  // come through in each case, whatever is ignored next to it.
  const std::string process = "<bpmn:process id=\"P\"><bpmn:task id=\"T\" /><bpmn:task id=\"U\" />";
  const WarningCase cases[] = {
      {"flow without target",
       Definitions(process + "<bpmn:sequenceFlow id=\"F\" sourceRef=\"T\" /></bpmn:process>"),
       "<bpmn:sequenceFlow id=\"F\">: has no targetRef"},
      {"DI for an unknown element",
       Definitions(process + "</bpmn:process>" + Plane("P", Shape("Ghost", 0, 0, 10, 10))),
       "bpmnElement \"Ghost\" names no element"},
      {"plane for an unknown element",
       Definitions(process + "</bpmn:process>" + Plane("Nothing", "")), "\"Nothing\" names no element"},
      {"boundary event without activity",
       Definitions(process + "<bpmn:boundaryEvent id=\"B\" /></bpmn:process>"), "has no attachedToRef"},
  };
  for (const WarningCase& c : cases) {
    BpmnDocument document = BpmnDocument::Parse(c.text, "w.bpmn");
    // The warnings are joined because a case may bring others besides the expected one, in an
    // order that is not tested here.
    std::string all;
    for (const std::string& warning : document.warnings()) all += warning + "\n";
    EXPECT_NE(all.find(c.warning), std::string::npos) << c.name << ":\n" << all;
    // What is ignored is the flawed part alone; the rest of the process still reaches the store.
    EXPECT_NE(document.SymbolId("T"), 0) << c.name;
  }
}

}  // namespace
}  // namespace kovdgm::host

namespace kovdgm::host {
namespace {

using bpmn_testing::Definitions;
using bpmn_testing::DiagramOf;

TEST(BpmnReader, WithoutDiTheCollaborationIsTheFirstDiagramAndIsWrittenFirst) {
  // A process of no participant stands before the collaboration.
  const std::string body = R"(
  <bpmn:process id="Side"><bpmn:startEvent id="S0"/></bpmn:process>
  <bpmn:collaboration id="C"><bpmn:participant id="Pool" processRef="Main"/></bpmn:collaboration>
  <bpmn:process id="Main"><bpmn:startEvent id="S1"/></bpmn:process>)";
  // There is no plane in the text, so the reader has to choose the order of the diagrams itself.
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "order.bpmn");
  // The pool's process is shown in the collaboration's diagram. That one becomes number 1,
  // although the process Side stands before it in the file.
  EXPECT_EQ(DiagramOf(document, "S1"), 1);
  EXPECT_EQ(DiagramOf(document, "S0"), 2);
  std::string written = document.Write(document.store());
  size_t collaboration = written.find("bpmnElement=\"C\"");
  size_t side = written.find("bpmnElement=\"Side\"");
  // Both searches must succeed before they are compared: npos is the largest size_t, so a missing
  // plane for Side would make the comparison below pass.
  ASSERT_NE(collaboration, std::string::npos);
  ASSERT_NE(side, std::string::npos);
  // The written file keeps the order of the store, so reading it again starts with the same
  // diagram.
  EXPECT_LT(collaboration, side);
}

}  // namespace
}  // namespace kovdgm::host

namespace kovdgm::host {
namespace {

// The reader names each symbol's kind for the pictures: the element, its
// trigger, and the flags that change how it is drawn.
TEST(BpmnReaderKinds, SymbolsCarryTheirElementTriggerAndFlags) {
  // The document has no shapes. It holds an event with one definition, one with two, a sub-process
  // without content and an event sub-process with a start event that does not interrupt.
  const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" id="D" targetNamespace="t">
  <bpmn:process id="P">
    <bpmn:startEvent id="S"><bpmn:timerEventDefinition/></bpmn:startEvent>
    <bpmn:endEvent id="M"><bpmn:messageEventDefinition/><bpmn:signalEventDefinition/></bpmn:endEvent>
    <bpmn:intermediateCatchEvent id="C"><bpmn:compensateEventDefinition/></bpmn:intermediateCatchEvent>
    <bpmn:userTask id="U"/>
    <bpmn:subProcess id="Closed"/>
    <bpmn:subProcess id="Events" triggeredByEvent="true">
      <bpmn:startEvent id="Quiet" isInterrupting="false"><bpmn:messageEventDefinition/></bpmn:startEvent>
    </bpmn:subProcess>
    <bpmn:sequenceFlow id="F1" sourceRef="S" targetRef="U"/>
    <bpmn:sequenceFlow id="F2" sourceRef="U" targetRef="M"/>
  </bpmn:process>
</bpmn:definitions>)";
  BpmnDocument document = BpmnDocument::Parse(text, "kinds.bpmn");
  // The return type is written out because an empty pair of braces gives the compiler no type to
  // deduce. The kind is returned by copy and does not depend on the store.
  auto kind_of = [&](const std::string& id) -> SymbolKind {
    // All diagrams are searched, since the content of a sub-process can lie in a diagram of its
    // own, as that of Events does.
    for (const Diagram& diagram : document.store().diagrams()) {
      for (const Symbol& symbol : diagram.symbols) {
        if (document.ElementId(symbol.id) == id) return symbol.kind;
      }
    }
    // ASSERT macros return nothing from the function and cannot be used in a lambda that returns a
    // value, so the failure is recorded and an empty kind is given back.
    ADD_FAILURE() << "no symbol for " << id;
    return {};
  };
  EXPECT_EQ(kind_of("S").element, "startEvent");
  EXPECT_EQ(kind_of("S").definition, "timer");
  // M has a message and a signal definition. More than one is not shown as the first of them but
  // as a kind of its own.
  EXPECT_EQ(kind_of("M").definition, "multiple");
  // The element is called compensateEventDefinition, so the trigger's name is not simply the tag
  // without its ending.
  EXPECT_EQ(kind_of("C").definition, "compensation");
  EXPECT_EQ(kind_of("U").element, "userTask");
  EXPECT_EQ(kind_of("F1").element, "sequenceFlow");
  // Closed has neither content nor a shape, and counts as collapsed.
  EXPECT_TRUE(kind_of("Closed").collapsed);
  EXPECT_TRUE(kind_of("Events").triggered_by_event);
  EXPECT_FALSE(kind_of("Quiet").interrupting);
  // S has no isInterrupting attribute. BPMN takes a missing one as true, so the flag must not turn
  // out false by omission.
  EXPECT_TRUE(kind_of("S").interrupting);
}

}  // namespace
}  // namespace kovdgm::host

namespace kovdgm::host {
namespace {

// Boundary events are no layout symbols, but the pictures draw them: each
// rides on its activity's symbol with its offset, and a flow leaving one
// names it.
TEST(BpmnReader, BoundaryEventsRideOnTheirActivityForPictures) {
  const std::string body = R"(<bpmn:process id="P"><bpmn:task id="Work" /><bpmn:endEvent id="End" />
<bpmn:boundaryEvent id="Drawn" name="Late" attachedToRef="Work" cancelActivity="false"><bpmn:timerEventDefinition /></bpmn:boundaryEvent>
<bpmn:boundaryEvent id="Undrawn" attachedToRef="Work" />
<bpmn:sequenceFlow id="F" sourceRef="Drawn" targetRef="End" /></bpmn:process>)" +
                           bpmn_testing::Plane("P", bpmn_testing::Shape("Work", 200, 80, 100, 80) +
                                                        bpmn_testing::Shape("Drawn", 230, 142, 36, 36) +
                                                        bpmn_testing::Shape("End", 400, 100, 36, 36));
  BpmnDocument document = BpmnDocument::Parse(bpmn_testing::Definitions(body), "events.bpmn");
  // A reference into the document's store, which is why the document is a named variable that
  // lives to the end of the test.
  const Symbol& work = bpmn_testing::SymbolOf(document, document.store(), "Work");
  // Both events are attached, the one without a shape too, in document order. Fatal, because both
  // are read by index below.
  ASSERT_EQ(work.attached.size(), 2u);
  const AttachedEvent& drawn = work.attached[0];
  EXPECT_EQ(drawn.name, "Late");
  // The offset runs from the activity's upper left corner to the event's: 230 - 200 = 30 and 142 -
  // 80 = 62. It is relative, so the event moves along when the layout moves the activity.
  EXPECT_EQ(drawn.offset, (Pair32{30, 62}));
  EXPECT_EQ(drawn.size, (Pair32{36, 36}));
  EXPECT_EQ(drawn.kind.definition, "timer");
  // For a boundary event the flag comes from cancelActivity, where a start event has
  // isInterrupting. Both end up in the same field.
  EXPECT_FALSE(drawn.kind.interrupting);
  // The vertical 62 is 80 - 18, which puts the middle of a 36 high event on the lower edge of the
  // activity, as with the drawn one.
  EXPECT_EQ(work.attached[1].offset, (Pair32{8, 62})) << "where the writer puts the first one";
  const Symbol& flow = bpmn_testing::SymbolOf(document, document.store(), "F");
  // The layout sees a flow from Work. The event it really leaves is kept beside that in
  // origin_event, so a picture can start the line at the event.
  EXPECT_EQ(flow.origin, work.id);
  EXPECT_EQ(flow.origin_event, drawn.id);
  // The end event is an ordinary symbol and no attached one, so 0 marks that no boundary event is
  // involved at this end.
  EXPECT_EQ(flow.destination_event, 0);
  // Attached events have ids of their own that no symbol shares. Otherwise an id could not tell
  // whether a symbol or an event on its edge is meant.
  for (const Diagram& diagram : document.store().diagrams()) {
    for (const Symbol& symbol : diagram.symbols) {
      EXPECT_NE(symbol.id, drawn.id);
      EXPECT_NE(symbol.id, work.attached[1].id);
    }
  }
}

}  // namespace
}  // namespace kovdgm::host

namespace kovdgm::host {
namespace {

TEST(BpmnReader, GroupsWhoseMembersCannotBeKnownAreCountedForTheCheck) {
  // Neither group has a shape. G1 names a category value that does not exist and G2 names none, so
  // neither geometry nor a category can tell their members.
  const std::string body = R"(<bpmn:process id="P"><bpmn:task id="A" />
<bpmn:group id="G1" categoryValueRef="Nobody" /><bpmn:group id="G2" /></bpmn:process>)";
  BpmnDocument document = BpmnDocument::Parse(bpmn_testing::Definitions(body), "groups.bpmn");
  // The argument is a diagram number, counted from 1. The count keeps a trace of both groups,
  // which have no symbol that a later check could find.
  EXPECT_EQ(document.Drawing(1).groups_not_drawn, 2);
  // One warning for each of the two groups, so the count and the list of warnings agree.
  EXPECT_EQ(document.warnings().size(), 2u);
}

}  // namespace
}  // namespace kovdgm::host
