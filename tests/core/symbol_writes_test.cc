// Tests of the write-back's host calls: the name label's offset from its
// symbol.
#include "core/symbol_writes.h"

#include <gtest/gtest.h>

#include "core/layout_error.h"
#include "kovdgm/errors.h"
#include "test_host.h"

namespace kovdgm {
namespace {

// Each call builds a host holding a single symbol with id 1. The symbol has to be opened first,
// because GetNameLabelOffset works on the reference that gives.
class NameLabelOffsetTest : public ::testing::Test {
 protected:
  // Opens the symbol of `type`, asks for the offsets of `name`.
  bool OffsetsFor(int32_t type, const std::string& name, Coord& dx,
                  Coord& dy) {
    auto host = testing::HostFromJson(testing::DiagramJson(
        R"({"id": 1, "type": )" + std::to_string(type) + R"(, "name": "n"})"));
    int32_t reference = 0, status = 0;
    host->OpenSymbolById(1, 1, reference, status);
    EXPECT_EQ(status, 0);
    return GetNameLabelOffset(*host, 1, reference, name, dx, dy);
  }
};

TEST_F(NameLabelOffsetTest, GrowsWithTheNameForStartSymbolsAndActivities) {
  // For type 12 dx is 5 per character less 25, so "Start" gives 0 and "Received" 15; the two type
  // 6 names lie 8 characters and 48 units apart. dy depends on the type alone. The last literal is
  // split because the f after \xBC is a hex digit and would join the escape.
  const struct {
    int32_t type;
    std::string name;
    Coord dx;
    Coord dy;
  } cases[] = {
      {12, "", -25, 60},
      {12, "Start", 0, 60},
      {12, "Received", 15, 60},
      {6, "Check orders", -3, 100},
      {6, "Check incoming order", 45, 100},
      {12,
       "Pr\xC3\xBC"
       "fung",
       10, 60},  // 7 characters in 8 bytes
  };
  for (const auto& c : cases) {
    Coord dx = 0, dy = 0;
    EXPECT_TRUE(OffsetsFor(c.type, c.name, dx, dy)) << c.name;
    EXPECT_EQ(dx, c.dx) << c.name;
    EXPECT_EQ(dy, c.dy) << c.name;
  }
}

TEST_F(NameLabelOffsetTest, OtherKindsHaveNoLabel) {
  for (int32_t type : {777, 778, 848, 779}) {
    // Values no offset would match by chance, to show that a refusal leaves both untouched.
    Coord dx = 11, dy = 22;
    EXPECT_FALSE(OffsetsFor(type, "Received", dx, dy)) << type;
    EXPECT_EQ(dx, 11) << type;
    EXPECT_EQ(dy, 22) << type;
  }
}

TEST_F(NameLabelOffsetTest, OverflowForANameFarTooLong) {
  Coord dx = 0, dy = 0;
  try {
    // At 5 units per character 7000 letters give 34975, above 32767.
    OffsetsFor(12, std::string(7000, 'a'), dx, dy);
    FAIL() << "no error";
  } catch (const LayoutError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kOverflow);
  }
}

}  // namespace
}  // namespace kovdgm
