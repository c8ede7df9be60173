// Tests of the host's own pools around lanes that no drawn participant
// holds: what the reader gives the layout, what a layout makes of it, and
// that the writer writes nothing for the pool.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "bpmn_test_support.h"
#include "bpmn/bpmn_document.h"
#include "store/document_error.h"
#include "store/memory_host.h"
#include "kovdgm/application.h"
#include "kovdgm/host_model.h"
#include "scripted_services.h"

namespace kovdgm::host {
namespace {

using bpmn_testing::Definitions;
using bpmn_testing::Plane;
using bpmn_testing::Shape;
using bpmn_testing::SymbolOf;

// Three lanes, each with its own nodes, in a process no participant draws.
std::string LanedProcess(const std::string& name_attribute) {
  // The argument goes into the start tag as it is and needs its own leading blank: `
  // name="Hiring"` gives a named process, an empty string one without a name. The flow runs from
  // Lane_A to Lane_H, Lane_M, Lane_H and back to Lane_A, so it crosses every lane.
  return R"(<bpmn:process id="Hiring")" + name_attribute + R"(>
  <bpmn:laneSet id="LaneSet_1">
    <bpmn:lane id="Lane_A" name="Automated">
      <bpmn:flowNodeRef>Start</bpmn:flowNodeRef>
      <bpmn:flowNodeRef>End</bpmn:flowNodeRef>
    </bpmn:lane>
    <bpmn:lane id="Lane_M" name="Management"><bpmn:flowNodeRef>Review</bpmn:flowNodeRef></bpmn:lane>
    <bpmn:lane id="Lane_H" name="HR">
      <bpmn:flowNodeRef>Edit</bpmn:flowNodeRef>
      <bpmn:flowNodeRef>Publish</bpmn:flowNodeRef>
    </bpmn:lane>
  </bpmn:laneSet>
  <bpmn:startEvent id="Start" />
  <bpmn:task id="Edit" />
  <bpmn:task id="Review" />
  <bpmn:task id="Publish" />
  <bpmn:endEvent id="End" />
  <bpmn:sequenceFlow id="F1" sourceRef="Start" targetRef="Edit" />
  <bpmn:sequenceFlow id="F2" sourceRef="Edit" targetRef="Review" />
  <bpmn:sequenceFlow id="F3" sourceRef="Review" targetRef="Publish" />
  <bpmn:sequenceFlow id="F4" sourceRef="Publish" targetRef="End" />
</bpmn:process>)";
}

// Repeats the flowNodeRefs of LanedProcess and must change with them.
const std::map<std::string, std::string> kLaneOfNode = {
    {"Start", "Lane_A"}, {"End", "Lane_A"},     {"Review", "Lane_M"},
    {"Edit", "Lane_H"},  {"Publish", "Lane_H"}};

// Lanes drawn without a pool, every node inside its own lane; the edges
// are left for the writer to route.
const std::string kLaneShapes =
    Shape("Lane_A", 160, 80, 900, 150, " isHorizontal=\"true\"") +
    Shape("Lane_M", 160, 230, 900, 150, " isHorizontal=\"true\"") +
    Shape("Lane_H", 160, 380, 900, 150, " isHorizontal=\"true\"") +
    Shape("Start", 220, 137, 36, 36) + Shape("End", 900, 137, 36, 36) +
    Shape("Review", 500, 265, 100, 80) + Shape("Edit", 320, 415, 100, 80) +
    Shape("Publish", 700, 415, 100, 80);

// The plane refers to the process itself because the file has no collaboration.
std::string DrawnLanes() {
  return Definitions(LanedProcess(" name=\"Hiring\"") + "\n" + Plane("Hiring", kLaneShapes));
}

// The pointers lead into the diagram's own symbols and stay valid as long as that vector lives and
// is not changed.
std::vector<const Symbol*> PoolsOf(const Diagram& diagram) {
  std::vector<const Symbol*> pools;
  for (const Symbol& symbol : diagram.symbols) {
    if (symbol.type == kTypePool) pools.push_back(&symbol);
  }
  return pools;
}

// A symbol's position is its bottom right corner, and position minus size its top left: position
// 1060 with size 900 spans 160 to 1060. Equal borders count as enclosed.
bool Encloses(const Symbol& outer, const Symbol& inner) {
  return outer.position[0] - outer.size[0] <= inner.position[0] - inner.size[0] &&
         outer.position[1] - outer.size[1] <= inner.position[1] - inner.size[1] &&
         outer.position[0] >= inner.position[0] && outer.position[1] >= inner.position[1];
}

// `pool_name` is the name expected for the own pool: that of the process, or "Lanes" where the
// process has none.
struct OwnPoolCase {
  const char* label;
  std::string text;
  const char* pool_name;
};

// Covers lanes with and without a drawing, since the pool has to come about both when shapes are
// read and when the reader places the lanes itself.
TEST(BpmnOwnPools, LanesInNoPoolGetOnePoolOfTheHostsOwnHoldingThem) {
  const OwnPoolCase cases[] = {
      {"drawn, named", DrawnLanes(), "Hiring"},
      {"drawn, unnamed", Definitions(LanedProcess("") + "\n" + Plane("Hiring", kLaneShapes)),
       "Lanes"},
      {"without DI", Definitions(LanedProcess(" name=\"Hiring\"")), "Hiring"},
  };
  for (const OwnPoolCase& c : cases) {
    SCOPED_TRACE(c.label);
    BpmnDocument document = BpmnDocument::Parse(c.text, "lanes.bpmn");
    ASSERT_EQ(document.store().diagrams().size(), 1u);
    const Diagram& diagram = document.store().diagrams()[0];
    std::vector<const Symbol*> pools = PoolsOf(diagram);
    // Has to stop the test, because pools[0] is read next.
    ASSERT_EQ(pools.size(), 1u);
    const Symbol& pool = *pools[0];
    EXPECT_EQ(pool.name, c.pool_name);
    // An empty element id marks the pool as the host's own.
    EXPECT_EQ(document.ElementId(pool.id), "") << "the pool has no element in the file";
    std::set<int32_t> ids;
    for (const Symbol& symbol : diagram.symbols) {
      // insert reports false for an id already there. The pool's id comes from no element of the
      // file, so it must not clash with one given to an element.
      EXPECT_TRUE(ids.insert(symbol.id).second) << "id " << symbol.id << " given twice";
    }
    for (const char* lane : {"Lane_A", "Lane_M", "Lane_H"}) {
      const Symbol& symbol = SymbolOf(document, document.store(), lane);
      // Membership and geometry are tested separately: a lane could refer to the pool by id and
      // still stick out of it.
      EXPECT_EQ(symbol.pool, pool.id) << lane;
      EXPECT_TRUE(Encloses(pool, symbol)) << lane;
    }
  }
}

// A lane in no pool is left out of the layout, which then files every
// symbol under one catch-all lane.
TEST(BpmnOwnPools, LanesInNoPoolAreNotLeftOutOfTheLayout) {
  for (const std::string& text : {DrawnLanes(), Definitions(LanedProcess(""))}) {
    BpmnDocument document = BpmnDocument::Parse(text, "lanes.bpmn");
    // Runs the real application against a host in memory that starts from the parsed store, and
    // afterwards reads the result from what the run saved.
    MemoryHost model(document.store(), 1);
    MemoryLauncher launcher(model);
    MemoryStringTable strings;
    testing::ScriptedMessageBox box({kAnswerYes});
    std::unique_ptr<RandomSource> source = MakeRandomSource(1);
    Application application(launcher, strings, box, *source);
    RunResult result = application.Run("1");
    ASSERT_TRUE(result.ok) << result.message;
    // model.saved() is read below, so a run that ended well without saving has to stop here.
    ASSERT_TRUE(model.has_saved());
    for (const auto& [node, lane] : kLaneOfNode) {
      const Symbol& placed = SymbolOf(document, model.saved(), node);
      const Symbol& band = SymbolOf(document, model.saved(), lane);
      // Compares heights alone: the lanes are horizontal bands, so top and bottom decide which
      // lane a node is in. The node's top may not be above the band's top, nor its bottom below
      // the band's bottom.
      EXPECT_GE(placed.position[1] - placed.size[1], band.position[1] - band.size[1])
          << node << " above " << lane;
      EXPECT_LE(placed.position[1], band.position[1]) << node << " below " << lane;
    }
    // The result is not looked at; an exception from writing this layout would fail the test.
    document.Write(model.saved());
  }
}

// Every bpmnElement the written DI names, in document order.
std::vector<std::string> DrawnElements(const std::string& text) {
  // Searches the plain text, so an id drawn twice is listed twice, and shapes and edges both
  // count.
  std::vector<std::string> ids;
  const std::string key = "bpmnElement=\"";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
    size_t begin = at + key.size();
    // The value runs from behind the opening quote to the next quote.
    ids.push_back(text.substr(begin, text.find('"', begin) - begin));
  }
  return ids;
}

// Moves the laid-out own pool (and its lanes with it) as a layout would.
DiagramStore MovedDown(const BpmnDocument& document) {
  // Works on a copy, so the document can be written again from its original store.
  DiagramStore laid_out = document.store();
  for (Symbol& symbol : laid_out.diagrams()[0].symbols) {
    // Nodes stay where they are. Moving pools and lanes is enough to make the lanes' written
    // bounds differ from those read.
    if (symbol.type == kTypePool || symbol.type == kTypeSwimlane) symbol.position[1] += 200;
  }
  return laid_out;
}

TEST(BpmnOwnPools, WriterWritesNothingForTheOwnPoolAndKeepsTheRestOfTheFile) {
  for (const std::string& text : {DrawnLanes(), Definitions(LanedProcess(""))}) {
    BpmnDocument document = BpmnDocument::Parse(text, "lanes.bpmn");
    std::string written = document.Write(MovedDown(document));
    // Everything before the drawing must be kept byte for byte. A file without one is compared up
    // to its closing tag, where the new drawing can go.
    size_t di = text.find("<bpmndi:BPMNDiagram");
    if (di == std::string::npos) di = text.find("</bpmn:definitions>");
    EXPECT_EQ(written.substr(0, di), text.substr(0, di)) << "the process model changed";
    // Neither input contains the word, so finding it would mean that the own pool was written as
    // an element.
    EXPECT_EQ(written.find("participant"), std::string::npos);
    std::set<std::string> lanes_written;
    for (const std::string& id : DrawnElements(written)) {
      // Each id the drawing refers to must belong to an element of the input, which an invented id
      // for the pool would not.
      EXPECT_NE(text.find("id=\"" + id + "\""), std::string::npos) << id << " is no element";
      if (id.rfind("Lane_", 0) == 0) lanes_written.insert(id);
    }
    EXPECT_EQ(lanes_written.size(), 3u) << "the lanes keep or get their shapes";
    // Shows that writing took up the changed store; returning the input untouched would pass
    // several of the checks above.
    EXPECT_NE(written, text);
    BpmnDocument again = BpmnDocument::Parse(written, "lanes.bpmn");
    // Reading the output gives one own pool again, so repeated rounds of reading and writing do
    // not add pools.
    EXPECT_EQ(PoolsOf(again.store().diagrams()[0]).size(), 1u);
  }
}

// A store without the pool (a host that dropped it) still writes: the
// pool was never the file's.
TEST(BpmnOwnPools, WriterNeedsNoOwnPoolInTheLaidOutStore) {
  BpmnDocument document = BpmnDocument::Parse(DrawnLanes(), "lanes.bpmn");
  DiagramStore without_pool = MovedDown(document);
  std::vector<Symbol>& symbols = without_pool.diagrams()[0].symbols;
  std::erase_if(symbols, [](const Symbol& symbol) { return symbol.type == kTypePool; });
  // Both stores have their lanes moved alike and differ in the pool alone, so equal text means
  // that the pool has no influence on what is written.
  EXPECT_EQ(document.Write(without_pool), document.Write(MovedDown(document)));
}

TEST(BpmnOwnPools, LanesOfAProcessWithADrawnParticipantKeepThatPool) {
  // Two processes share one plane: Drawn has a participant with a shape, Hiring has none. The own
  // pool must take in Hiring's lanes and leave Lane_D where it is.
  std::string body = R"(<bpmn:collaboration id="C"><bpmn:participant id="Pool_1" processRef="Drawn" />
</bpmn:collaboration>
<bpmn:process id="Drawn"><bpmn:laneSet id="S1"><bpmn:lane id="Lane_D" /></bpmn:laneSet></bpmn:process>
)" + LanedProcess("") + "\n" +
                     Plane("C", Shape("Pool_1", 130, -200, 930, 150) +
                                    Shape("Lane_D", 160, -200, 900, 150) + kLaneShapes);
  BpmnDocument document = BpmnDocument::Parse(Definitions(body), "mixed.bpmn");
  const Diagram& diagram = document.store().diagrams()[0];
  std::vector<const Symbol*> pools = PoolsOf(diagram);
  ASSERT_EQ(pools.size(), 2u);
  int32_t drawn = document.SymbolId("Pool_1");
  EXPECT_EQ(SymbolOf(document, document.store(), "Lane_D").pool, drawn);
  // Tells the two apart by id, so the test does not depend on the order of the pools in the
  // diagram.
  const Symbol& own = pools[0]->id == drawn ? *pools[1] : *pools[0];
  EXPECT_EQ(own.name, "Lanes");
  EXPECT_EQ(SymbolOf(document, document.store(), "Lane_H").pool, own.id);
}

// Each lane fits the host's 32-bit range, but a pool around both would not:
// its size would wrap round to a negative height.
TEST(BpmnOwnPools, LanesTooFarApartForOnePoolGetADocumentErrorNamingTheProcess) {
  // The lanes start at -2000000000 and 2000000000 and are 150 high, so the pool would be
  // 4000000150 high, above the 32-bit maximum of 2147483647. The lower lane's bottom at 2000000150
  // still fits.
  std::string body =
      R"(<bpmn:process id="Wide"><bpmn:laneSet id="S"><bpmn:lane id="L1" /><bpmn:lane id="L2" />
</bpmn:laneSet></bpmn:process>)" +
      Plane("Wide", Shape("L1", 0, -2000000000, 600, 150) + Shape("L2", 0, 2000000000, 600, 150));
  try {
    BpmnDocument::Parse(Definitions(body), "wide.bpmn");
    // Reached when Parse does not throw. FAIL records the failure and returns, so it does not end
    // up in the handler below.
    FAIL() << "no error";
  } catch (const DocumentError& error) {
    // The process id in quotes tells the user which lanes to look at, as the pool itself is
    // nowhere in the file.
    EXPECT_NE(error.what_is_wrong().find("\"Wide\""), std::string::npos) << error.what();
  }
}

}  // namespace
}  // namespace kovdgm::host
