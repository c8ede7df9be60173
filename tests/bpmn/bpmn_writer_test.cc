// Tests of writing laid-out geometry into BPMN text: bounds from position
// and size, what follows what, fresh routes, created DI, and the round trip
// of every corpus file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bpmn_test_support.h"
#include "bpmn/bpmn_document.h"
#include "bpmn/bpmn_model.h"
#include "routes/connection_routes.h"
#include "store/document_error.h"
#include "corpus_files.h"
#include "kovdgm/host_model.h"

namespace kovdgm::host {
namespace {

using bpmn_testing::Definitions;
using bpmn_testing::MutableSymbolOf;
using bpmn_testing::Plane;
using bpmn_testing::Shape;
using bpmn_testing::SymbolOf;

// Builds one drawn edge in the layout a written edge is compared with, ending in a newline. The id
// is the element's id plus "_di", as Shape makes it, so a test can search for the whole element
// byte for byte.
std::string Edge(const std::string& element, const std::string& points) {
  return "<bpmndi:BPMNEdge id=\"" + element + "_di\" bpmnElement=\"" + element + "\">" + points +
         "</bpmndi:BPMNEdge>\n";
}

// The text between `begin` and `end` after the first occurrence of `anchor`.
std::string Between(const std::string& text, const std::string& anchor, const std::string& begin,
                    const std::string& end) {
  // The search runs on from the anchor to the end of the text and does not stop where the anchored
  // element ends. The element must therefore hold `begin` itself, or the match comes from a later
  // one.
  size_t at = text.find(anchor);
  if (at == std::string::npos) return "";
  size_t from = text.find(begin, at);
  size_t to = text.find(end, from);
  // The result starts with `begin` itself and stops short of `end`, which is why expected values
  // open with "<dc:Bounds" and lack the closing "/>". An absent anchor, start or end gives an
  // empty string.
  return from == std::string::npos || to == std::string::npos ? "" : text.substr(from, to - from);
}

// Start, Work and End share the centre line y=118 (100 + 18, 78 + 40, 100 + 18), so F1 and F2 are
// straight. Timer's centre lies on Work's bottom edge: 140 + 18 = 158 = 78 + 80. F3 is drawn as a
// diagonal, a line the fresh routes tested below would not produce. Each shape and flow has its
// DI, so nothing needs creating when this document is written.
const std::string kFlowBody = R"(
<bpmn:process id="P">
  <bpmn:startEvent id="Start" name="Go" />
  <bpmn:task id="Work" />
  <bpmn:boundaryEvent id="Timer" attachedToRef="Work" />
  <bpmn:endEvent id="End" />
  <bpmn:sequenceFlow id="F1" sourceRef="Start" targetRef="Work" />
  <bpmn:sequenceFlow id="F2" sourceRef="Work" targetRef="End" />
  <bpmn:sequenceFlow id="F3" sourceRef="Timer" targetRef="End" />
</bpmn:process>
)" + Plane("P", Shape("Start", 100, 100, 36, 36) + Shape("Work", 200, 78, 100, 80) +
                Shape("Timer", 232, 140, 36, 36) + Shape("End", 400, 100, 36, 36) +
                Edge("F1", "<di:waypoint x=\"136\" y=\"118\" /><di:waypoint x=\"200\" y=\"118\" />") +
                Edge("F2", "<di:waypoint x=\"300\" y=\"118\" /><di:waypoint x=\"400\" y=\"118\" />") +
                Edge("F3", "<di:waypoint x=\"250\" y=\"176\" /><di:waypoint x=\"418\" y=\"136\" />"));

// A symbol's position is its right and bottom edge, while BPMN bounds start at the left and top.
// For the 100x80 task at position (700, 480) that gives x = 700 - 100 = 600 and y = 480 - 80 =
// 400.
TEST(BpmnWriter, MovedShapeGetsBoundsFromPositionAndSize) {
  BpmnDocument document = BpmnDocument::Parse(Definitions(kFlowBody), "flow.bpmn");
  DiagramStore laid_out = document.store();
  MutableSymbolOf(document, laid_out, "Work").position = {700, 480};
  std::string written = document.Write(laid_out);
  EXPECT_NE(written.find("<dc:Bounds x=\"600\" y=\"400\" width=\"100\" height=\"80\" />"),
            std::string::npos) << written;
  BpmnDocument again = BpmnDocument::Parse(written, "again.bpmn");
  // Only Work was changed in laid_out, yet the store read back must equal it. What the writer
  // moves along with Work, such as Timer's bounds, must therefore not show up as a difference
  // between stores.
  EXPECT_EQ(again.store(), laid_out);
}

// A file that draws an element twice on one plane: the second shape, left
// where it was, drew the moved task also at its old place, over what the
// layout put there.
TEST(BpmnWriter, SecondShapeOfAMovedElementMovesWithIt) {
  // Both shapes name the same element, and the second one carries its own id and a label. The
  // document has one symbol for Work, so the test moves one position and expects two shapes to
  // follow.
  const std::string body = R"(<bpmn:process id="P"><bpmn:task id="Work" name="Work" /></bpmn:process>)" +
                           Plane("P", Shape("Work", 200, 80, 100, 80) +
                                          "<bpmndi:BPMNShape id=\"Again_di\" bpmnElement=\"Work\">"
                                          "<dc:Bounds x=\"200\" y=\"80\" width=\"100\" height=\"80\" />"
                                          "<bpmndi:BPMNLabel><dc:Bounds x=\"210\" y=\"90\" width=\"80\" height=\"20\" />"
                                          "</bpmndi:BPMNLabel></bpmndi:BPMNShape>\n");
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "twice.bpmn");
  DiagramStore laid_out = document.store();
  // Work was at position (300, 160), its right and bottom edge, so this moves it by (400, 320).
  MutableSymbolOf(document, laid_out, "Work").position = {700, 480};
  const std::string written = document.Write(laid_out);
  EXPECT_EQ(Between(written, "id=\"Work_di\"", "<dc:Bounds", "/>"),
            "<dc:Bounds x=\"600\" y=\"400\" width=\"100\" height=\"80\" ");
  EXPECT_EQ(Between(written, "id=\"Again_di\"", "<dc:Bounds", "/>"),
            "<dc:Bounds x=\"600\" y=\"400\" width=\"100\" height=\"80\" ")
      << written;
  // The label keeps its offset of (10, 10) from the shape: 210 + 400 = 610 and 90 + 320 = 410,
  // with its size unchanged.
  EXPECT_EQ(Between(written, "id=\"Again_di\"", "<bpmndi:BPMNLabel><dc:Bounds", "/>"),
            "<bpmndi:BPMNLabel><dc:Bounds x=\"610\" y=\"410\" width=\"80\" height=\"20\" ")
      << "its label bounds as the first shape's";
  // Written as it was read, nothing moves.
  EXPECT_EQ(document.Write(document.store()), Definitions(body));
}

// Only Work's symbol is changed; Timer follows through attachedToRef. Its offset from Work is (232
// - 200, 140 - 78) = (32, 62), and Work's new corner is (300, 128), which puts Timer at (332,
// 190).
TEST(BpmnWriter, BoundaryEventKeepsItsOffsetToItsActivity) {
  BpmnDocument document = BpmnDocument::Parse(Definitions(kFlowBody), "flow.bpmn");
  DiagramStore laid_out = document.store();
  MutableSymbolOf(document, laid_out, "Work").position = {400, 208};  // moved by (100, 50)
  std::string written = document.Write(laid_out);
  EXPECT_NE(Between(written, "bpmnElement=\"Timer\"", "<dc:Bounds", "/>")
                .find("x=\"332\" y=\"190\""),
            std::string::npos) << written;
}

TEST(BpmnWriter, EdgesWhoseEndsMovedGetAFreshOrthogonalRouteAndOthersKeepTheirBytes) {
  BpmnDocument document = BpmnDocument::Parse(Definitions(kFlowBody), "flow.bpmn");
  DiagramStore laid_out = document.store();
  // End moves by (100, 100), which touches F2 and F3. Both ends of F1 stay where they were.
  MutableSymbolOf(document, laid_out, "End").position = {536, 236};  // End at 500,200
  std::string written = document.Write(laid_out);
  // The whole F1 element is searched for, tags and spacing included, so rewriting it with equal
  // coordinates but other formatting would fail too.
  EXPECT_NE(written.find(Edge("F1", "<di:waypoint x=\"136\" y=\"118\" /><di:waypoint x=\"200\" y=\"118\" />")),
            std::string::npos);
  std::string f2 = Between(written, "bpmnElement=\"F2\"", "<di:waypoint", "</bpmndi:BPMNEdge>");
  // The route turns at x=400, halfway between Work's right side at 300 and End's box at 500. It
  // enters at y=212, a third of the way down the 36 high side. End is a circle around (518, 218)
  // with radius 18, so at 6 above its centre the outline is at 518 - sqrt(324 - 36), about 501,
  // and not at the box edge 500.
  EXPECT_EQ(f2, "<di:waypoint x=\"300\" y=\"118\" /><di:waypoint x=\"400\" y=\"118\" />"
                "<di:waypoint x=\"400\" y=\"212\" /><di:waypoint x=\"501\" y=\"212\" />")
      << "F2 enters End's left side above F3, on the circle";
}

TEST(BpmnWriter, StartSymbolLabelGoesBelowItWhereThePictureDrawsIt) {
  BpmnDocument document = BpmnDocument::Parse(Definitions(kFlowBody), "flow.bpmn");
  DiagramStore laid_out = document.store();
  Symbol& start = MutableSymbolOf(document, laid_out, "Start");
  start.position = {150, 300};
  // This label position is set away from the place expected below, so the test can tell which of
  // the two the writer used.
  start.label = Pair32{165, 240};
  std::string written = document.Write(laid_out);
  std::string shape = Between(written, "bpmnElement=\"Start\"", "<", "</bpmndi:BPMNShape>");
  // The layout's own label position gives way to the router's place,
  // centred under the event (114,264 36x36).
  EXPECT_NE(shape.find("<bpmndi:BPMNLabel><dc:Bounds x=\"124\" y=\"304\" width=\"17\" height=\"14\" />"),
            std::string::npos) << shape;
}

TEST(BpmnWriter, FileWithoutDiGetsADiagramInTheStandardNamespaces) {
  // The default namespace here is the BPMN model's and no DI prefix is bound, so the new diagram
  // has to declare the three DI namespaces itself. The foreign x:keep element is there to show
  // that unknown content survives.
  std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<definitions xmlns="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:x="urn:other" id="D">
  <process id="P">
    <extensionElements><x:keep a="1" /></extensionElements>
    <startEvent id="S" name="Begin" /><task id="T" /><boundaryEvent id="B" attachedToRef="T" />
    <subProcess id="Sub"><task id="Inner" /></subProcess>
    <exclusiveGateway id="X" /><parallelGateway id="Plus" />
    <sequenceFlow id="F" sourceRef="S" targetRef="T" />
  </process>
</definitions>
)";
  BpmnDocument document = BpmnDocument::Parse(text, "bare.bpmn");
  std::string written = document.Write(document.store());
  // Everything before the last end tag must be byte for byte the input: the new diagram may only
  // be inserted, never mixed into the model.
  EXPECT_EQ(written.substr(0, text.rfind("</definitions>")), text.substr(0, text.rfind("</definitions>")));
  // The fragments cover the cases that differ: a subprocess is written as expanded with its inner
  // task drawn, and the exclusive gateway gets isMarkerVisible. The parallel gateway must not get
  // it, hence its Bounds tag directly after the id. The label fragment is there because the start
  // event has a name.
  for (const char* expected :
       {"<bpmndi:BPMNDiagram xmlns:bpmndi=\"http://www.omg.org/spec/BPMN/20100524/DI\" "
        "xmlns:dc=\"http://www.omg.org/spec/DD/20100524/DC\" xmlns:di=\"http://www.omg.org/spec/DD/20100524/DI\"",
        "bpmnElement=\"P\"", "bpmnElement=\"S\"", "bpmnElement=\"B\"", "bpmnElement=\"F\"><di:waypoint",
        "bpmnElement=\"Sub\" isExpanded=\"true\"", "bpmnElement=\"Inner\"", "<bpmndi:BPMNLabel>",
        "bpmnElement=\"X\" isMarkerVisible=\"true\"", "bpmnElement=\"Plus\"><dc:Bounds"}) {
    EXPECT_NE(written.find(expected), std::string::npos) << expected << "\n" << written;
  }
  BpmnDocument again = BpmnDocument::Parse(written, "again.bpmn");
  EXPECT_EQ(again.store(), document.store());
  EXPECT_TRUE(again.warnings().empty());
  // After the first write the file is fully drawn, so a second pass has nothing to add and must
  // reproduce the text exactly.
  EXPECT_EQ(again.Write(again.store()), written);
}

// New DI takes ids that neither the file nor earlier new DI uses, counting
// up from "_2" after the id it would have had.
TEST(BpmnWriter, NewDiIdsStepAroundIdsTakenInTheFileAndByEachOther) {
  // The model ids are chosen to collide with the ids DI would take. T wants "T_di", which is a
  // task, then "T_di_2", which is another, and so gets "T_di_3".
  std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<definitions xmlns="http://www.omg.org/spec/BPMN/20100524/MODEL" id="D">
  <process id="X_di">
    <task id="T" /><task id="T_di" /><task id="T_di_2" /><task id="BPMNPlane_X" />
  </process>
</definitions>
)";
  BpmnDocument document = BpmnDocument::Parse(text, "ids.bpmn");
  std::string written = document.Write(document.store());
  // The last clash is between two new ids: the shape of task BPMNPlane_X takes "BPMNPlane_X_di",
  // the very id the plane of process X_di would have had, so the plane becomes "BPMNPlane_X_di_2".
  // The diagram's own id meets no clash and keeps its plain form.
  for (const char* expected :
       {"id=\"T_di_3\" bpmnElement=\"T\"", "id=\"T_di_di\" bpmnElement=\"T_di\"",
        "id=\"T_di_2_di\" bpmnElement=\"T_di_2\"", "id=\"BPMNPlane_X_di\" bpmnElement=\"BPMNPlane_X\"",
        "id=\"BPMNPlane_X_di_2\" bpmnElement=\"X_di\"", "id=\"BPMNDiagram_X_di\""}) {
    EXPECT_NE(written.find(expected), std::string::npos) << expected << "\n" << written;
  }
}

// New DI under a drawn plane: one item a line, indented a step deeper than
// the plane, before its end tag; the drawn shape keeps its line.
TEST(BpmnWriter, NewDiUnderADrawnPlaneStandsOneItemALine) {
  // Only S is drawn. T, U and F lack DI and have to be added under the existing plane, which is
  // indented by two spaces, so new items are expected at four.
  std::string text = Definitions(R"(<bpmn:process id="P">
  <bpmn:startEvent id="S" /><bpmn:task id="T" /><bpmn:task id="U" />
  <bpmn:sequenceFlow id="F" sourceRef="S" targetRef="T" />
</bpmn:process>
<bpmndi:BPMNDiagram id="D1">
  <bpmndi:BPMNPlane id="P1" bpmnElement="P">
    <bpmndi:BPMNShape id="S_di" bpmnElement="S"><dc:Bounds x="100" y="100" width="36" height="36" /></bpmndi:BPMNShape>
  </bpmndi:BPMNPlane>
</bpmndi:BPMNDiagram>)");
  BpmnDocument document = BpmnDocument::Parse(text, "partly.bpmn");
  std::string written = document.Write(document.store());
  size_t from = written.find("<bpmndi:BPMNShape id=\"S_di\"");
  size_t to = written.find("</bpmndi:BPMNPlane>");
  ASSERT_NE(from, std::string::npos);
  ASSERT_NE(to, std::string::npos);
  // The slice starts at the tag of S and not at its line start, so the first entry has no
  // indentation. It ends before the plane's end tag, so the last entry is just that tag's two
  // spaces; a line without " id=" is kept whole.
  std::istringstream lines(written.substr(from, to - from));
  std::vector<std::string> starts;
  for (std::string line; std::getline(lines, line);) starts.push_back(line.substr(0, line.find(" id=")));
  const std::vector<std::string> expected = {
      "<bpmndi:BPMNShape", "    <bpmndi:BPMNShape", "    <bpmndi:BPMNShape", "    <bpmndi:BPMNEdge", "  "};
  EXPECT_EQ(starts, expected) << written;
  BpmnDocument again = BpmnDocument::Parse(written, "again.bpmn");
  EXPECT_EQ(again.Write(again.store()), written);
}

// A flow without a name draws no text: the label bounds the file gives it
// take no room once the flow is routed anew, so that they cover nothing
// beside a short flow; a label a googol wide, which no coordinate holds,
// goes the same way and the document still reads back.
TEST(BpmnWriter, AnUnnamedFlowsLabelTakesNoRoom) {
  // The first width is an ordinary one; the second is a valid double far beyond what an integer
  // coordinate can hold. Both must end the same way.
  for (const std::string width : {"90", "1e300"}) {
    std::string body = R"(<bpmn:process id="P">
  <bpmn:startEvent id="S" /><bpmn:task id="T" />
  <bpmn:sequenceFlow id="F" sourceRef="S" targetRef="T" />
</bpmn:process>
)" + Plane("P", Shape("S", 10, 10, 36, 36) + Shape("T", 100, 100, 100, 80) +
                      Edge("F", "<di:waypoint x=\"46\" y=\"28\" /><di:waypoint x=\"100\" "
                                "y=\"140\" /><bpmndi:BPMNLabel><dc:Bounds x=\"50\" y=\"50\" "
                                "width=\"" + width + "\" height=\"14\" /></bpmndi:BPMNLabel>"));
    BpmnDocument document = BpmnDocument::Parse(Definitions(body), "unnamed.bpmn");
    DiagramStore laid_out = document.store();
    // T moves from (100, 100) to (550, 260), so one end of F has moved and the flow is routed
    // anew. Without that move the edge would keep its bytes, label included.
    MutableSymbolOf(document, laid_out, "T").position = {650, 340};
    std::string written = document.Write(laid_out);
    std::string label = Between(written, "bpmnElement=\"F\"", "<dc:Bounds", "/>");
    ASSERT_FALSE(label.empty()) << written;
    // The label element stays in the file, as the assertion before this one requires; only its
    // size drops to zero.
    EXPECT_NE(label.find(" width=\"0\" height=\"0\""), std::string::npos) << width << label;
    EXPECT_NO_THROW(BpmnDocument::Parse(written, "again.bpmn")) << width;
  }
}

// Ids of new DI and the ids they name are written with entities where
// they hold XML's special characters, and read back as they were.
TEST(BpmnWriter, NewDiEscapesSpecialCharactersOfIds) {
  // The task's id reads as T&<>"'1 once parsed, so it holds all five characters that XML has
  // predefined entities for. Plain is the control: an id without them must come out unchanged.
  std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<definitions xmlns="http://www.omg.org/spec/BPMN/20100524/MODEL" id="D">
  <process id="P"><task id="T&amp;&lt;&gt;&quot;&apos;1" /><task id="Plain" /></process>
</definitions>
)";
  BpmnDocument document = BpmnDocument::Parse(text, "special.bpmn");
  std::string written = document.Write(document.store());
  // The escaped form is needed twice in each shape, in its own derived id and in bpmnElement. A
  // raw quote or ampersand in either would break the attribute, and a wrong reference would leave
  // the shape without its task when read back.
  for (const char* expected :
       {"id=\"T&amp;&lt;&gt;&quot;&apos;1_di\" bpmnElement=\"T&amp;&lt;&gt;&quot;&apos;1\"",
        "id=\"Plain_di\" bpmnElement=\"Plain\""}) {
    EXPECT_NE(written.find(expected), std::string::npos) << expected << "\n" << written;
  }
  BpmnDocument again = BpmnDocument::Parse(written, "again.bpmn");
  EXPECT_EQ(again.store(), document.store());
}

// The writer finds a symbol by diagram and id wherever the store keeps it;
// of an id given twice in a diagram, and of a diagram number given twice,
// the first counts.
TEST(BpmnWriter, SymbolsAreFoundInAnyOrderAndTheFirstOfTwinsCounts) {
  BpmnDocument document = BpmnDocument::Parse(Definitions(kFlowBody), "flow.bpmn");
  DiagramStore laid_out = document.store();
  MutableSymbolOf(document, laid_out, "Work").position = {700, 480};
  // The text written from the store in its usual order is the yardstick for both variations that
  // follow.
  const std::string expected = document.Write(laid_out);

  // Reversing the symbols breaks any lookup that takes the id for an index into the list.
  DiagramStore reordered = laid_out;
  for (Diagram& diagram : reordered.diagrams()) {
    std::reverse(diagram.symbols.begin(), diagram.symbols.end());
  }
  EXPECT_EQ(document.Write(reordered), expected);

  DiagramStore twins = laid_out;
  // A copy, taken before any symbols are added to the first diagram, so the twin diagram holds one
  // set of symbols. It keeps the number and ids of the original.
  Diagram later = twins.diagrams().front();
  // Each twin stands 40 further right, so a lookup that picked one would change the written
  // coordinates and fail the comparison.
  for (Symbol& symbol : later.symbols) symbol.position[0] = static_cast<int32_t>(symbol.position[0] + 40);
  Diagram& first = twins.diagrams().front();
  // The twins go behind the originals in the same diagram, and the next line puts the whole copy
  // behind the original diagram. That gives repeated ids and a repeated diagram number in one
  // store.
  first.symbols.insert(first.symbols.end(), later.symbols.begin(), later.symbols.end());
  twins.diagrams().push_back(later);
  EXPECT_EQ(document.Write(twins), expected);
}

// A new diagram goes right before the root's end tag, whatever stands
// after the root: the end tag is told apart from comments, instructions and
// look-alikes in the tail, which stays byte for byte.
TEST(BpmnWriter, NewDiagramGoesBeforeTheRootEndTagWhateverFollowsTheRoot) {
  // The head already holds two decoys, one comment before the root and one inside the process, so
  // taking the first "</definitions>" in the text would be wrong. The cases below add decoys after
  // the root, where taking the last one would be wrong too.
  const std::string head = R"(<?xml version="1.0" encoding="UTF-8"?>
<!-- </definitions> before the root -->
<definitions xmlns="http://www.omg.org/spec/BPMN/20100524/MODEL" id="D">
  <process id="P"><task id="T" /><!-- </definitions> --></process>
)";
  // Besides the decoys in the tail, the cases vary the end tag itself: XML allows white space
  // before its closing bracket, so a search for the exact string "</definitions>" would miss some
  // of them. One tail is empty, so the text may end right at the tag.
  const struct {
    const char* end_tag;
    const char* tail;
  } cases[] = {
      {"</definitions>", "\n"},
      {"</definitions>", ""},
      {"</definitions >", "\r\n"},
      {"</definitions\n>", "\n<!-- </definitions> -->\n"},
      {"</definitions>", "<!----><!-- a - b --> \n\t<!--</definitions>-->"},
      {"</definitions>", "\n<?keep </definitions> ?>\n"},
      {"</definitions>", "\n<!-- x --><?keep a?>\n<!-- y -->\n"},
  };
  for (const auto& c : cases) {
    std::string text = head + c.end_tag + c.tail;
    BpmnDocument document = BpmnDocument::Parse(text, "tail.bpmn");
    std::string written = document.Write(document.store());
    // The end tag must follow the new diagram's last line directly, spelled as in the input and
    // with the same tail, line endings included.
    std::string end = std::string("</bpmndi:BPMNDiagram>\n") + c.end_tag + c.tail;
    // Guards the subtraction in the next check: with a shorter text the unsigned difference would
    // wrap and substr would throw instead of reporting a failure.
    ASSERT_GE(written.size(), end.size()) << c.tail;
    EXPECT_EQ(written.substr(written.size() - end.size()), end) << c.tail;
    EXPECT_EQ(written.substr(0, head.size()), head) << c.tail;
    // The diagram must begin exactly where the head ends, indented by two spaces. Together with
    // the checks on head and end, this leaves no room for stray text before it.
    EXPECT_EQ(written.find("  <bpmndi:BPMNDiagram"), head.size()) << c.tail << "\n" << written;
    EXPECT_EQ(BpmnDocument::Parse(written, "again.bpmn").store(), document.store()) << c.tail;
  }
}

TEST(BpmnWriter, ExpandedSubProcessContentMovesWithIt) {
  std::string body = R"(<bpmn:process id="P"><bpmn:subProcess id="Sub"><bpmn:task id="In" />
</bpmn:subProcess></bpmn:process>)" +
                     Plane("P", Shape("Sub", 100, 100, 300, 200, " isExpanded=\"true\"") +
                                    Shape("In", 150, 150, 100, 80));
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "sub.bpmn");
  DiagramStore laid_out = document.store();
  // The subprocess was at position (400, 300). Only its symbol is changed; the inner task's stays
  // as read, and the writer has to carry it along from (150, 150) to (250, 250).
  MutableSymbolOf(document, laid_out, "Sub").position = {500, 400};  // moved by (100, 100)
  std::string written = document.Write(laid_out);
  EXPECT_NE(written.find("bpmnElement=\"In\"><dc:Bounds x=\"250\" y=\"250\""), std::string::npos)
      << written;
}

TEST(BpmnWriter, LaneHoldingLanesSpansThemWithItsOldMargins) {
  std::string body = R"(
<bpmn:collaboration id="C"><bpmn:participant id="Pool" processRef="P" /></bpmn:collaboration>
<bpmn:process id="P"><bpmn:laneSet id="LS"><bpmn:lane id="Outer"><bpmn:childLaneSet id="CLS">
  <bpmn:lane id="Inner_1" /><bpmn:lane id="Inner_2" />
</bpmn:childLaneSet></bpmn:lane></bpmn:laneSet></bpmn:process>)" +
                     Plane("C", Shape("Pool", 100, 100, 800, 400) + Shape("Outer", 130, 100, 770, 400) +
                                    Shape("Inner_1", 160, 100, 740, 200) +
                                    Shape("Inner_2", 160, 300, 740, 200));
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "lanes.bpmn");
  DiagramStore laid_out = document.store();
  // Outer's own symbol is left alone on purpose: its bounds must come from the lanes inside it. As
  // drawn, the inner lanes span 160,100 to 900,500 and Outer reaches 30 further left, with no
  // margin on the other sides.
  Symbol& inner_1 = MutableSymbolOf(document, laid_out, "Inner_1");
  inner_1.position = {900, 250};
  inner_1.size = {740, 150};  // now 160,100 .. 900,250
  MutableSymbolOf(document, laid_out, "Inner_2").position = {900, 450};  // 160,250 .. 900,450
  std::string written = document.Write(laid_out);
  // The inner lanes now span 160,100 to 900,450. With the old left margin of 30, Outer starts at x
  // = 130 and is 900 - 130 = 770 wide; its height follows the lanes from 400 down to 450 - 100 =
  // 350.
  EXPECT_NE(written.find("bpmnElement=\"Outer\"><dc:Bounds x=\"130\" y=\"100\" width=\"770\" height=\"350\""),
            std::string::npos) << written;
}

TEST(BpmnWriter, NewDiBindsTheNamespacesItsScopeLacks) {
  // The file uses its own prefix g for DI, and binds b for DC on the one Bounds element alone. At
  // the plane, where the new shape and edge go, only m and g are in scope.
  std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<m:definitions xmlns:m="http://www.omg.org/spec/BPMN/20100524/MODEL" id="D">
  <m:process id="P"><m:task id="Drawn" /><m:task id="New" />
    <m:sequenceFlow id="F" sourceRef="Drawn" targetRef="New" /></m:process>
  <g:BPMNDiagram xmlns:g="http://www.omg.org/spec/BPMN/20100524/DI" id="BD">
    <g:BPMNPlane id="BP" bpmnElement="P">
      <g:BPMNShape id="S1" bpmnElement="Drawn"><b:Bounds xmlns:b="http://www.omg.org/spec/DD/20100524/DC" x="10" y="10" width="100" height="80" /></g:BPMNShape>
    </g:BPMNPlane>
  </g:BPMNDiagram>
</m:definitions>
)";
  BpmnDocument document = BpmnDocument::Parse(text, "prefixes.bpmn");
  std::string written = document.Write(document.store());
  // Both bindings are expected on each new element, since siblings do not share declarations. The
  // elements themselves reuse the file's g instead of bringing a second prefix for a namespace
  // already bound.
  const std::string bindings =
      " xmlns:dc=\"http://www.omg.org/spec/DD/20100524/DC\" xmlns:di=\"http://www.omg.org/spec/DD/20100524/DI\"";
  EXPECT_NE(written.find("<g:BPMNShape" + bindings + " id=\"New_di\""), std::string::npos) << written;
  EXPECT_NE(written.find("<g:BPMNEdge" + bindings + " id=\"F_di\""), std::string::npos) << written;
  BpmnDocument again = BpmnDocument::Parse(written, "again.bpmn");
  EXPECT_EQ(again.store(), document.store());
  EXPECT_TRUE(again.warnings().empty());
}

// A pool the file does not draw, of a process whose lanes it does, is read
// with no height. Moved to sit right below another pool, it is spaced away
// from it as its top is: its bounds keep a height of nought and read back.
TEST(BpmnWriter, PoolOfNoHeightSpacedFromThePoolAboveKeepsItsHeight) {
  // Upper is drawn at 100 to 300, and its process has a drawn task. Lower has no shape of its own,
  // only its lane has, which is what gives it a symbol without height.
  const std::string body = R"(<bpmn:collaboration id="C">
  <bpmn:participant id="Upper" processRef="P1" /><bpmn:participant id="Lower" processRef="P2" />
</bpmn:collaboration>
<bpmn:process id="P1"><bpmn:task id="Work" /></bpmn:process>
<bpmn:process id="P2"><bpmn:laneSet id="LS"><bpmn:lane id="Drawn" /></bpmn:laneSet></bpmn:process>
)" + Plane("C", Shape("Upper", 100, 100, 600, 200) + Shape("Work", 300, 160, 100, 80) +
                Shape("Drawn", 130, 400, 570, 150));
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "undrawn_pool.bpmn");
  DiagramStore laid_out = document.store();
  const Symbol& lower = SymbolOf(document, laid_out, "Lower");
  // The rest of the test rests on this: with a height of 0 the position, which is the bottom edge,
  // is the top edge as well.
  ASSERT_EQ(lower.size[1], 0);
  const int32_t lower_top = lower.position[1];
  // Upper's bottom edge now lies exactly on Lower's top, so the writer has to put space between
  // them. Shifting only the top of a pool of height 0 would make its height negative.
  MutableSymbolOf(document, laid_out, "Upper").position[1] = lower_top;
  // Declared outside the macro because ASSERT_NO_THROW runs its statement in a block of its own,
  // and the text is needed afterwards.
  std::string written;
  ASSERT_NO_THROW(written = document.Write(laid_out));
  EXPECT_EQ(written.find("height=\"-"), std::string::npos) << written;
  EXPECT_NO_THROW(BpmnDocument::Parse(written, "again.bpmn")) << written;
}

// A file that binds "di" to the DC namespace (and not DI's at all): new DI
// declares DI's namespace under another prefix, or its bounds, written with
// the file's "di", would fall into DI's namespace and not be read back.
TEST(BpmnWriter, NewDiDeclaresNoPrefixTheFileUsesForAnotherNamespace) {
  // Here the usual prefix for DI is already bound to DC. Declaring it again on a new element would
  // be valid XML, but would change what "di:Bounds" inside that element means.
  std::string text = R"(<?xml version="1.0" encoding="UTF-8"?>
<m:definitions xmlns:m="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:di="http://www.omg.org/spec/DD/20100524/DC" id="D">
  <m:process id="P"><m:task id="Drawn" /><m:task id="New" />
    <m:sequenceFlow id="F" sourceRef="Drawn" targetRef="New" /></m:process>
  <bpmndi:BPMNDiagram id="BD">
    <bpmndi:BPMNPlane id="BP" bpmnElement="P">
      <bpmndi:BPMNShape id="S1" bpmnElement="Drawn"><di:Bounds x="10" y="10" width="100" height="80" /></bpmndi:BPMNShape>
    </bpmndi:BPMNPlane>
  </bpmndi:BPMNDiagram>
</m:definitions>
)";
  BpmnDocument document = BpmnDocument::Parse(text, "di_is_dc.bpmn");
  std::string written = document.Write(document.store());
  // The new shape declares one namespace only, DI's as "di2". DC needs no declaration because the
  // file's "di" already stands for it, so the bounds are written with that prefix.
  EXPECT_NE(written.find("<bpmndi:BPMNShape xmlns:di2=\"http://www.omg.org/spec/DD/20100524/DI\" "
                         "id=\"New_di\" bpmnElement=\"New\"><di:Bounds"),
            std::string::npos)
      << written;
  EXPECT_NE(written.find("<di2:waypoint"), std::string::npos) << written;
  BpmnDocument again = BpmnDocument::Parse(written, "again.bpmn");
  EXPECT_EQ(again.store(), document.store());
  EXPECT_TRUE(again.warnings().empty());
  EXPECT_EQ(again.Write(again.store()), written);
}

TEST(BpmnWriter, RefusesAStoreThatLacksASymbolOfTheDocument) {
  BpmnDocument document = BpmnDocument::Parse(Definitions(kFlowBody), "flow.bpmn");
  DiagramStore laid_out = document.store();
  std::vector<Symbol>& symbols = laid_out.diagrams()[0].symbols;
  // The erase takes the symbol's id minus one as its index, which holds only while ids count from
  // 1 in the order of the first diagram's list, as they do for this document.
  symbols.erase(symbols.begin() + (document.SymbolId("Work") - 1));
  // Writing needs a position for each symbol the document knows. A store without one is refused
  // with an exception, not written out with the old bounds in its place.
  EXPECT_THROW(document.Write(laid_out), DocumentError);
}

// The waypoints written for `edge`, read back from the text.
std::vector<RoutePoint> WrittenRoute(const std::string& written, const std::string& edge) {
  std::vector<RoutePoint> route;
  // An edge that was not written gives an empty string and so an empty route; the callers check
  // the number of points before they use front() or back(). The slice runs to the end of the edge,
  // so the flow must have no label, whose bounds would be read as one more point.
  std::string points = Between(written, "bpmnElement=\"" + edge + "\"", "<di:waypoint", "</bpmndi:BPMNEdge>");
  for (size_t at = points.find("x=\""); at != std::string::npos; at = points.find("x=\"", at + 1)) {
    size_t y = points.find("y=\"", at);
    // The offset of 3 skips the attribute's name, equals sign and opening quote. stod stops at the
    // closing quote, so the rest of the text need not be cut off.
    route.push_back({std::stod(points.substr(at + 3)), std::stod(points.substr(y + 3))});
  }
  return route;
}

// Whether some segment of `route` runs through the inside of `box`.
bool RunsThrough(const std::vector<RoutePoint>& route, const Box& box) {
  // Each segment is tested by the box it spans, which is exact for horizontal and vertical
  // segments; a slanted one counts as soon as its span overlaps. The comparisons are strict, so
  // running along the border or touching a corner is not running through.
  for (size_t i = 1; i < route.size(); ++i) {
    double x0 = std::min(route[i - 1].x, route[i].x), x1 = std::max(route[i - 1].x, route[i].x);
    double y0 = std::min(route[i - 1].y, route[i].y), y1 = std::max(route[i - 1].y, route[i].y);
    if (x1 > box.x && x0 < box.right() && y1 > box.y && y0 < box.bottom()) return true;
  }
  return false;
}

// Compares coordinates exactly, without tolerance, which suits the whole-number boxes and
// waypoints of these tests. Corners count as on the border; a point on the line of a side but
// beyond its ends does not.
bool OnBorder(const RoutePoint& point, const Box& box) {
  bool inside_x = point.x >= box.x && point.x <= box.right();
  bool inside_y = point.y >= box.y && point.y <= box.bottom();
  return (inside_x && (point.y == box.y || point.y == box.bottom())) ||
         (inside_y && (point.x == box.x || point.x == box.right()));
}

TEST(BpmnWriter, BoundaryEventLabelWithoutShapeBoundsGoesBelowTheEvent) {
  // Timer's shape has a label but no Bounds of its own, so the writer has to place the event
  // before it can place the label. The label bounds given in the file, at (1, 2), must not be
  // kept.
  std::string body = R"(<bpmn:process id="P"><bpmn:task id="Work" />
<bpmn:boundaryEvent id="Timer" name="Late" attachedToRef="Work" /></bpmn:process>)" +
                     Plane("P", Shape("Work", 200, 80, 100, 80) +
                                    "<bpmndi:BPMNShape id=\"Timer_di\" bpmnElement=\"Timer\"><bpmndi:BPMNLabel>"
                                    "<dc:Bounds x=\"1\" y=\"2\" width=\"30\" height=\"14\" />"
                                    "</bpmndi:BPMNLabel></bpmndi:BPMNShape>\n");
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "timer.bpmn");
  std::string written = document.Write(document.store());
  // The event sits on the activity's bottom edge: 208,142 36x36.
  std::string label = Between(written, "<bpmndi:BPMNLabel>", "<dc:Bounds", "/>");
  // The event's centre is x = 208 + 18 = 226, so a label 25 wide starts at 213.5, written as 214.
  // Its top is 4 below the event's bottom edge, 142 + 36 = 178. The width of 30 from the file
  // gives way to 25 as well.
  EXPECT_EQ(label, "<dc:Bounds x=\"214\" y=\"182\" width=\"25\" height=\"14\" ") << written;
}

TEST(BpmnWriter, TaskLabelBoundsMoveWithTheTask) {
  // A file may give a task's name bounds of its own; they keep their offset.
  std::string body = R"(<bpmn:process id="P"><bpmn:task id="Work" name="Work" /></bpmn:process>)" +
                     Plane("P", "<bpmndi:BPMNShape id=\"Work_di\" bpmnElement=\"Work\">"
                                "<dc:Bounds x=\"200\" y=\"80\" width=\"100\" height=\"80\" />"
                                "<bpmndi:BPMNLabel><dc:Bounds x=\"210\" y=\"110\" width=\"80\" "
                                "height=\"14\" /></bpmndi:BPMNLabel></bpmndi:BPMNShape>\n");
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "task.bpmn");
  DiagramStore laid_out = document.store();
  // The task's corner goes from (200, 80) to (300, 130). The label was 10 right of it and 30 below
  // it, which gives (310, 160).
  MutableSymbolOf(document, laid_out, "Work").position = {400, 210};  // moved by (100, 50)
  std::string written = document.Write(laid_out);
  std::string label = Between(written, "<bpmndi:BPMNLabel>", "<dc:Bounds", "/>");
  EXPECT_EQ(label, "<dc:Bounds x=\"310\" y=\"160\" width=\"80\" height=\"14\" ") << written;
}

TEST(BpmnWriter, FlowFromATaskToItselfGetsALoopInsteadOfAPoint) {
  // The flow has no edge in the file, so the writer must make up a route even though nothing was
  // moved. With source and target the same box, a line between the two centres would shrink to a
  // point.
  std::string body = R"(<bpmn:process id="P"><bpmn:task id="Work" />
<bpmn:sequenceFlow id="Again" sourceRef="Work" targetRef="Work" /></bpmn:process>)" +
                     Plane("P", Shape("Work", 200, 80, 100, 80));
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "loop.bpmn");
  std::vector<RoutePoint> route = WrittenRoute(document.Write(document.store()), "Again");
  const Box work{200, 80, 100, 80};
  // At least three points are needed, since two can only make a single line and not a loop. The
  // assertion also keeps front() and back() below from running on an empty route.
  ASSERT_GE(route.size(), 3u);
  EXPECT_TRUE(OnBorder(route.front(), work));
  EXPECT_TRUE(OnBorder(route.back(), work));
  EXPECT_NE(route.front(), route.back());
  // The box is Work shrunk by one on each side, which leaves a little slack for waypoints close to
  // the border.
  EXPECT_FALSE(RunsThrough(route, Box{201, 81, 98, 78}));
}

TEST(BpmnWriter, FlowFromABoundaryEventBackToItsActivityLoopsOutsideBoth) {
  std::string body = R"(<bpmn:process id="P"><bpmn:task id="Work" />
<bpmn:boundaryEvent id="Timer" attachedToRef="Work" />
<bpmn:sequenceFlow id="Retry" sourceRef="Timer" targetRef="Work" /></bpmn:process>)" +
                     Plane("P", Shape("Work", 200, 80, 100, 80) + Shape("Timer", 262, 142, 36, 36));
  // Timer spans 262 to 298 by 142 to 178, so half of it lies over Work's lower right corner area.
  // Source and target overlap, and the direct way from one to the other is inside both.
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "retry.bpmn");
  std::vector<RoutePoint> route = WrittenRoute(document.Write(document.store()), "Retry");
  ASSERT_GE(route.size(), 3u) << "a loop, not a stub inside the event";
  EXPECT_TRUE(OnBorder(route.front(), Box{262, 142, 36, 36}));
  // The route must end on Work's border, although the flow started from an event sitting on that
  // same border. The two checks after this one keep it out of the inside of either box.
  EXPECT_TRUE(OnBorder(route.back(), Box{200, 80, 100, 80}));
  EXPECT_FALSE(RunsThrough(route, Box{201, 81, 98, 78}));
  EXPECT_FALSE(RunsThrough(route, Box{263, 143, 34, 34}));
}

// One flow between two tasks with a third in between. `flow` is pasted as it stands into the
// sequenceFlow tag, so it holds both attributes in XML form.
struct DetourCase {
  const char* name;
  const char* flow;  // from, to
  Box in_the_way;
};

TEST(BpmnWriter, FreshRoutesGoAroundSymbolsInTheWay) {
  // A row of three tasks, and a column of three under the middle one.
  std::string nodes;
  std::string shapes;
  // In each case a straight line between the centres would cross the middle box: from A to C along
  // y=140 through B, and from B to E along x=350 through D.
  const std::pair<const char*, Box> tasks[] = {
      {"A", {100, 100, 100, 80}}, {"B", {300, 100, 100, 80}}, {"C", {500, 100, 100, 80}},
      {"D", {300, 300, 100, 80}}, {"E", {300, 500, 100, 80}}};
  for (const auto& [id, box] : tasks) {
    nodes += std::string("<bpmn:task id=\"") + id + "\" />";
    // The width and height are given as constants and must match the boxes in the table, as those
    // are also what the routes are checked against.
    shapes += Shape(id, static_cast<int>(box.x), static_cast<int>(box.y), 100, 80);
  }
  const DetourCase cases[] = {
      {"forward along a row", R"(sourceRef="A" targetRef="C")", {300, 100, 100, 80}},
      {"back along a row", R"(sourceRef="C" targetRef="A")", {300, 100, 100, 80}},
      {"down a column", R"(sourceRef="B" targetRef="E")", {300, 300, 100, 80}},
  };
  for (const DetourCase& c : cases) {
    // Each case is a document of its own with a single flow, so that no other edge shares a side
    // with it and shifts its ends. The flow has no DI and is routed on writing, without any move.
    std::string body = "<bpmn:process id=\"P\">" + nodes + "<bpmn:sequenceFlow id=\"F\" " + c.flow +
                       " /></bpmn:process>" + Plane("P", shapes);
    BpmnDocument document = BpmnDocument::Parse(Definitions(body), "detour.bpmn");
    std::vector<RoutePoint> route = WrittenRoute(document.Write(document.store()), "F");
    ASSERT_GE(route.size(), 2u) << c.name;
    // Shrunk by one on each side, so that a route passing right along the obstacle's edge is
    // accepted and one cutting through it is not.
    Box inner{c.in_the_way.x + 1, c.in_the_way.y + 1, c.in_the_way.width - 2, c.in_the_way.height - 2};
    EXPECT_FALSE(RunsThrough(route, inner)) << c.name;
    for (size_t i = 1; i < route.size(); ++i) {
      // Consecutive points must share x or y exactly; a difference from rounding would show up as
      // a slanted segment.
      EXPECT_TRUE(route[i - 1].x == route[i].x || route[i - 1].y == route[i].y) << c.name << ": orthogonal";
    }
  }
}

// Opened in binary so that line endings arrive as they are in the file, since the round trip
// compares bytes. A file that cannot be opened gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The text with every BPMNDiagram element cut out, found by plain search.
std::string WithoutDi(std::string text) {
  while (true) {
    size_t begin = text.find("BPMNDiagram");
    if (begin == std::string::npos) return text;
    // The name may follow a prefix, as in "<bpmndi:BPMNDiagram", so the start of the tag is found
    // by going back to the bracket before it.
    begin = text.rfind('<', begin);
    size_t close_name = text.find("BPMNDiagram>", text.find("</", begin));
    // "BPMNDiagram>" also ends an opening tag that has no attributes. A match counts as the end
    // tag only if its bracket is followed by a slash; otherwise the search goes on.
    while (close_name != std::string::npos && text[text.rfind('<', close_name) + 1] != '/') {
      close_name = text.find("BPMNDiagram>", close_name + 1);
    }
    size_t self_end = text.find('>', begin);
    // An element closed in its own tag ends right after that bracket. Otherwise the cut runs
    // through the end tag, where 12 is the length of "BPMNDiagram>". White space around the
    // element stays in the text.
    size_t end = text[self_end - 1] == '/' ? self_end + 1 : close_name + 12;
    text.erase(begin, end - begin);
  }
}

TEST(BpmnRoundTrip, CorpusFilesKeepEverythingOutsideDiAndReadBackTheSame) {
  int files = 0;
  for (const std::filesystem::path& path : testing::CorpusFiles()) {
    std::string name = path.filename().string();
    std::string original = ReadFile(path);
    // A file without diagram information gets it written; only drawn files
    // can come back with everything as it was.
    if (original.find("BPMNDiagram") == std::string::npos) continue;
    ++files;
    BpmnDocument document = BpmnDocument::Parse(original, name);
    std::string written = document.Write(document.store());
    // Only the text outside the diagrams is compared with the original, since a partly drawn file
    // may gain DI on writing. The checks after this one cover the DI instead: it must read back to
    // the same store, and a second write must change nothing.
    EXPECT_EQ(WithoutDi(written), WithoutDi(original)) << name;
    BpmnDocument again = BpmnDocument::Parse(written, name);
    EXPECT_EQ(again.store(), document.store()) << name;
    EXPECT_EQ(again.Write(again.store()), written) << name;
  }
  // Without this the test would pass with nothing checked if the corpus were empty or held no
  // drawn file.
  EXPECT_GT(files, 0);
}

TEST(BpmnRoundTrip, FullyDrawnFileComesBackByteForByte) {
  std::string text = Definitions(kFlowBody);
  BpmnDocument document = BpmnDocument::Parse(text, "flow.bpmn");
  // Stronger than the corpus test: with each element drawn and none moved, the DI must stay as it
  // was too, including the diagonal F3, which a fresh route would straighten.
  EXPECT_EQ(document.Write(document.store()), text);
}

}  // namespace
}  // namespace kovdgm::host

namespace kovdgm::host {
namespace {

using bpmn_testing::Definitions;

// Without DI a process that no participant draws gets a plane of its own; a
// message flow from the collaboration into it has no plane holding both of
// its ends, so it gets no edge a viewer could not draw.
TEST(BpmnWriter, EdgeWhoseEndsLieOnTwoPlanesGetsNoNewDi) {
  // T1 lies in the process of the participant Pool and is drawn on the collaboration's plane. Side
  // has no participant, so T2 is drawn on another plane, and Across has one end on each.
  const std::string body = R"(
  <bpmn:collaboration id="C">
    <bpmn:participant id="Pool" processRef="Main"/>
    <bpmn:messageFlow id="Across" sourceRef="T1" targetRef="T2"/>
  </bpmn:collaboration>
  <bpmn:process id="Main"><bpmn:task id="T1"/></bpmn:process>
  <bpmn:process id="Side"><bpmn:task id="T2"/></bpmn:process>)";
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "planes.bpmn");
  std::string written = document.Write(document.store());
  // T2's shape must be there, which shows that Side did get its DI and that the missing edge is
  // not simply due to an undrawn end.
  EXPECT_NE(written.find("bpmnElement=\"T2\""), std::string::npos);
  EXPECT_EQ(written.find("bpmnElement=\"Across\""), std::string::npos);
}

}  // namespace
}  // namespace kovdgm::host
