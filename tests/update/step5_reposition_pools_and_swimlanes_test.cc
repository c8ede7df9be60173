// Tests of pool and swimlane repositioning: stacking, sizes, call order and
// the items that are skipped.
#include "update/step5_reposition_pools_and_swimlanes.h"

#include <gtest/gtest.h>

#include "faulty_host.h"
#include "kovdgm/errors.h"
#include "test_host.h"

namespace kovdgm {
namespace {

using Pair = host::Pair32;

// Pools A (100) and B (200); lanes 110 and 120 in A, 210 in B.
const std::string kTwoPools = testing::DiagramJson(R"(
  {"id": 100, "type": 779, "name": "A", "position": [1, 1], "size": [1, 1]},
  {"id": 200, "type": 779, "name": "B", "position": [1, 1], "size": [1, 1]},
  {"id": 300, "type": 779, "name": "C", "position": [1, 1], "size": [1, 1]},
  {"id": 110, "type": 780, "name": "A1", "position": [1, 1], "size": [1, 1], "pool": 100},
  {"id": 120, "type": 780, "name": "A2", "position": [1, 1], "size": [1, 1], "pool": 100},
  {"id": 210, "type": 780, "name": "B1", "position": [1, 1], "size": [1, 1], "pool": 200}
)");

std::string Pool(const std::string& id) {
  return "|PoolName=P|PoolDDID=" + id +
         "|PoolOrigPosY=0|PoolHeight=0|PoolNumber=1|";
}
std::string Lane(const std::string& id, const std::string& pool) {
  return "|SwimlaneName=L|SwimlaneDDID=" + id +
         "|SwimlaneOrigPosY=0|SwimlaneOrigHeight=0|PoolDDID=" + pool +
         "|SwimlaneNumber=1|";
}

class RepositionTest : public ::testing::Test {
 protected:
  RepositionTest() : host_(testing::HostFromJson(kTwoPools)), faulty_(*host_) {}

  // Entry 0 of lane_heights is a filler; the height of the n-th lane in the list is entry n.
  void Reposition(const TextList& pools, const TextList& lanes,
                  Coord total_width, std::vector<Coord> lane_heights) {
    RepositionPoolsAndSwimlanes(faulty_, 1, pools, lanes, total_width,
                                lane_heights);
  }
  Pair Position(int32_t id) const { return Find(id).position; }
  Pair Size(int32_t id) const { return Find(id).size; }
  const host::Symbol& Find(int32_t id) const {
    return *host_->working().FindDiagram(1)->FindSymbol(id);
  }

  // Declared before faulty_, which is built on this host and so must be constructed after it.
  std::unique_ptr<host::MemoryHost> host_;
  testing::FaultyHost faulty_;
};

// Positions are lower right corners. Pools are 800 + 100 = 900 wide; pool A is 400 + 300 = 700
// high, so B ends at 700 + 250 = 950. Lanes are 800 wide and end at the pool's right edge. Two
// pools and three lanes make five saves.
TEST_F(RepositionTest, WorkedExampleRestacksPoolsAndLanes) {
  Reposition({Pool("100"), Pool("200")},
             {Lane("110", "100"), Lane("120", "100"), Lane("210", "200")}, 800,
             {0, 400, 300, 250});
  EXPECT_EQ(Position(100), (Pair{900, 700}));
  EXPECT_EQ(Size(100), (Pair{900, 700}));
  EXPECT_EQ(Position(200), (Pair{900, 950}));
  EXPECT_EQ(Size(200), (Pair{900, 250}));
  EXPECT_EQ(Position(110), (Pair{900, 400}));
  EXPECT_EQ(Size(110), (Pair{800, 400}));
  EXPECT_EQ(Position(120), (Pair{900, 700}));
  EXPECT_EQ(Size(120), (Pair{800, 300}));
  EXPECT_EQ(Position(210), (Pair{900, 950}));
  EXPECT_EQ(Size(210), (Pair{800, 250}));
  EXPECT_EQ(host_->save_count(), 5);
  EXPECT_EQ(host_->open_reference_count(), 0);
}

// A pool and a lane go through the same five calls. The symbol is closed before the diagram is
// saved, so its reference is not held during the save.
TEST_F(RepositionTest, EachItemIsOpenedWrittenClosedAndSavedPoolsFirst) {
  Reposition({Pool("100")}, {Lane("110", "100")}, 200, {0, 200});
  const std::vector<std::string> item = {"OpenSymbolById", "SetSymbolProperty",
                                         "SetSymbolProperty", "CloseSymbol",
                                         "SaveDiagram"};
  std::vector<std::string> expected = item;
  expected.insert(expected.end(), item.begin(), item.end());
  EXPECT_EQ(faulty_.log(), expected);
}

// Heights follow the place in the list, not the id: lane 120 comes first and gets 100, then lane
// 110 gets 300 and ends at 400.
TEST_F(RepositionTest, LanesStackInListOrderWhateverTheirOldPlaces) {
  Reposition({Pool("100")}, {Lane("120", "100"), Lane("110", "100")}, 400,
             {0, 100, 300});
  EXPECT_EQ(Position(120), (Pair{500, 100}));
  EXPECT_EQ(Position(110), (Pair{500, 400}));
}

// Pool 300 is still written, with height 0 at y 0, and the next pool starts where it ends.
TEST_F(RepositionTest, PoolThatNoLaneNamesTakesNoRoom) {
  Reposition({Pool("300"), Pool("100")}, {Lane("110", "100")}, 200, {0, 200});
  EXPECT_EQ(Position(300), (Pair{300, 0}));
  EXPECT_EQ(Size(300), (Pair{300, 0}));
  EXPECT_EQ(Position(100), (Pair{300, 200}));
  EXPECT_EQ(Position(110), (Pair{300, 200}));
}

// The lane with pool id 0 matches no pool in the list, so its height of 300 is left out and the
// pool stays 200 high. The two opens are the pool and lane 110.
TEST_F(RepositionTest, CatchAllLaneIsNeverWritten) {
  Reposition({Pool("100")}, {Lane("110", "100"), Lane("0", "0")}, 200,
             {0, 200, 300});
  EXPECT_EQ(faulty_.CallCount("OpenSymbolById"), 2);
  EXPECT_EQ(Position(100), (Pair{300, 200}));
}

// A lane with id 0 but a real pool id does count: its 250 makes pool 300 taller and pushes lane
// 110 down to 250 + 200 = 450. Two pools and one lane give three saves.
TEST_F(RepositionTest, SyntheticLaneOfAPoolAddsItsHeightButIsNotWritten) {
  Reposition({Pool("300"), Pool("100")}, {Lane("0", "300"), Lane("110", "100")},
             200, {0, 250, 200});
  EXPECT_EQ(Size(300), (Pair{300, 250}));
  EXPECT_EQ(Position(110), (Pair{300, 450}));
  EXPECT_EQ(host_->save_count(), 3);
}

// 0100 and 100 are equal as numbers but not as text, so lane 110 belongs to no listed pool. It
// still uses up entry 1 of the heights, and lane 120 takes entry 2.
TEST_F(RepositionTest, PoolIdsAreComparedAsText) {
  Reposition({Pool("100")}, {Lane("110", "0100"), Lane("120", "100")}, 200,
             {0, 400, 200});
  EXPECT_EQ(Size(100), (Pair{300, 200}));
  EXPECT_EQ(Position(110), (Pair{1, 1}));
  EXPECT_EQ(Position(120), (Pair{300, 200}));
}

TEST_F(RepositionTest, EmptyPoolListWritesAndSavesNothing) {
  Reposition({}, {Lane("110", "100")}, 200, {0, 200});
  EXPECT_TRUE(faulty_.log().empty());
}

// The skipped lane's 400 still counts in the height of pool A, so lane 210 ends at 950 as before.
// Within A, lane 120 moves up and ends at 300 instead of 700.
TEST_F(RepositionTest, LaneThatCannotBeOpenedIsSkippedAndTakesNoRoom) {
  faulty_.ReturnStatus("OpenSymbolById", 3, 1);  // lane 110, after two pools
  Reposition({Pool("100"), Pool("200")},
             {Lane("110", "100"), Lane("120", "100"), Lane("210", "200")}, 800,
             {0, 400, 300, 250});
  EXPECT_EQ(Position(110), (Pair{1, 1}));
  EXPECT_EQ(Position(120), (Pair{900, 300}));
  EXPECT_EQ(Position(210), (Pair{900, 950}));
}

// Lane 210 must stay untouched, since its pool was given no new place to stack it in.
TEST_F(RepositionTest, PoolThatCannotBeOpenedKeepsItsLanesOffTheFirstPool) {
  faulty_.ReturnStatus("OpenSymbolById", 2, 1);  // pool B
  Reposition({Pool("100"), Pool("200")},
             {Lane("110", "100"), Lane("120", "100"), Lane("210", "200")}, 800,
             {0, 400, 300, 250});
  EXPECT_EQ(Position(100), (Pair{900, 700}));
  EXPECT_EQ(Position(200), (Pair{1, 1}));
  EXPECT_EQ(Position(210), (Pair{1, 1}));
  EXPECT_EQ(Position(110), (Pair{900, 400}));
  EXPECT_EQ(host_->open_reference_count(), 0);
}

// Pool B starts at y 0 as if A were not listed, unlike a skipped lane, whose height still counts
// for its pool.
TEST_F(RepositionTest, SkippedPoolTakesNoRoom) {
  faulty_.ReturnStatus("OpenSymbolById", 1, 1);  // pool A
  Reposition({Pool("100"), Pool("200")},
             {Lane("110", "100"), Lane("210", "200")}, 800, {0, 400, 250});
  EXPECT_EQ(Position(200), (Pair{900, 250}));
  EXPECT_EQ(Position(210), (Pair{900, 250}));
}

// 32700 + 100 and 20000 + 20000 both exceed 32767, the largest signed 16-bit value. In the last
// case the second lane needs entry 2, which a vector of two does not have.
TEST_F(RepositionTest, ErrorsNameWhatIsOutOfRange) {
  const struct {
    const char* name;
    Coord total_width;
    std::vector<Coord> lane_heights;
    ErrorCode code;
  } cases[] = {
      {"frame width", 32700, {0, 200, 200}, ErrorCode::kOverflow},
      {"pool height", 200, {0, 20000, 20000}, ErrorCode::kOverflow},
      {"missing lane height", 200, {0, 200}, ErrorCode::kIndexOutOfRange},
  };
  for (const auto& c : cases) {
    try {
      Reposition({Pool("100")}, {Lane("110", "100"), Lane("120", "100")},
                 c.total_width, c.lane_heights);
      ADD_FAILURE() << "no error: " << c.name;
    } catch (const LayoutError& error) {
      EXPECT_EQ(error.code(), c.code) << c.name << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace kovdgm
