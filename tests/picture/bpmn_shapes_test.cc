// The notation's shapes: every trigger, gateway and task kind gets a mark of
// its own, thrown triggers are filled, and only documents that name kinds
// get the notation's line styles.
#include "picture/bpmn_shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <pugixml.hpp>
#include <set>
#include <string>

#include "kovdgm/host_model.h"
#include "picture/svg_renderer.h"

namespace kovdgm::host {
namespace {

// Checks the SVG text made for BPMN kinds by looking for elements and attributes in it, without
// drawing anything. Kind builds the description of a symbol, BpmnShape turns it and a box into a
// piece of SVG, and the tests compare such pieces or search them for rings, fills and dashes. An
// empty piece means that there is no shape for the kind. SvgNumber is tested by itself, and the
// last test renders a whole diagram before and after its symbols are given kinds.
const SymbolBox kEventBox{100, 100, 136, 136};
const SymbolBox kGatewayBox{100, 100, 150, 150};
const SymbolBox kTaskBox{100, 100, 200, 180};

// Leaves the other fields of SymbolKind at their defaults; tests that need collapsed or
// interrupting set them on the result. An empty definition stands for an event without a trigger.
SymbolKind Kind(const std::string& element, const std::string& definition = "") {
  SymbolKind kind;
  kind.element = element;
  kind.definition = definition;
  return kind;
}

// The shape parses as SVG elements.
void ExpectWellFormed(const std::string& shape, const std::string& what) {
  pugi::xml_document document;
  // A shape can be several elements side by side, and XML wants a single root. An empty shape
  // passes this check too, since <g></g> parses.
  const std::string wrapped = "<g>" + shape + "</g>";
  EXPECT_TRUE(document.load_string(wrapped.c_str())) << what << ": " << shape;
}

// Numbers as the pictures write them: tenths rounded half away from zero,
// no ".0", no "-0", and far numbers in full rather than cut off.
TEST(SvgNumber, WritesTenthsRoundedHalfAwayFromZero) {
  // Rounding can carry or remove the sign: 99.96 becomes 100, and -0.04 becomes 0 without a minus.
  // 12.35 is stored as a double slightly below 12.35 and must still give 12.4, so rounding the
  // exact stored value would fail here. Large values are written without an exponent.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},          {-0.0, "0"},        {-0.04, "0"},       {0.04, "0"},
      {0.05, "0.1"},     {-0.05, "-0.1"},    {0.25, "0.3"},      {-0.25, "-0.3"},
      {12, "12"},        {-12, "-12"},       {12.34, "12.3"},    {12.35, "12.4"},
      {99.96, "100"},    {-99.96, "-100"},   {0.5, "0.5"},       {-1.5, "-1.5"},
      {32767, "32767"},  {-32768, "-32768"}, {123456.78, "123456.8"},
      {1e14, "100000000000000"},             {-1e16, "-10000000000000000"},
      {1e20, "100000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(SvgNumber(c.value), c.text) << c.value;
  std::string appended = "x=";
  // Must add to the end and keep the "x=" that is already there.
  AppendSvgNumber(appended, 2.25);
  EXPECT_EQ(appended, "x=2.3");
  // 2^1000 in full: all 302 digits, nothing after them.
  EXPECT_EQ(SvgNumber(std::ldexp(1.0, 1000)), "10715086071862673209484250490600018105614048117055336074437503883703510511249361224931983788156958581275946729175531468251871452856923140435984577574698574803934567774824230985421074605062371141877954182153046474983581941267398767559165543946077062914571196477686542167660429831652624386837205668069376");
}

// Collects the drawings in a set, where two equal ones become one. Kinds of one group share a box,
// so a difference between them comes from the mark and not from the coordinates.
TEST(BpmnShape, EveryTriggerGatewayAndTaskKindHasAMarkOfItsOwn) {
  std::set<std::string> drawings;
  size_t kinds = 0;
  auto add = [&](const SymbolKind& kind, const SymbolBox& box) {
    const std::string shape = BpmnShape(kind, box);
    ExpectWellFormed(shape, kind.element + " " + kind.definition);
    drawings.insert(shape);
    ++kinds;
  };
  for (const char* definition :
       {"", "message", "timer", "error", "signal", "escalation", "conditional",
        "compensation", "terminate", "link", "cancel", "multiple",
        "parallelMultiple"}) {
    add(Kind("intermediateCatchEvent", definition), kEventBox);
  }
  for (const char* gateway : {"exclusiveGateway", "parallelGateway", "inclusiveGateway",
                              "eventBasedGateway", "complexGateway"}) {
    add(Kind(gateway), kGatewayBox);
  }
  for (const char* task : {"task", "userTask", "serviceTask", "sendTask", "receiveTask",
                           "scriptTask", "manualTask", "businessRuleTask", "callActivity",
                           "transaction", "adHocSubProcess"}) {
    add(Kind(task), kTaskBox);
  }
  add(Kind("dataObjectReference"), kTaskBox);
  add(Kind("dataStoreReference"), kTaskBox);
  add(Kind("textAnnotation"), kTaskBox);
  // 13 triggers, 5 gateways, 11 tasks and 3 other kinds make 32; a smaller set means that two
  // kinds look the same.
  EXPECT_EQ(drawings.size(), kinds);
}

TEST(BpmnShape, RingsTellStartIntermediateEndAndInterrupting) {
  const std::string start = BpmnShape(Kind("startEvent"), kEventBox);
  const std::string intermediate = BpmnShape(Kind("intermediateThrowEvent"), kEventBox);
  const std::string end = BpmnShape(Kind("endEvent"), kEventBox);
  // Counts the opening tags of circles. The search goes on one character after the last hit, as it
  // would otherwise find the same tag again without end.
  auto circles = [](const std::string& shape) {
    size_t n = 0;
    for (size_t at = shape.find("<circle"); at != std::string::npos;
         at = shape.find("<circle", at + 1)) {
      ++n;
    }
    return n;
  };
  EXPECT_EQ(circles(start), 1u);
  EXPECT_EQ(circles(intermediate), 2u);  // the double ring
  EXPECT_EQ(circles(end), 1u);
  // Start and end both have one ring, so the thicker line is what tells them apart.
  EXPECT_NE(end.find("stroke-width=\"3.5\""), std::string::npos) << end;
  SymbolKind non_interrupting = Kind("startEvent", "message");
  non_interrupting.interrupting = false;
  EXPECT_NE(BpmnShape(non_interrupting, kEventBox).find("stroke-dasharray"),
            std::string::npos);
  // The counterpart: the same event with interrupting left at its default has no dashes.
  EXPECT_EQ(BpmnShape(Kind("startEvent", "message"), kEventBox).find("stroke-dasharray"),
            std::string::npos);
}

TEST(BpmnShape, ThrownTriggersAreFilledCaughtOnesOutlined) {
  const std::string caught = BpmnShape(Kind("intermediateCatchEvent", "signal"), kEventBox);
  const std::string thrown = BpmnShape(Kind("intermediateThrowEvent", "signal"), kEventBox);
  EXPECT_NE(caught.find("<polygon points=\"") , std::string::npos);
  // Looks for three attributes in this exact order and spacing, so reordering them in the drawing
  // code breaks the test even though the picture stays the same.
  EXPECT_NE(caught.find("fill=\"none\" stroke=\"#222222\" stroke-width=\"1.2\""),
            std::string::npos) << caught;
  EXPECT_NE(thrown.find("fill=\"#222222\" stroke=\"#222222\" stroke-width=\"1.2\""),
            std::string::npos) << thrown;
}

TEST(BpmnShape, CollapsedSubProcessGetsItsPlusAndNamesStayInside) {
  SymbolKind collapsed = Kind("subProcess");
  collapsed.collapsed = true;
  SymbolKind expanded = Kind("subProcess");
  const std::string closed = BpmnShape(collapsed, kTaskBox);
  const std::string open = BpmnShape(expanded, kTaskBox);
  // A longer text is taken as the sign of the added plus; the mark itself is not looked for.
  EXPECT_GT(closed.size(), open.size());
  EXPECT_TRUE(BpmnNameInside(collapsed));
  EXPECT_TRUE(BpmnNameInside(Kind("textAnnotation")));
  EXPECT_FALSE(BpmnNameInside(Kind("endEvent")));
  // A kind the notation has no shape for leaves the drawing to the caller.
  EXPECT_EQ(BpmnShape(Kind("group"), kTaskBox), "");
  // A process's data input and output are pages with an open and a filled
  // arrow.
  const std::string input = BpmnShape(Kind("dataInput"), kTaskBox);
  const std::string output = BpmnShape(Kind("dataOutput"), kTaskBox);
  EXPECT_NE(input.find("fill=\"#ffffff\" stroke=\"#555555\" stroke-width=\"1\""), std::string::npos) << input;
  EXPECT_NE(output.find("fill=\"#555555\" stroke=\"#555555\" stroke-width=\"1\""), std::string::npos) << output;
  // A symbol without an element name, as in documents that name no kinds, gets no shape from here.
  EXPECT_EQ(BpmnShape(SymbolKind{}, kTaskBox), "");
}

TEST(RenderSvg, MessageFlowsOfTheNotationStartWithAnOpenCircleOthersStayAsTheyWere) {
  Diagram diagram;
  diagram.name = "Two pools";
  Symbol a{.id = 1, .type = kTypeActivity, .name = "Send", .position = {200, 180}, .size = {100, 80}};
  Symbol b{.id = 2, .type = kTypeActivity, .name = "Receive", .position = {500, 480}, .size = {100, 80}};
  // The flow has no position or size; it is tied to the two activities by their ids.
  Symbol flow{.id = 3, .type = kTypeMessageConnection, .origin = 1, .destination = 2};
  diagram.symbols = {a, b, flow};
  // Rendered before any kind is set, so this is the picture of a document that names no kinds.
  const std::string plain = RenderSvg(diagram);
  EXPECT_EQ(plain.find("message-start"), std::string::npos);

  // The same diagram is used again with nothing but the kinds added, so they alone account for the
  // difference between the two pictures.
  diagram.symbols[0].kind = Kind("sendTask");
  diagram.symbols[1].kind = Kind("receiveTask");
  diagram.symbols[2].kind = Kind("messageFlow");
  const std::string notation = RenderSvg(diagram);
  pugi::xml_document document;
  ASSERT_TRUE(document.load_string(notation.c_str()));
  // Both the marker's definition and the reference to it are needed: a reference to an id that is
  // not defined would draw no circle.
  EXPECT_NE(notation.find("<marker id=\"message-start\""), std::string::npos);
  EXPECT_NE(notation.find("marker-start=\"url(#message-start)\""), std::string::npos);
  EXPECT_NE(notation.find("stroke-dasharray=\"8 5\""), std::string::npos);
}

}  // namespace
}  // namespace kovdgm::host
