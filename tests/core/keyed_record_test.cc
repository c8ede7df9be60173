/*
 * Pins down the small text formats that carry layout data: records of the form |KEY=value|, number
 * pairs parted by a blank, and three fields parted by bars. Most tests run a table of inputs
 * against expected results. Output arguments often start with a value that is not expected, which
 * shows whether a call clears, sets or leaves them. Reading keys is also compared with a plain
 * pattern search over generated records. Input out of range or malformed has to surface as a
 * LayoutError with the right code.
 */
#include "core/keyed_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "kovdgm/errors.h"

namespace kovdgm {
namespace {

struct KeyCase {
  const char* name;
  const char* key;
  std::string record;
  bool found;
  const char* value;
};

TEST(GetKeyValue, FindsValuesAsRecordsAreWritten) {
  // A key counts only between a bar and an equals sign, so SymbolDDID is not found inside
  // EmbeddedSymbolDDID. A value counts only with its closing bar: "|PoolName=A|PoolNumber=3" has
  // no PoolNumber.
  const KeyCase cases[] = {
      {"plain", "PoolDDID", "|PoolName=Sales|PoolDDID=120|PoolOrigPosY=800|", true, "120"},
      {"empty value", "SwimlaneNumber", "|SwimlaneName=A|SwimlaneNumber=|", true, ""},
      {"missing key", "PoolNumber", "|PoolName=A|PoolDDID=5|", false, ""},
      {"value not closed", "PoolNumber", "|PoolName=A|PoolNumber=3", false, ""},
      {"case-sensitive", "poolname", "|PoolName=A|", false, ""},
      {"value ends at first bar", "SymbolName", "|SymbolName=a|b|SymbolDDID=7|", true, "a"},
      {"first occurrence wins", "PoolDDID", "|PoolDDID=9|PoolDDID=5|", true, "9"},
      {"no match inside longer key", "SymbolDDID", "|ParentSymbolDDID=4|EmbeddedSymbolDDID=5|SymbolDDID=6|", true, "6"},
      {"longer key alone", "SymbolDDID", "|EmbeddedSymbolDDID=5|", false, ""},
      {"equals sign in value", "SymbolName", "|SymbolName=a=b|", true, "a=b"},
      {"blanks kept", "SymbolName", "|SymbolName=  x  |", true, "  x  "},
      {"empty record", "PoolName", "", false, ""},
  };
  for (const KeyCase& c : cases) {
    // A miss must empty the output, not leave "stale" in it.
    std::string value = "stale";
    EXPECT_EQ(GetKeyValue(c.key, c.record, value), c.found) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
  }
}

TEST(GetKeyValue, KeysLongerThanAnyRecordKeyAreFoundAsWell) {
  const std::string key(100, 'k');
  const std::string record = "|a=1|" + key + "=long|" + key + "x=no|";
  std::string value;
  EXPECT_TRUE(GetKeyValue(key, record, value));
  EXPECT_EQ(value, "long");
  // As long as the stored key and different in its last letter alone, so a comparison of a
  // shortened key would wrongly match.
  EXPECT_FALSE(GetKeyValue(std::string(99, 'k') + "y", record, value));
}

TEST(GetKeyValue, KeyBeyondRecordLimitIsOverflow) {
  // PoolDDID starts after more than 32800 characters, past the 32767 that the default canvas
  // allows.
  std::string record = "|Filler=" + std::string(32800, 'a') + "|PoolDDID=1|";
  std::string value;
  try {
    GetKeyValue("PoolDDID", record, value);
    FAIL() << "expected an overflow";
  } catch (const LayoutError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kOverflow);
  }
}

// GetKeyValue as a search for the whole pattern "|KEY=" and the next bar.
bool LiteralKeyValue(const std::string& key, const std::string& record,
                     std::string& value) {
  value.clear();
  const std::string pattern = "|" + key + "=";
  size_t start = record.find(pattern);
  if (start == std::string::npos) return false;
  start += pattern.size();
  // The search starts right after the equals sign, so "|K=|" is found with an empty value.
  size_t end = record.find('|', start);
  if (end == std::string::npos) return false;
  value = record.substr(start, end - start);
  return true;
}

TEST(FindKeyValue, AgreesWithAPatternSearchOnGeneratedRecords) {
  // Records and keys of few letters, so that keys often start, end or sit
  // inside other keys and values.
  const std::string alphabet = "|=abK";
  // A fixed seed makes a failing record come up again on the next run.
  uint64_t state = 99;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The low bits of such a generator repeat after short periods, so the upper 31 are used.
    return static_cast<size_t>(state >> 33);
  };
  auto text = [&](size_t longest) {
    std::string made;
    for (size_t length = next() % (longest + 1); length > 0; --length) {
      made.push_back(alphabet[next() % alphabet.size()]);
    }
    return made;
  };
  for (int n = 0; n < 20000; ++n) {
    const std::string record = text(16);
    std::string key = text(3);
    // A key with a bar in it could match across two fields. What is left may be empty, which makes
    // the pattern "|=".
    std::erase(key, '|');
    std::string literal, fast;
    const bool literal_found = LiteralKeyValue(key, record, literal);
    ASSERT_EQ(GetKeyValue(key, record, fast), literal_found)
        << "key \"" << key << "\" in \"" << record << '"';
    ASSERT_EQ(fast, literal) << "key \"" << key << "\" in \"" << record << '"';
    ASSERT_EQ(KeyView(key, record), literal);
  }
}

TEST(AppendKeyValue, AppendsPairAndKeepsRecordReadable) {
  std::string record = "|PoolName=A|";
  AppendKeyValue(record, "PoolNumber", "3");
  EXPECT_EQ(record, "|PoolName=A|PoolNumber=3|");
  EXPECT_EQ(KeyValue("PoolNumber", record), "3");
}

// The bar is stored as a slash. Kept, it would put PoolDDID=7 ahead of the real 120, and the first
// occurrence wins.
TEST(AppendKeyValue, ABarInAValueCannotAddOrShadowKeys) {
  std::string record;
  AppendKeyValue(record, "SymbolName", "x|PoolDDID=7");
  AppendKeyValue(record, "PoolDDID", "120");
  EXPECT_EQ(record, "|SymbolName=x/PoolDDID=7|PoolDDID=120|");
  EXPECT_EQ(KeyValue("SymbolName", record), "x/PoolDDID=7");
  EXPECT_EQ(KeyValue("PoolDDID", record), "120");
}

// The order of the keys in the record does not matter, the lane's name is left out and an id of 0
// is kept.
TEST(LaneIdentity, IsTheLaneIdAndItsPool) {
  EXPECT_EQ(LaneIdentity("|SwimlaneName=A|SwimlaneDDID=11|PoolDDID=9|"), "11 9");
  EXPECT_EQ(LaneIdentity("|PoolDDID=9|SwimlaneDDID=0|"), "0 9");
}

struct PairCase {
  const char* text;
  Coord first;
  Coord second;
};

TEST(SplitNumberPair, SplitsAtFirstBlank) {
  // Halves go to the even neighbour: 12.5 gives 12, 13.5 gives 14 and -2.5 gives -2. Text that is
  // no number gives 0, and after the first blank further blanks are dropped, so "1 2 3" gives 1
  // and 23.
  const PairCase cases[] = {
      {"120 340", 120, 340}, {"12.5 7", 12, 7},   {"x 5", 0, 5},
      {" 5", 0, 5},          {"1 2 3", 1, 23},    {"13.5 -2.5", 14, -2},
      {"-32768 32767", -32768, 32767},
  };
  for (const PairCase& c : cases) {
    Coord first = 99;
    Coord second = 99;
    SplitNumberPair(c.text, first, second);
    EXPECT_EQ(first, c.first) << c.text;
    EXPECT_EQ(second, c.second) << c.text;
  }
}

// Nothing is written without a blank, so a caller has to set both numbers beforehand.
TEST(SplitNumberPair, WithoutBlankLeavesBothUnchanged) {
  Coord first = 7;
  Coord second = 8;
  SplitNumberPair("120", first, second);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(second, 8);
}

TEST(SplitNumberPair, NumberOutsideSixteenBitsIsOverflow) {
  Coord first = 0;
  Coord second = 0;
  // One past the top in the first number, one past the bottom in the second, and a number that
  // does not fit 32 bits either.
  for (const char* text : {"32768 1", "1 -32769", "1 99999999999"}) {
    try {
      SplitNumberPair(text, first, second);
      ADD_FAILURE() << text << ": expected an overflow";
    } catch (const LayoutError& error) {
      EXPECT_EQ(error.code(), ErrorCode::kOverflow) << text;
    }
  }
}

// Without a blank there is no second number, so "800" gives a height of 0 and not 800.
TEST(GetPositionY, SecondNumberOrZero) {
  EXPECT_EQ(GetPositionY("900 700"), 700);
  EXPECT_EQ(GetPositionY(""), 0);
  EXPECT_EQ(GetSizeHeight("800"), 0);
  EXPECT_EQ(GetSizeHeight("800 400"), 400);
}

struct FieldsCase {
  const char* text;
  const char* head;
  const char* middle;
  const char* tail;
};

TEST(SplitThreeFields, SplitsAtFirstTwoBars) {
  // Bars after the second stay in the tail, blanks are kept, and fields may be empty as long as
  // both bars are there.
  const FieldsCase cases[] = {
      {"7|12|15", "7", "12", "15"},
      {"a||", "a", "", ""},
      {"1|2|3|4", "1", "2", "3|4"},
      {" 7 |12|15 ", " 7 ", "12", "15 "},
  };
  for (const FieldsCase& c : cases) {
    std::string head, middle, tail;
    SplitThreeFields(c.text, head, middle, tail);
    EXPECT_EQ(head, c.head) << c.text;
    EXPECT_EQ(middle, c.middle) << c.text;
    EXPECT_EQ(tail, c.tail) << c.text;
  }
}

TEST(SplitThreeFields, FewerThanTwoBarsIsInvalidArgument) {
  for (const char* text : {"", "7", "7|12"}) {
    std::string head, middle, tail;
    try {
      SplitThreeFields(text, head, middle, tail);
      ADD_FAILURE() << text << ": expected an error";
    } catch (const LayoutError& error) {
      EXPECT_EQ(error.code(), ErrorCode::kInvalidArgument) << text;
    }
  }
}

}  // namespace
}  // namespace kovdgm
