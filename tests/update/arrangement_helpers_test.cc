// Tests of the arrangement helpers: cell excess, group box spans and
// centres.
#include "update/arrangement_helpers.h"

#include <gtest/gtest.h>

#include "../groupbox/grid_rows.h"
#include "kovdgm/errors.h"
#include "test_host.h"

namespace kovdgm {
namespace {

using testing::GridFromRows;

// Entries in scan order, from (text, row, column, width, height).
CellTable TableOf(std::initializer_list<
                  std::tuple<std::string, Coord, Coord, Coord, Coord>>
                      entries) {
  CellTable table;
  for (const auto& [text, row, column, width, height] : entries) {
    // Entries keep the order of the list, which matters where a text occurs twice and its first
    // entry has to win.
    table.entries.push_back({text, "", row, column, width, height});
  }
  return table;
}

// The excess is the part of a size above 140: 141 gives 1 and 400 gives 260, while exactly 140
// gives a false answer. Column 4 is an empty cell. Column 5 repeats the text of column 1, so the
// 999 by 999 entry must have no effect.
TEST(GetCellExcess, MeasuresTheFirstEntryAgainstOneHundredForty) {
  LayoutGrid grid = GridFromRows({{"1", "2", "3", "", "1"}}, 5);
  CellTable table = TableOf({{"1", 1, 1, 140, 141},
                             {"2", 1, 2, 141, 140},
                             {"3", 1, 3, 400, 90},
                             {"1", 1, 5, 999, 999}});
  const struct {
    Coord column;
    bool width_answer;
    Coord width_excess;
    bool height_answer;
    Coord height_excess;
  } cases[] = {
      {1, false, -1, true, 1},   {2, true, 1, false, -1},
      {3, true, 260, false, -1}, {4, false, -1, false, -1},
      {5, false, -1, true, 1},  // the first entry of "1" counts
  };
  for (const auto& c : cases) {
    // Both start at -1 in each round, so a false answer that stored some other number would show
    // up below.
    Coord width_excess = -1, height_excess = -1;
    EXPECT_EQ(GetCellExcessWidth(grid, 1, c.column, table, width_excess),
              c.width_answer)
        << c.column;
    EXPECT_EQ(width_excess, c.width_excess) << c.column;
    EXPECT_EQ(GetCellExcessHeight(grid, 1, c.column, table, height_excess),
              c.height_answer)
        << c.column;
    EXPECT_EQ(height_excess, c.height_excess) << c.column;
  }
}

// GB5 is 400 high but has marks in rows 1 and 2, so neither cell reports an excess. GB6 has the
// same height in a single row and gives 400 - 140 = 260.
TEST(GetCellExcessHeight, BoxOverSeveralRowsNeverWidensARow) {
  LayoutGrid grid = GridFromRows({{"GB5", "GB6"}, {"GB5"}}, 2);
  CellTable table = TableOf({{"GB5", 1, 1, 100, 400},
                             {"GB6", 1, 2, 100, 400},
                             {"GB5", 2, 1, 100, 400}});
  Coord excess = -1;
  EXPECT_FALSE(GetCellExcessHeight(grid, 1, 1, table, excess));
  EXPECT_FALSE(GetCellExcessHeight(grid, 2, 1, table, excess));
  EXPECT_TRUE(GetCellExcessHeight(grid, 1, 2, table, excess));
  EXPECT_EQ(excess, 260);
}

// The largest count of a single row wins: box 5 has two marks in row 1 and three in row 2, which
// makes 3, not 5. Box 9 has no mark in the grid and gets no record.
TEST(CollectGroupBoxSpans, StraddleCountIsTheMostMarksInOneRow) {
  LayoutGrid grid = GridFromRows(
      {{"GB5", "GB5", "GB7", "1"}, {"GB5", "GB5", "GB5", "GB7"}, {"GB7"}}, 4);
  TextList boxes = {
      "|GroupBoxName=A|GroupBoxDDID=7|GroupBoxSizeXY=300 100|",
      "|GroupBoxName=B|GroupBoxDDID=9|GroupBoxSizeXY=300 100|",
      "|GroupBoxName=C|GroupBoxDDID=5|GroupBoxSizeXY=900 250|",
  };
  // A record already in the list has to stay in front; new ones are appended in the order of the
  // box list, not of the ids.
  TextList spans = {"|earlier|"};
  CollectGroupBoxSpans(boxes, spans, grid, 2, 4);
  EXPECT_EQ(spans,
            (TextList{
                "|earlier|",
                "|GroupBoxDDID=7|GroupBoxStraddleCnt=1|GroupBoxWidth=300|",
                "|GroupBoxDDID=5|GroupBoxStraddleCnt=3|GroupBoxWidth=900|",
            }));
}

TEST(GetGroupBoxCenterX, CentresOverTheBoxsColumns) {
  // Index 0 is a filler, since columns count from 1.
  const std::vector<Coord> centers = {0, 100, 355, 610};
  const TextList spans = {
      "|GroupBoxDDID=1|GroupBoxStraddleCnt=1|GroupBoxWidth=150|",
      "|GroupBoxDDID=2|GroupBoxStraddleCnt=2|GroupBoxWidth=400|",
      "|GroupBoxDDID=3|GroupBoxStraddleCnt=3|GroupBoxWidth=900|",
  };
  // One column gives its own centre. Two columns give the first centre plus half the distance, 100
  // + 127.5 rounded to 228. Three columns give the middle one's centre. The width is the one in
  // the span record.
  const struct {
    std::string id;
    CellTable table;
    Coord x;
    Coord width;
  } cases[] = {
      {"1", TableOf({{"GB1", 1, 1, 0, 0}}), 100, 150},
      {"2", TableOf({{"GB2", 1, 1, 0, 0}, {"GB2", 1, 2, 0, 0}}), 228, 400},
      {"3",
       TableOf({{"GB3", 1, 1, 0, 0}, {"GB3", 1, 2, 0, 0}, {"GB3", 1, 3, 0, 0}}),
       355, 900},
  };
  for (const auto& c : cases) {
    Coord width = 0;
    EXPECT_EQ(GetGroupBoxCenterX(spans, c.id, c.table, centers, width), c.x)
        << c.id;
    EXPECT_EQ(width, c.width) << c.id;
  }
}

TEST(GetGroupBoxCenterX, CentresOverCoveredColumnsOfBlocksThatAreNoRectangle) {
  // Blocks an unfinished fitting can leave. Counting the straddle count's
  // columns from the first mark in scan order would start in the wrong
  // column, or read columns that do not exist.
  const std::vector<Coord> centers = {0, 100, 355, 610};
  const TextList spans = {
      "|GroupBoxDDID=4|GroupBoxStraddleCnt=3|GroupBoxWidth=900|",
      "|GroupBoxDDID=5|GroupBoxStraddleCnt=2|GroupBoxWidth=400|"};
  const struct {
    const char* name;
    std::string id;
    CellTable table;
  } cases[] = {
      {"first mark in the last column", "4",
       TableOf({{"GB4", 1, 3, 0, 0},
                {"GB4", 2, 1, 0, 0},
                {"GB4", 2, 2, 0, 0},
                {"GB4", 2, 3, 0, 0}})},
      {"L-shaped, two marks to a row over three columns", "5",
       TableOf({{"GB5", 1, 1, 0, 0},
                {"GB5", 1, 2, 0, 0},
                {"GB5", 2, 2, 0, 0},
                {"GB5", 2, 3, 0, 0}})},
  };
  // Both blocks cover columns 1 to 3, so the middle centre 355 is right for both. Two columns
  // counted from box 5's first mark would give 228; three counted from box 4's first mark would
  // run past the end of centers.
  for (const auto& c : cases) {
    Coord width = 0;
    EXPECT_EQ(GetGroupBoxCenterX(spans, c.id, c.table, centers, width), 355)
        << c.name;
  }
}

TEST(GetGroupBoxCenterX, RoundsTheHalfDistanceNotTheSumForAnEvenCount) {
  // Half of 255 is 127.5, which goes to 128: 101 + 128. Rounding the sum
  // 228.5 would give 228.
  const TextList spans = {
      "|GroupBoxDDID=2|GroupBoxStraddleCnt=2|GroupBoxWidth=400|"};
  // In the second case 103 + 128 is 231, while the rounded sum 230.5 would be 230. The third case
  // shows that a half goes to the even neighbour and not simply up, which would give 229.
  const struct {
    std::vector<Coord> centers;
    Coord x;
  } cases[] = {
      {{0, 101, 356}, 229},
      {{0, 103, 358}, 231},
      {{0, 100, 357}, 228},  // 128.5 goes to 128
  };
  for (const auto& c : cases) {
    Coord width = 0;
    EXPECT_EQ(GetGroupBoxCenterX(
                  spans, "2", TableOf({{"GB2", 1, 1, 0, 0}, {"GB2", 1, 2, 0, 0}}),
                  c.centers, width),
              c.x)
        << c.centers[1] << ", " << c.centers[2];
  }
}

TEST(GetGroupBoxCenterX, BoxWithoutSpanRecordIsAnError) {
  Coord width = 0;
  try {
    GetGroupBoxCenterX({}, "4", TableOf({{"GB4", 1, 1, 0, 0}}), {0, 100},
                       width);
    FAIL() << "no error";
  } catch (const LayoutError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kInvalidArgument);
    EXPECT_NE(std::string(error.what()).find("4"), std::string::npos);
  }
}

// Box 5 has two entries, but both in row 1, so it takes that row's centre as it is. They stand
// first and last in the table, so a box's entries need not be adjacent. Box 6 lies between 380 and
// 705.
TEST(GetGroupBoxCenterY, OneRowGivesTheAnchorRowsCentre) {
  const std::vector<Coord> centers = {0, 100, 380, 705};
  CellTable table = TableOf({{"GB5", 1, 1, 0, 0},
                             {"GB6", 2, 2, 0, 0},
                             {"GB6", 3, 2, 0, 0},
                             {"GB5", 1, 2, 0, 0}});
  EXPECT_EQ(GetGroupBoxCenterY("5", table, centers, 1), 100);
  EXPECT_EQ(GetGroupBoxCenterY("6", table, centers, 2), 542);  // 542.5 -> 542
}

// The two centres add up to 64400, which a signed 16-bit number cannot hold, although the result
// 32200 would fit.
TEST(GetGroupBoxCenterY, RowCentresBeyondThirtyTwoThousandAreNotCutOff) {
  const std::vector<Coord> centers = {0, 32100, 32300};
  CellTable table = TableOf({{"GB5", 1, 1, 0, 0}, {"GB5", 2, 1, 0, 0}});
  EXPECT_EQ(GetGroupBoxCenterY("5", table, centers, 1), 32200);
}

// Different columns in one row do not count, nor do rows that hold other texts. In the last case
// the box's rows 2 and 4 are separated by another text, which must not end the search.
TEST(SpansSeveralRows, AnswersTrueOnlyForEntriesInMoreThanOneRow) {
  const struct {
    const char* name;
    CellTable table;
    bool answer;
  } cases[] = {
      {"no entries", CellTable{}, false},
      {"one entry", TableOf({{"GB5", 2, 1, 0, 0}}), false},
      {"one row", TableOf({{"GB5", 2, 1, 0, 0}, {"GB5", 2, 3, 0, 0}}), false},
      {"other texts elsewhere",
       TableOf({{"GB5", 2, 1, 0, 0}, {"GB6", 3, 1, 0, 0}}), false},
      {"two rows",
       TableOf({{"GB5", 2, 1, 0, 0}, {"1", 3, 1, 0, 0}, {"GB5", 4, 1, 0, 0}}),
       true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpansSeveralRows("GB5", c.table), c.answer) << c.name;
  }
}

}  // namespace
}  // namespace kovdgm

namespace kovdgm {
namespace {

// The first entry of a text by a scan from the start: what FindFirst's
// index must always answer.
const CellTableEntry* ScanForFirst(const CellTable& table,
                                   std::string_view text) {
  // The result points into table.entries, so it may dangle once the vector grows. A text without
  // an entry gives null.
  for (const CellTableEntry& entry : table.entries) {
    if (entry.cell_text == text) return &entry;
  }
  return nullptr;
}

TEST(CellTableFindFirst, AnswersAsAScanFromTheStartAlsoAfterEntriesAreAdded) {
  CellTable table = TableOf({{"7", 1, 1, 100, 60},
                             {"GroupBox|9", 1, 2, 300, 200},
                             {"7", 2, 1, 120, 80},
                             {"GroupBox|9", 2, 2, 300, 200}});
  for (const char* text : {"7", "GroupBox|9", "8", ""}) {
    EXPECT_EQ(table.FindFirst(text), ScanForFirst(table, text)) << text;
  }
  // The entries go straight into the vector, so FindFirst gets no notice of them, and growth may
  // move the elements. Texts 0 and 3 first appear here, at indexes 4 and 7, while text 7 must
  // still give index 0.
  for (int i = 0; i < 40; ++i) {  // grows past the first allocation
    table.entries.push_back({std::to_string(i % 5), "", 3, 1, 10, 10});
  }
  for (const char* text : {"7", "GroupBox|9", "3", "0", "x"}) {
    EXPECT_EQ(table.FindFirst(text), ScanForFirst(table, text)) << text;
  }
}

}  // namespace
}  // namespace kovdgm
