// Artifacts after the layout: next to what they are associated with, in its
// lane, clear of everything else; where there is no room, where they were.
#include "bpmn/bpmn_artifact_places.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kovdgm/host_model.h"
#include "routes/connection_routes.h"

namespace kovdgm::host {
namespace {

Symbol Box(int32_t id, int32_t type, int x, int y, int width, int height,
           const std::string& element = "") {
  Symbol symbol;
  symbol.id = id;
  symbol.type = type;
  symbol.kind.element = element;
  symbol.position = {static_cast<int32_t>(x + width), static_cast<int32_t>(y + height)};
  symbol.size = {static_cast<int32_t>(width), static_cast<int32_t>(height)};
  return symbol;
}

Symbol Link(int32_t id, int32_t from, int32_t to) {
  Symbol symbol;
  symbol.id = id;
  symbol.type = kTypeAssociation;
  symbol.origin = from;
  symbol.destination = to;
  return symbol;
}

// A pool (1) with a lane (2, y 0..300) holding task 10 at 300,110 and task
// 11 at 500,110; the layout left data object 20 and annotation 21 far away.
Diagram Laid() {
  Diagram diagram;
  diagram.symbols = {Box(1, kTypePool, 0, 0, 1000, 600), Box(2, kTypeSwimlane, 30, 0, 970, 300),
                     Box(3, kTypeSwimlane, 30, 300, 970, 300),
                     Box(10, kTypeActivity, 300, 110, 100, 80, "task"),
                     Box(11, kTypeActivity, 500, 110, 100, 80, "task"),
                     Box(20, kTypeArtifact, 50, 500, 36, 50, "dataObjectReference"),
                     Box(21, kTypeArtifact, 600, 500, 100, 30, "textAnnotation")};
  diagram.symbols[5].name = "Order";
  return diagram;
}

SymbolBox At(const Diagram& diagram, int32_t id) {
  const Symbol& symbol = *diagram.FindSymbol(id);
  return BoxOf(symbol.position, symbol.size);
}

TEST(PlaceArtifacts, DataGoesBelowAndAnnotationsAboveTheirSymbolInItsLane) {
  Diagram diagram = Laid();
  diagram.symbols.push_back(Link(30, 10, 20));  // a data output association
  diagram.symbols.push_back(Link(31, 21, 10));
  PlaceArtifactsBesideTheirElements(diagram);
  const SymbolBox task = At(diagram, 10), data = At(diagram, 20), note = At(diagram, 21);
  EXPECT_EQ(data.CenterX(), task.CenterX());
  EXPECT_GT(data.y0, task.y1);
  EXPECT_LE(data.y0 - task.y1, 30) << "close by";
  EXPECT_LE(data.y1 + 30, 300) << "its name too stays in the lane";
  EXPECT_EQ(note.CenterX(), task.CenterX());
  EXPECT_LT(note.y1, task.y0);
  EXPECT_GE(note.y0, 0);
}

// A wide layout puts symbols beyond 16-bit positions: artifacts there are
// placed beside them all the same.
TEST(PlaceArtifacts, PlacesBesideSymbolsBeyondSixteenBitPositions) {
  Diagram diagram = Laid();
  for (Symbol& symbol : diagram.symbols) symbol.position[0] += 100000;
  diagram.symbols.push_back(Link(30, 10, 20));
  PlaceArtifactsBesideTheirElements(diagram);
  const SymbolBox task = At(diagram, 10), data = At(diagram, 20);
  EXPECT_EQ(data.CenterX(), task.CenterX());
  EXPECT_GT(data.y0, task.y1);
  EXPECT_LE(data.y0 - task.y1, 30) << "close by";
}

TEST(PlaceArtifacts, CentresBetweenTwoSymbolsOfOneRowAndStepsAsideWhenTaken) {
  Diagram diagram = Laid();
  diagram.symbols.push_back(Link(30, 10, 20));
  diagram.symbols.push_back(Link(31, 20, 11));
  PlaceArtifactsBesideTheirElements(diagram);
  EXPECT_EQ(At(diagram, 20).CenterX(), 450) << "between tasks 10 and 11";
  // With a task below the middle, the place beside it is taken instead.
  Diagram crowded = Laid();
  crowded.symbols.push_back(Box(12, kTypeActivity, 410, 200, 80, 60, "task"));
  crowded.symbols.push_back(Link(30, 10, 20));
  crowded.symbols.push_back(Link(31, 20, 11));
  PlaceArtifactsBesideTheirElements(crowded);
  const SymbolBox data = At(crowded, 20), task = At(crowded, 12);
  EXPECT_TRUE(data.x1 <= task.x0 || data.x0 >= task.x1 || data.y1 <= task.y0 || data.y0 >= task.y1)
      << data.x0 << "," << data.y0;
}

TEST(PlaceArtifacts, StaysWhereItWasWithoutAnAssociationOrWithoutRoom) {
  Diagram alone = Laid();
  PlaceArtifactsBesideTheirElements(alone);
  EXPECT_EQ(alone, Laid());
  // A lane too low for the data object and its name, in a pool of one lane.
  Diagram tight;
  tight.symbols = {Box(1, kTypePool, 0, 0, 1000, 120), Box(2, kTypeSwimlane, 30, 0, 970, 120),
                   Box(10, kTypeActivity, 300, 20, 100, 80, "task"),
                   Box(20, kTypeArtifact, 50, 200, 36, 50, "dataStoreReference"),
                   Link(30, 20, 10)};
  const Diagram before = tight;
  PlaceArtifactsBesideTheirElements(tight);
  EXPECT_EQ(tight, before);
}

}  // namespace
}  // namespace kovdgm::host
