/*
 * Checks that the range a coordinate, list or record may fill follows a setting held per thread:
 * 16 bits by default, 32 inside a CanvasScope that asks for them. A scope puts the previous
 * setting back when it ends, so where it is declared decides which calls it affects. OverflowOf
 * turns a thrown overflow into its message, which lets the tests run the same work on both
 * canvases and compare texts. The narrow run comes first, before the wide scope opens.
 */
#include "core/canvas.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "core/keyed_record.h"
#include "core/layout_error.h"
#include "core/numbers.h"
#include "core/text_list.h"
#include "threads/thread_text.h"

namespace kovdgm {
namespace {

// The overflow message of `work`, or "" when it does not overflow.
std::string OverflowOf(const std::function<void()>& work) {
  try {
    work();
  } catch (const LayoutError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kOverflow);
    return error.what();
  }
  return "";
}

TEST(Canvas, SixteenBitsUnlessAScopeWidensItAndTheScopeRestoresIt) {
  EXPECT_EQ(CanvasInForce(), Canvas::k16Bit);
  {
    const CanvasScope wide(Canvas::k32Bit);
    EXPECT_EQ(CanvasBits(), 32);
    {
      // A scope can narrow as well as widen. When it ends the canvas is 32 bits again, the
      // enclosing scope's value and not the default.
      const CanvasScope narrow(Canvas::k16Bit);
      EXPECT_EQ(CanvasMax(), 32767);
    }
    EXPECT_EQ(CanvasMax(), 2147483647);
  }
  EXPECT_EQ(CanvasInForce(), Canvas::k16Bit);
}

TEST(Canvas, EachThreadHasItsOwn) {
  const CanvasScope wide(Canvas::k32Bit);
  // Starts as the wrong answer, so the test fails if the thread never stores one. The join makes
  // the store visible before it is read.
  Canvas seen = Canvas::k32Bit;
  std::thread([&] { seen = CanvasInForce(); }).join();
  EXPECT_EQ(seen, Canvas::k16Bit);
  EXPECT_EQ(CanvasInForce(), Canvas::k32Bit);
}

// The checked helpers give the same values on both canvases where 16 bits
// hold them, the 16-bit messages exactly as ever past them, and on the wide
// canvas their overflow only past 32 bits.
TEST(Canvas, CheckedHelpersHoldValuesToTheCanvasInForce) {
  struct Case {
    std::string name;
    std::function<Coord()> work;
    Coord wide_value;
    std::string narrow_error;
  };
  // Each result lies just outside 16 bits or well past them, as 1639 * 20 = 32780 against 32767.
  // The rounding case reports 32767.5, the value before rounding.
  const Case cases[] = {
      {"sum", [] { return Add16(32767, 1, "total width"); }, 32768,
       "overflow: total width 32768 is outside the 16-bit range"},
      {"difference", [] { return Sub16(-32768, 1); }, -32769,
       "overflow: difference -32769 is outside the 16-bit range"},
      {"product", [] { return Mul16(1639, 20, "grid rows"); }, 32780,
       "overflow: grid rows 32780 is outside the 16-bit range"},
      {"exact", [] { return Checked16(40000, "entry count"); }, 40000,
       "overflow: entry count 40000 is outside the 16-bit range"},
      {"rounding", [] { return RoundTo16(32767.5, "centre"); }, 32768,
       "overflow: centre 32767.5 is outside the 16-bit range"},
      {"text", [] { return TextTo16("40000", "position"); }, 40000,
       "overflow: position 40000 is outside the 16-bit range"},
      {"text named late", [] { return TextTo16("-40000", [] { return "y"; }); },
       -40000, "overflow: y -40000 is outside the 16-bit range"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OverflowOf([&] { c.work(); }), c.narrow_error) << c.name;
    // Lasts to the end of this pass, so the next case starts on 16 bits again.
    const CanvasScope wide(Canvas::k32Bit);
    Coord value = 0;
    EXPECT_EQ(OverflowOf([&] { value = c.work(); }), "") << c.name;
    EXPECT_EQ(value, c.wide_value) << c.name;
  }
  const CanvasScope wide(Canvas::k32Bit);
  EXPECT_EQ(OverflowOf([] { Add16(2147483647, 1, "sum"); }),
            "overflow: sum 2147483648 is outside the 32-bit range");
  // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and would look as if it fitted; the message
  // needs the full product.
  EXPECT_EQ(OverflowOf([] { Mul16(65536, 65536, "area"); }),
            "overflow: area 4294967296 is outside the 32-bit range");
  EXPECT_EQ(OverflowOf([] { RoundTo16(2147483647.5, "x"); }),
            "overflow: x 2147483647.5 is outside the 32-bit range");
  Coord rounded = 0;
  EXPECT_TRUE(RoundsInto16(-2147483648.0, rounded));
  EXPECT_FALSE(RoundsInto16(-2147483649.0, rounded));
}

TEST(Canvas, ListsRecordsAndThreadTextsGrowPast32767OnTheWideCanvas) {
  // All three stand just below the limit: the list is full at 32767 entries, the record has 32759
  // characters and "PoolDDID=12|" adds 12, the thread has 32762 and "12345|" adds 6.
  TextList list(32767, "x");
  std::string record = "|Filler=" + std::string(32750, 'a') + "|";
  std::string thread = "|" + std::string(32760, '7') + "|";
  EXPECT_EQ(OverflowOf([&] { AppendEntry(list, "one more", "SymbolIdList"); }),
            "overflow: SymbolIdList would hold more than 32767 entries");
  EXPECT_NE(OverflowOf([&] { AppendKeyValue(record, "PoolDDID", "12"); }), "");
  EXPECT_NE(OverflowOf([&] { AppendThreadEntry(thread, "12345"); }), "");

  const CanvasScope wide(Canvas::k32Bit);
  AppendEntry(list, "one more", "SymbolIdList");
  // 32767 + 1: the refused append above left nothing behind in the list.
  EXPECT_EQ(EntryCount(list), 32768);
  EXPECT_EQ(list.back(), "one more");
  AppendKeyValue(record, "PoolDDID", "12");
  EXPECT_EQ(KeyValue("PoolDDID", record), "12");
  AppendThreadEntry(thread, "12345");
  EXPECT_EQ(ThreadEntries(thread).back(), "12345");
}

}  // namespace
}  // namespace kovdgm
