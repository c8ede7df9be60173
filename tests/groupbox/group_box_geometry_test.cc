// Tests of group box geometry: look-up, collapse of marks, and the framed
// symbols that follow their box.
#include "groupbox/group_box_geometry.h"

#include <gtest/gtest.h>

#include "faulty_host.h"
#include "grid_rows.h"
#include "kovdgm/errors.h"
#include "test_host.h"

namespace kovdgm {
namespace {

using testing::GridFromRows;
using testing::RowOf;
using Row = std::vector<std::string>;
using Pair = host::Pair32;

// Checks how a group box is found by its mark, how its marks collapse into one cell, and how the
// symbols it frames follow it when it moves. The first tests call the look-up, grid and arithmetic
// functions directly. The later ones run ArrangeEmbeddedSymbols on a host loaded from JSON, where
// the box already has its new position while the text records still hold the old ones. FaultyHost
// wraps that host to make single calls fail, and the results are read from the wrapped host.
const TextList kGroupBoxes = {
    "|GroupBoxName=Checks|GroupBoxDDID=500|GroupBoxSizeXY=400 200|",
    "|GroupBoxName=Other|GroupBoxDDID=600|GroupBoxSizeXY=300|",
    "|GroupBoxName=Second|GroupBoxDDID=500|GroupBoxSizeXY=1 1|",
};

// The mark is "GB" followed by the box id, and the id must match in full: GB50 does not find 500.
// A size that cannot be split at a blank gives 0 and 0, while a missing record changes nothing.
TEST(LookUpGroupBox, FirstRecordWithTheMarksIdGivesNameAndSize) {
  const struct {
    const char* mark;
    std::string name;
    Coord width;
    Coord height;
  } cases[] = {
      {"GB500", "Checks", 400, 200},  // the first of two records for 500
      {"GB600", "Other", 0, 0},       // a size without a blank
      {"GB50", "old", 7, 8},          // no record: the caller's values stay
  };
  for (const auto& c : cases) {
    // Starting values other than 0 and the empty text tell "left alone" apart from "set to 0".
    std::string name = "old";
    Coord width = 7, height = 8;
    LookUpGroupBox(kGroupBoxes, c.mark, name, width, height);
    EXPECT_EQ(name, c.name) << c.mark;
    EXPECT_EQ(width, c.width) << c.mark;
    EXPECT_EQ(height, c.height) << c.mark;
  }
}

// The scan goes row by row, so (1, 2) comes before (2, 1) and becomes the anchor "5". The box's
// other marks within the bounds become the filler "X", and marks of other boxes stay.
TEST(CollapseGroupBoxCells, FirstMarkInScanOrderBecomesTheAnchor) {
  LayoutGrid grid =
      GridFromRows({{"1", "GB5", "GB5"}, {"GB5", "GB6", "X"}, {"GB5"}}, 3);
  CollapseGroupBoxCells("5", grid, 2, 3);
  EXPECT_EQ(RowOf(grid, 1), (Row{"1", "5", "X"}));
  EXPECT_EQ(RowOf(grid, 2), (Row{"X", "GB6", "X"}));
  EXPECT_EQ(RowOf(grid, 3), (Row{"GB5"}));  // beyond the row bound
}

// GB55 begins with GB5 but belongs to another box, so the comparison has to cover the whole cell
// text.
TEST(CollapseGroupBoxCells, BoxWithoutMarksLeavesTheGrid) {
  LayoutGrid grid = GridFromRows({{"1", "GB55"}}, 2);
  CollapseGroupBoxCells("5", grid, 1, 2);
  EXPECT_EQ(RowOf(grid, 1), (Row{"1", "GB55"}));
}

// The new position is the symbol's old one plus the box's movement: 600 + (750 - 500) = 850 and
// 450 + (300 - 400) = 350. An old box position without a blank counts as 0 0, so the whole new
// position is added, giving 1350 and 750.
TEST(ComputeEmbeddedSymbolPosition, SymbolMovesAsFarAsItsBox) {
  const struct {
    const char* embedded;
    const char* old_box;
    const char* new_box;
    Coord x;
    Coord y;
  } cases[] = {
      {"600 450", "500 400", "750 300", 850, 350},
      {"600 450", "500 400", "500 400", 600, 450},
      {"600 450", "500", "750 300", 1350, 750},  // no blank: 0 0
      {"-10 5", "0 0", "-20 -30", -30, -25},
  };
  for (const auto& c : cases) {
    Coord x = 0, y = 0;
    ComputeEmbeddedSymbolPosition(c.embedded, c.old_box, c.new_box, x, y);
    EXPECT_EQ(x, c.x) << c.embedded << " / " << c.old_box << " / " << c.new_box;
    EXPECT_EQ(y, c.y) << c.embedded << " / " << c.old_box << " / " << c.new_box;
  }
}

// 32000 + 1000 = 33000 exceeds 32767, the largest 16-bit value. The sum must be reported as an
// error and not wrap round to a negative coordinate.
TEST(ComputeEmbeddedSymbolPosition, OverflowBeyondSixteenBits) {
  Coord x = 0, y = 0;
  try {
    ComputeEmbeddedSymbolPosition("32000 0", "0 0", "1000 0", x, y);
    FAIL() << "no error";
  } catch (const LayoutError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kOverflow);
  }
}

// A box moved by the arrangement from 500 400 to 750 300, framing a start
// symbol with an 8-character name and an event.
const std::string kMovedBoxJson = testing::DiagramJson(R"(
  {"id": 500, "type": 848, "name": "Checks", "position": [750, 300], "size": [400, 200], "frames": [1, 2]},
  {"id": 1, "type": 12, "name": "Received", "position": [250, 130], "size": [100, 60]},
  {"id": 2, "type": 777, "name": "E", "position": [250, 130], "size": [36, 36]},
  {"id": 600, "type": 848, "name": "Later", "position": [100, 100], "size": [50, 50], "frames": [1]}
)");

// Builds one record of a framed symbol. Both positions are those from before the arrangement; the
// box's new position comes from the host.
std::string Embedded(const std::string& box, const std::string& box_position,
                     const std::string& symbol, const std::string& name,
                     const std::string& position) {
  return "|ParentSymbolDDID=" + box + "|ParentSymbolPosXY=" + box_position +
         "|EmbeddedSymbolName=" + name + "|EmbeddedSymbolDDID=" + symbol +
         "|EmbeddedSymbolPosXY=" + position + "|EmbeddedSymbolSizeXY=100 60|";
}

// The result is used without a null check, so `id` must exist in diagram 1. The reference points
// into the host's working data and must not outlive the host.
const host::Symbol& SymbolOf(const host::MemoryHost& host, int32_t id) {
  return *host.working().FindDiagram(1)->FindSymbol(id);
}

// The box moved by +250 and -100, which takes both symbols from 600 450 to 850 350. The host holds
// them at 250 130, so the result shows that the record's position is the starting point. Only the
// start symbol gets a label position. The box itself is not moved again, and every opened
// reference is released.
TEST(ArrangeEmbeddedSymbols, SymbolsKeepTheirOffsetFromTheirBox) {
  auto host = testing::HostFromJson(kMovedBoxJson);
  ArrangeEmbeddedSymbols(
      *host, 1,
      {Embedded("500", "500 400", "1", "Received", "600 450"),
       Embedded("500", "500 400", "2", "E", "600 450")});
  EXPECT_EQ(SymbolOf(*host, 1).position, (Pair{850, 350}));
  EXPECT_EQ(SymbolOf(*host, 1).label, (Pair{865, 290}));
  EXPECT_EQ(SymbolOf(*host, 2).position, (Pair{850, 350}));
  EXPECT_FALSE(SymbolOf(*host, 2).label.has_value());
  EXPECT_EQ(SymbolOf(*host, 500).position, (Pair{750, 300}));
  EXPECT_EQ(SymbolOf(*host, 1).size, (Pair{100, 60}));
  EXPECT_EQ(host->open_reference_count(), 0);
}

// Records are handled in order and each one writes the position, so the last one stays. Box 600
// moved from 0 0 to 100 100, which takes 10 20 to 110 120.
TEST(ArrangeEmbeddedSymbols, SymbolFramedByTwoBoxesTakesTheLaterRecord) {
  auto host = testing::HostFromJson(kMovedBoxJson);
  ArrangeEmbeddedSymbols(
      *host, 1,
      {Embedded("500", "500 400", "1", "Received", "600 450"),
       Embedded("600", "0 0", "1", "Received", "10 20")});
  EXPECT_EQ(SymbolOf(*host, 1).position, (Pair{110, 120}));
}

TEST(ArrangeEmbeddedSymbols, RecordWhoseBoxOrSymbolCannotBeOpenedIsPassedOver) {
  const struct {
    const char* name;
    int failing_open;  // OpenSymbolById calls: box 1, symbol 1, box 2, ...
  } cases[] = {{"box", 1}, {"symbol", 2}};
  // With the symbol's open failing, the box is already open, so passing over the record must still
  // release it. The second record has to be handled normally in both cases.
  for (const auto& c : cases) {
    auto host = testing::HostFromJson(kMovedBoxJson);
    testing::FaultyHost faulty(*host);
    faulty.ReturnStatus("OpenSymbolById", c.failing_open, 1);
    ArrangeEmbeddedSymbols(
        faulty, 1,
        {Embedded("500", "500 400", "1", "Received", "600 450"),
         Embedded("500", "500 400", "2", "E", "600 450")});
    EXPECT_EQ(SymbolOf(*host, 1).position, (Pair{250, 130})) << c.name;
    EXPECT_FALSE(SymbolOf(*host, 1).label.has_value()) << c.name;
    EXPECT_EQ(SymbolOf(*host, 2).position, (Pair{850, 350})) << c.name;
    EXPECT_EQ(host->open_reference_count(), 0) << c.name;
  }
}

// If an unreadable box position were taken as 0 0, the symbol would land at 100 50. Instead it
// keeps the position it has in the host, and the references are still released.
TEST(ArrangeEmbeddedSymbols, UnreadableBoxPositionDoesNotThrowTheSymbolOff) {
  auto host = testing::HostFromJson(kMovedBoxJson);
  testing::FaultyHost faulty(*host);
  faulty.ReturnStatus("GetSymbolProperty", 1, 1);
  ArrangeEmbeddedSymbols(
      faulty, 1, {Embedded("500", "500 400", "1", "Received", "600 450")});
  EXPECT_EQ(SymbolOf(*host, 1).position, (Pair{250, 130}));
  EXPECT_EQ(host->open_reference_count(), 0);
}

// A status returned by the host passes over one record, but a call that fails outright raises
// HostCallError, which must reach the caller instead of being swallowed.
TEST(ArrangeEmbeddedSymbols, HostCallFailureEndsTheStep) {
  auto host = testing::HostFromJson(kMovedBoxJson);
  testing::FaultyHost faulty(*host);
  faulty.FailCall("SetSymbolProperty", 1);
  EXPECT_THROW(
      ArrangeEmbeddedSymbols(
          faulty, 1, {Embedded("500", "500 400", "1", "Received", "600 450")}),
      HostCallError);
}

}  // namespace
}  // namespace kovdgm
