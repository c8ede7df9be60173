// Processes that begin without a start event: the document layout lays them
// out from the symbols that begin their flow, left to right, and gives those
// symbols back their own kind; the literal layout, a diagram whose group
// boxes frame symbols, and a diagram with a start event keep what the steps
// do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../bpmn/bpmn_test_support.h"
#include "document/document_file.h"
#include "document/implicit_starts.h"
#include "document/lay_out_document.h"
#include "scripted_services.h"

namespace kovdgm::host {
namespace {

using bpmn_testing::Definitions;
using bpmn_testing::Plane;
using bpmn_testing::Shape;

std::string Flow(const std::string& id, const std::string& from, const std::string& to) {
  return "<bpmn:sequenceFlow id=\"" + id + "\" sourceRef=\"" + from + "\" targetRef=\"" + to +
         "\"/>";
}

std::string Tasks(const std::vector<std::string>& ids) {
  std::string tasks;
  for (const std::string& id : ids) tasks += "<bpmn:task id=\"" + id + "\" name=\"" + id + "\"/>";
  return tasks;
}

// The symbol named `name` (every node of the cases is named for its id).
const Symbol& SymbolOf(const DiagramStore& store, const std::string& name) {
  for (const Diagram& diagram : store.diagrams()) {
    for (const Symbol& symbol : diagram.symbols) {
      if (symbol.name == name && !IsConnectionType(symbol.type)) return symbol;
    }
  }
  ADD_FAILURE() << "no symbol " << name;
  static const Symbol none;
  return none;
}

double CentreX(const Symbol& symbol) { return symbol.position[0] - symbol.size[0] / 2.0; }

struct Case {
  const char* name;
  std::string process;
  std::vector<std::string> left_to_right;  // along the flow
};

TEST(ImplicitStarts, FlowsWithoutAStartEventAreLaidOutFromWhereTheyBegin) {
  const Case cases[] = {
      {"a task begins the flow",
       Tasks({"A", "B", "C"}) + "<bpmn:endEvent id=\"E\" name=\"E\"/>" + Flow("F1", "A", "B") +
           Flow("F2", "B", "C") + Flow("F3", "C", "E"),
       {"A", "B", "C", "E"}},
      {"two beginnings join",
       Tasks({"A", "B", "C", "D"}) + Flow("F1", "A", "C") + Flow("F2", "B", "C") +
           Flow("F3", "C", "D"),
       {"A", "C", "D"}},
      {"a loop with no way in",
       Tasks({"A", "B", "C"}) + Flow("F1", "A", "B") + Flow("F2", "B", "C") +
           Flow("F3", "C", "A"),
       {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Definitions("<bpmn:process id=\"P\">" + c.process + "</bpmn:process>");
    DocumentFile document = DocumentFile::Parse(text, "case.bpmn", DocumentFormat::kBpmn);
    testing::ScriptedMessageBox box;
    const DocumentLayout layout = LayOutDocument(document.store(), {{}, 1}, box);
    ASSERT_EQ(layout.diagrams.size(), 1u);
    EXPECT_TRUE(layout.diagrams[0].result.ok && layout.diagrams[0].saved)
        << layout.diagrams[0].result.message;
    EXPECT_TRUE(box.shown().empty()) << box.shown().front().text;
    for (size_t k = 0; k + 1 < c.left_to_right.size(); ++k) {
      EXPECT_LT(CentreX(SymbolOf(layout.laid_out, c.left_to_right[k])),
                CentreX(SymbolOf(layout.laid_out, c.left_to_right[k + 1])))
          << c.left_to_right[k] << " before " << c.left_to_right[k + 1];
    }
    // Every symbol keeps its own kind, in the store and in the written file.
    for (const Diagram& diagram : layout.laid_out.diagrams()) {
      const Diagram* given = document.store().FindDiagram(diagram.number);
      ASSERT_NE(given, nullptr);
      ASSERT_EQ(diagram.symbols.size(), given->symbols.size());
      for (size_t i = 0; i < diagram.symbols.size(); ++i) {
        EXPECT_EQ(diagram.symbols[i].type, given->symbols[i].type) << diagram.symbols[i].name;
      }
    }
    // The name label stands where the layout puts a task's: (6n - 75, 100)
    // from its position for a name of n characters, not a start symbol's.
    const Symbol& first = SymbolOf(layout.laid_out, c.left_to_right[0]);
    ASSERT_TRUE(first.label.has_value());
    EXPECT_EQ(*first.label, (Pair32{first.position[0] + 6 - 75, first.position[1] - 100}));
    const std::string written = document.Serialize(layout.laid_out);
    EXPECT_NE(written.find("<bpmn:task id=\"A\""), std::string::npos);
    EXPECT_EQ(written.find("startEvent"), std::string::npos);

    // The literal layout does what the steps do: nothing, and says why.
    testing::ScriptedMessageBox literal_box;
    LayoutSettings literal{{}, 1};
    literal.literal = true;
    const DocumentLayout steps = LayOutDocument(document.store(), literal, literal_box);
    EXPECT_FALSE(steps.diagrams[0].saved);
    ASSERT_FALSE(literal_box.shown().empty());
    EXPECT_NE(literal_box.shown().front().text.find("start symbol"), std::string::npos)
        << literal_box.shown().front().text;
  }
}

TEST(ImplicitStarts, WhatTheStepsLayOutOrLeaveAloneIsNotMarked) {
  struct Marking {
    const char* name;
    std::string body;
    size_t marked;
  };
  const std::string chain = Tasks({"A", "B"}) + Flow("F1", "A", "B");
  const Marking cases[] = {
      {"a start event begins the flow",
       "<bpmn:process id=\"P\"><bpmn:startEvent id=\"S\"/>" + chain + Flow("F0", "S", "A") +
           "</bpmn:process>",
       0},
      {"a group frames symbols",
       "<bpmn:process id=\"P\">" + chain + "<bpmn:group id=\"G\"/></bpmn:process>" +
           Plane("P", Shape("A", 100, 100, 100, 80) + Shape("B", 300, 100, 100, 80) +
                          Shape("G", 80, 80, 140, 120)),
       0},
      {"no group frames anything",
       "<bpmn:process id=\"P\">" + chain + "</bpmn:process>", 1},
  };
  for (const Marking& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentFile document =
        DocumentFile::Parse(Definitions(c.body), "case.bpmn", DocumentFormat::kBpmn);
    Diagram diagram = document.store().diagrams().front();
    const Diagram given = diagram;
    const std::vector<ImplicitStart> marked = MarkImplicitStarts(diagram);
    EXPECT_EQ(marked.size(), c.marked);
    UnmarkImplicitStarts(marked, diagram);
    EXPECT_EQ(diagram, given);
  }
}

}  // namespace
}  // namespace kovdgm::host
