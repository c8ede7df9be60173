// Tests of the symbol arrangement: measuring the grid and lanes, and
// writing symbols and group boxes back centred in their cells.
#include "update/step6_arrange_symbols_in_the_diagram.h"

#include <gtest/gtest.h>

#include "../groupbox/grid_rows.h"
#include "faulty_host.h"
#include "kovdgm/errors.h"
#include "test_host.h"

namespace kovdgm {
namespace {

using testing::GridFromRows;
using testing::GridRows;
using testing::RowOf;
using Pair = host::Pair32;

// This mode measures when there are lanes; without lanes it writes positions just as kWritingMode
// does, which WorkedExampleWritesCentredPositions checks.
constexpr Coord kMeasuringMode = 1;
constexpr Coord kWritingMode = 2;

// One line of a diagram document: a symbol of `type` with a size.
std::string SymbolLine(int32_t id, int32_t type, const std::string& name,
                       Coord width, Coord height) {
  // The name goes in unescaped, so it must not contain quotes or backslashes.
  return R"({"id": )" + std::to_string(id) + R"(, "type": )" +
         std::to_string(type) + R"(, "name": ")" + name +
         R"(", "position": [0, 0], "size": [)" + std::to_string(width) + ", " +
         std::to_string(height) + "]}";
}

// A, B, C of the worked example, kinds without a name label.
const std::string kWorkedExample = testing::DiagramJson(
    SymbolLine(1, 777, "A", 100, 60) + "," + SymbolLine(2, 777, "B", 250, 80) +
    "," + SymbolLine(3, 777, "C", 120, 300));
const GridRows kWorkedExampleRows = {{"1", "2"}, {"", "3"}};

// Load has to come first in a test, as both hosts are null until then; calling it again gives a
// fresh diagram and a fresh call log. group_boxes_ and the measured values carry over.
class ArrangementTest : public ::testing::Test {
 protected:
  void Load(const std::string& json) {
    host_ = testing::HostFromJson(json);
    faulty_ = std::make_unique<testing::FaultyHost>(*host_);
  }
  void Measure(LayoutGrid& grid, size_t lane_count) {
    // One entry more than there are lanes, because lanes count from 1.
    lane_heights_.assign(lane_count + 1, 0);
    ArrangeSymbolsInTheDiagram(*faulty_, 1, grid, kMeasuringMode, true,
                               group_boxes_, total_width_, lane_heights_);
  }
  // Tests that skip Measure pass an empty lane_heights_ here, so writing must not depend on its
  // entries.
  void Write(LayoutGrid& grid, Coord mode = kWritingMode,
             bool has_lanes = true) {
    ArrangeSymbolsInTheDiagram(*faulty_, 1, grid, mode, has_lanes, group_boxes_,
                               total_width_, lane_heights_);
  }
  const host::Symbol& Symbol(int32_t id) const {
    return *host_->working().FindDiagram(1)->FindSymbol(id);
  }

  std::unique_ptr<host::MemoryHost> host_;
  std::unique_ptr<testing::FaultyHost> faulty_;
  TextList group_boxes_;
  Coord total_width_ = 0;
  std::vector<Coord> lane_heights_;
};

// A column or row takes 200, or its largest symbol plus 60 if that is more. The widths are 200,
// 250 + 60 = 310 and 200 for the empty third column, together 710; the heights are 200 and 300 +
// 60 = 360, together 560.
TEST_F(ArrangementTest, WorkedExampleMeasuresWidthAndLaneHeight) {
  Load(kWorkedExample);
  LayoutGrid grid = GridFromRows(kWorkedExampleRows, 3, "1");
  Measure(grid, 1);
  EXPECT_EQ(total_width_, 710);
  EXPECT_EQ(lane_heights_, (std::vector<Coord>{0, 560}));
  EXPECT_EQ(faulty_->CallCount("SetSymbolProperty"), 0);
  EXPECT_EQ(host_->save_count(), 0);
  EXPECT_EQ(RowOf(grid, 2), (std::vector<std::string>{"", "3"}));
  EXPECT_EQ(host_->open_reference_count(), 0);
}

// Positions are lower right corners: the cell's centre plus half the size, with columns starting
// at x 100. B's column has its centre at 100 + 200 + 155 = 455, so x is 455 + 125 = 580. C ends at
// y 200 + 180 + 150 = 530.
TEST_F(ArrangementTest, WorkedExampleWritesCentredPositions) {
  for (Coord mode : {kWritingMode, kMeasuringMode}) {
    Load(kWorkedExample);
    LayoutGrid grid = GridFromRows(kWorkedExampleRows, 3);
    Write(grid, mode, /*has_lanes=*/mode == kWritingMode);
    EXPECT_EQ(Symbol(1).position, (Pair{250, 130})) << mode;
    EXPECT_EQ(Symbol(2).position, (Pair{580, 140})) << mode;
    EXPECT_EQ(Symbol(3).position, (Pair{515, 530})) << mode;
    EXPECT_EQ(Symbol(3).size, (Pair{120, 300})) << mode;
    EXPECT_FALSE(Symbol(1).label.has_value()) << mode;
    EXPECT_EQ(host_->refresh_count(), 1) << mode;
    EXPECT_EQ(host_->save_count(), 1) << mode;
    EXPECT_EQ(faulty_->log().back(), "SaveDiagram") << mode;
    EXPECT_EQ(host_->open_reference_count(), 0) << mode;
  }
}

// Four columns of 200 make 800. Rows 1 and 2 belong to lane 1 and give 400, row 3 gives lane 3 its
// 200. Lane 2 has no row and still gets 100, not 0.
TEST_F(ArrangementTest, EmptyGridMeasuresThePitchWithoutReadingTheHost) {
  Load(testing::DiagramJson(""));
  LayoutGrid grid = GridFromRows({{}, {}, {}}, 4, "1");
  grid.Cell(3, 0) = "3";
  Measure(grid, 3);
  EXPECT_EQ(total_width_, 800);
  EXPECT_EQ(lane_heights_, (std::vector<Coord>{0, 400, 100, 200}));
  EXPECT_TRUE(faulty_->log().empty());
}

TEST_F(ArrangementTest, EmptyGridOnlyRefreshesAndSaves) {
  Load(testing::DiagramJson(""));
  LayoutGrid grid = GridFromRows({{}, {}}, 2);
  Write(grid);
  EXPECT_EQ(faulty_->log(),
            (std::vector<std::string>{"RefreshDiagram", "SaveDiagram"}));
}

TEST_F(ArrangementTest, EmptyRowsAndColumnsKeepTheirPitch) {
  Load(testing::DiagramJson(SymbolLine(1, 777, "A", 100, 100)));
  LayoutGrid grid = GridFromRows({{}, {}, {"", "1"}}, 2);
  Write(grid);
  EXPECT_EQ(Symbol(1).position, (Pair{450, 550}));
}

// 140 is the largest size that fits the pitch of 200 with its 60 of spacing; 141 gives 201. The
// last case shows that a great height leaves the width alone.
TEST_F(ArrangementTest, SymbolsWiderThanOneHundredFortyWidenTheirColumn) {
  const struct {
    Coord width;
    Coord height;
    Coord total_width;
    Coord lane_height;
  } cases[] = {{140, 140, 200, 200}, {141, 141, 201, 201}, {10, 400, 200, 460}};
  for (const auto& c : cases) {
    Load(testing::DiagramJson(SymbolLine(1, 777, "A", c.width, c.height)));
    LayoutGrid grid = GridFromRows({{"1"}}, 1, "1");
    Measure(grid, 1);
    EXPECT_EQ(total_width_, c.total_width) << c.width << "x" << c.height;
    EXPECT_EQ(lane_heights_[1], c.lane_height) << c.width << "x" << c.height;
  }
}

TEST_F(ArrangementTest, OddColumnWidthsGiveCentresRoundedToEven) {
  // Column 1 is 205 wide: its centre 102.5 goes to 102.
  Load(testing::DiagramJson(SymbolLine(1, 777, "A", 145, 60) + "," +
                            SymbolLine(2, 777, "B", 100, 60)));
  LayoutGrid grid = GridFromRows({{"1"}, {"2"}}, 1);
  Write(grid);
  // Each step rounds by itself: the centre becomes 100 + 102 = 202, and 202 + 72.5 goes to 274,
  // where unrounded steps would give 275.
  EXPECT_EQ(Symbol(2).position, (Pair{252, 330}));
  EXPECT_EQ(Symbol(1).position, (Pair{274, 130}));  // 274.5 goes to 274
}

// Each cell leads to one write of the position: x 250 for column 1, then 450 for column 2.
TEST_F(ArrangementTest, SymbolInTwoCellsIsWrittenTwiceTheLaterWinning) {
  Load(testing::DiagramJson(SymbolLine(1, 777, "A", 100, 60)));
  LayoutGrid grid = GridFromRows({{"1", "1"}}, 2);
  Write(grid);
  EXPECT_EQ(Symbol(1).position, (Pair{450, 130}));
  EXPECT_EQ(faulty_->CallCount("SetSymbolProperty"), 2);
}

TEST_F(ArrangementTest, StartSymbolsAndActivitiesGetTheirNameLabel) {
  Load(testing::DiagramJson(SymbolLine(1, 12, "Received", 100, 60) + "," +
                            SymbolLine(2, 6, "Check incoming order", 100, 60)));
  LayoutGrid grid = GridFromRows({{"1", "2"}}, 2);
  Write(grid);
  EXPECT_EQ(Symbol(1).position, (Pair{250, 130}));
  EXPECT_EQ(Symbol(1).label, (Pair{265, 70}));
  EXPECT_EQ(Symbol(2).position, (Pair{450, 130}));
  EXPECT_EQ(Symbol(2).label, (Pair{495, 30}));
}

// The box is stored as 900 by 100. Where a test gives another size in group_boxes_, the record's
// size is the one that counts.
const std::string kBoxDocument =
    testing::DiagramJson(SymbolLine(500, 848, "Box", 900, 100) + "," +
                         SymbolLine(1, 777, "A", 100, 100));

TEST_F(ArrangementTest, GroupBoxOverThreeColumnsSharesItsWidth) {
  Load(kBoxDocument);
  group_boxes_ = {"|GroupBoxName=Box|GroupBoxDDID=500|GroupBoxSizeXY=900 100|"};
  LayoutGrid measured = GridFromRows({{"GB500", "GB500", "GB500"}}, 3, "1");
  Measure(measured, 1);
  EXPECT_EQ(total_width_, 1080);  // three columns of 300 + 60
  EXPECT_EQ(lane_heights_[1], 200);

  // Writing turns the box's first mark into the bare id and the others into X, so it gets a grid
  // of its own.
  LayoutGrid grid = GridFromRows({{"GB500", "GB500", "GB500"}}, 3);
  Write(grid);
  // The middle column's centre is 100 + 360 + 180 = 640, and half of 900 added to it gives 1090.
  EXPECT_EQ(Symbol(500).position, (Pair{1090, 150}));
  EXPECT_EQ(Symbol(500).size, (Pair{900, 100}));
  EXPECT_EQ(RowOf(grid, 1), (std::vector<std::string>{"500", "X", "X"}));
}

// A box height of 400 over two rows does not widen them, so the lane stays at 200 + 200.
TEST_F(ArrangementTest, GroupBoxOverSeveralRowsKeepsRowHeights) {
  Load(kBoxDocument);
  group_boxes_ = {"|GroupBoxName=Box|GroupBoxDDID=500|GroupBoxSizeXY=100 400|"};
  LayoutGrid measured = GridFromRows({{"GB500"}, {"GB500", "1"}}, 2, "1");
  Measure(measured, 1);
  EXPECT_EQ(lane_heights_[1], 400);

  LayoutGrid grid = GridFromRows({{"GB500"}, {"GB500", "1"}}, 2);
  Write(grid);
  EXPECT_EQ(Symbol(500).position, (Pair{250, 400}));  // y between 100 and 300
  EXPECT_EQ(Symbol(1).position, (Pair{450, 350}));
}

// Within a single row the box counts like a symbol: 400 + 60 = 460.
TEST_F(ArrangementTest, GroupBoxInOneRowSetsItsRowHeight) {
  Load(kBoxDocument);
  group_boxes_ = {"|GroupBoxName=Box|GroupBoxDDID=500|GroupBoxSizeXY=100 400|"};
  LayoutGrid grid = GridFromRows({{"GB500", "1"}}, 2, "1");
  Measure(grid, 1);
  EXPECT_EQ(lane_heights_[1], 460);
}

TEST_F(ArrangementTest,
       GroupBoxWhoseAnchorIsNotItsFirstColumnIsCentredOverItsColumns) {
  // The fitting left an L-shaped block: its first mark in scan order stands
  // in the last column, and three columns counted from there do not exist.
  Load(kBoxDocument);
  group_boxes_ = {"|GroupBoxName=Box|GroupBoxDDID=500|GroupBoxSizeXY=300 100|"};
  LayoutGrid grid =
      GridFromRows({{"", "", "GB500"}, {"GB500", "GB500", "GB500"}}, 3);
  // The centre is taken over the whole block: x is 400 for column 2 plus 150, y is 200 between the
  // two rows plus 50.
  Write(grid);
  EXPECT_EQ(Symbol(500).position, (Pair{550, 250}));
}

// Symbols are opened in scan order, so the second open is B. Without its width, column 2 holds
// just C at 120 and falls back from 310 to 200, giving 600.
TEST_F(ArrangementTest, SymbolThatCannotBeOpenedWhileCollectingKeepsThePitch) {
  Load(kWorkedExample);
  faulty_->ReturnStatus("OpenSymbolById", 2, 1);  // B
  LayoutGrid grid = GridFromRows(kWorkedExampleRows, 3, "1");
  Measure(grid, 1);
  EXPECT_EQ(total_width_, 600);
  EXPECT_EQ(lane_heights_[1], 560);
}

// Collecting opens A, B and C, so the fourth open is A again, for its write. The failure skips A
// alone: B and C get their usual places and the diagram is still saved.
TEST_F(ArrangementTest, SymbolThatCannotBeOpenedWhileWritingIsSkipped) {
  Load(kWorkedExample);
  faulty_->ReturnStatus("OpenSymbolById", 4, 1);  // A, after three reads
  LayoutGrid grid = GridFromRows(kWorkedExampleRows, 3);
  Write(grid);
  EXPECT_EQ(Symbol(1).position, (Pair{0, 0}));
  EXPECT_EQ(Symbol(2).position, (Pair{580, 140}));
  EXPECT_EQ(Symbol(3).position, (Pair{515, 530}));
  EXPECT_EQ(host_->save_count(), 1);
}

// With two lanes the valid labels are 1 and 2. Label 0 is refused even though lane_heights_ has an
// entry 0, and text that is no number gives the same error.
TEST_F(ArrangementTest, LaneLabelThatNamesNoLaneIsAnError) {
  for (const char* label : {"0", "3", "abc", ""}) {
    Load(kWorkedExample);
    LayoutGrid grid = GridFromRows(kWorkedExampleRows, 3, "1");
    grid.Cell(2, 0) = label;
    try {
      Measure(grid, 2);
      FAIL() << "no error for label \"" << label << "\"";
    } catch (const LayoutError& error) {
      EXPECT_EQ(error.code(), ErrorCode::kIndexOutOfRange) << label;
      EXPECT_NE(std::string(error.what()).find("row 2"), std::string::npos)
          << error.what();
    }
  }
}

// Each column is 20060 wide and fits a signed 16-bit number; the sum 40120 does not.
TEST_F(ArrangementTest, WidthsBeyondSixteenBitsOverflow) {
  Load(testing::DiagramJson(SymbolLine(1, 777, "A", 20000, 60) + "," +
                            SymbolLine(2, 777, "B", 20000, 60)));
  LayoutGrid grid = GridFromRows({{"1", "2"}}, 2, "1");
  try {
    Measure(grid, 1);
    FAIL() << "no error";
  } catch (const LayoutError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kOverflow);
  }
}

// A failing call, unlike a bad status from OpenSymbolById, ends the step with an exception. The
// write to A stays in the working diagram, but nothing is refreshed or saved.
TEST_F(ArrangementTest, HostCallFailureEndsTheStepBeforeTheSave) {
  Load(kWorkedExample);
  faulty_->FailCall("SetSymbolProperty", 2);
  LayoutGrid grid = GridFromRows(kWorkedExampleRows, 3);
  EXPECT_THROW(Write(grid), HostCallError);
  EXPECT_EQ(Symbol(1).position, (Pair{250, 130}));
  EXPECT_EQ(host_->refresh_count(), 0);
  EXPECT_EQ(host_->save_count(), 0);
}

}  // namespace
}  // namespace kovdgm
