/*
 * Checks the conversions between text and numbers, the rounding and arithmetic that must stay
 * within 16 or 32 bits, and the size limit of a text list. Number reading is held against a slower
 * reading through strtod, first on chosen texts and then on generated ones, and the writing of
 * decimals against std::to_string. Results outside a range must raise LayoutError rather than
 * wrap, so the tests use values on both sides of each limit.
 */
#include "core/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "kovdgm/errors.h"
#include "core/text_list.h"

namespace kovdgm {
namespace {

struct ValueCase {
  const char* text;
  double value;
};

TEST(NumericValue, ReadsTheNumberATextBeginsWith) {
  // Blanks are skipped even between digits, so "1 2" reads as 12, but a carriage return is no
  // blank here and ends the reading before it starts. An exponent is not read: "1e3" gives 1. A
  // sign without digits gives 0.
  const ValueCase cases[] = {
      {"120", 120},     {"  42  ", 42},   {"", 0},        {"12.5", 12.5},
      {"1 2", 12},      {"12abc", 12},    {"abc", 0},     {"-7", -7},
      {"+7", 7},        {"- 7", -7},      {"\t\n3", 3},   {".5", 0.5},
      {"5.", 5},        {"1.2.3", 1.2},   {"1e3", 1},     {"-", 0},
      {"0012", 12},     {"\r5", 0},
  };
  for (const ValueCase& c : cases) {
    EXPECT_DOUBLE_EQ(NumericValue(c.text), c.value) << '"' << c.text << '"';
  }
}

// The text form of the reading: every character that takes part copied
// out, blanks skipped, then strtod. NumericValue reads whole numbers
// without strtod; it must give the same double, bit for bit.
double LiteralNumericValue(std::string_view text) {
  std::string number;
  size_t i = 0;
  // Returns the character at i after skipping blanks but does not step past it, so the caller
  // advances i before asking again. The cast to unsigned char keeps every real character apart
  // from -1, the mark for the end.
  auto next = [&]() -> int {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' ||
                               text[i] == '\n')) {
      ++i;
    }
    return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
  };
  int c = next();
  if (c == '+' || c == '-') {
    number.push_back(static_cast<char>(c));
    ++i;
    c = next();
  }
  // Set by a digit on either side of the point, so ".5" and "5." count as numbers while "-" and
  // "." give 0.
  bool digits = false;
  auto take_digits = [&] {
    while (c >= '0' && c <= '9') {
      number.push_back(static_cast<char>(c));
      digits = true;
      ++i;
      c = next();
    }
  };
  take_digits();
  // Taken once only: "1.2.3" collects 1.2 and stops at the second point.
  if (c == '.') {
    number.push_back('.');
    ++i;
    c = next();
    take_digits();
  }
  return digits ? std::strtod(number.c_str(), nullptr) : 0.0;
}

TEST(NumericValue, WholeNumbersReadExactlyAsTheTextFormDoes) {
  // Chosen around the limits of reading in whole numbers: a negative zero, values of 15 and 16
  // digits, 9999999999999999, which no double holds exactly, and 18446744073709551617, which is
  // 2^64 + 1 and would wrap to 1 in an unsigned 64-bit sum.
  const char* texts[] = {"0",  "-0", "+0", "- 0", "7", "-32768", "32767",
                         "999999999999999", "1000000000000000",
                         "9999999999999999", "18446744073709551617",
                         "-123456789012345", "1 2 3 4 5", "0000000000000000001",
                         "42abc", "12.", "-12.75"};
  for (const char* text : texts) {
    const double fast = NumericValue(text);
    const double literal = LiteralNumericValue(text);
    // The bytes are compared because == treats 0.0 and -0.0 as equal.
    EXPECT_EQ(std::memcmp(&fast, &literal, sizeof fast), 0)
        << '"' << text << "\" gives " << fast << ", the text form " << literal;
  }
}

TEST(NumericValue, GeneratedTextsReadAsTheTextFormDoes) {
  // Texts of blanks, signs, digits, points and letters in every mix: the
  // in-place reading of whole numbers must hand every other text on.
  const std::string alphabet = " \t\n+-.0123456789a";
  uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<size_t>(state >> 33);
  };
  for (int n = 0; n < 20000; ++n) {
    std::string text;
    for (size_t length = next() % 20; length > 0; --length) {
      text.push_back(alphabet[next() % alphabet.size()]);
    }
    const double fast = NumericValue(text);
    const double literal = LiteralNumericValue(text);
    ASSERT_EQ(std::memcmp(&fast, &literal, sizeof fast), 0)
        << '"' << text << "\" gives " << fast << ", the text form " << literal;
  }
}

TEST(TextTo32, ANameMadeOnDemandGivesTheSameValuesAndErrors) {
  for (const char* text : {"12", "-7.5", "2147483647", "2147483648", "x",
                           "-2147483649", "32767", "32768"}) {
    auto name = [] { return std::string("id of \"x\""); };
    // Turns a result or an error message into one string, so a single comparison covers both ways
    // out, including how the name appears in the message.
    auto outcome = [](auto read) {
      try {
        return std::to_string(read());
      } catch (const LayoutError& error) {
        return std::string("error: ") + error.what();
      }
    };
    EXPECT_EQ(outcome([&] { return TextTo32(text, name); }),
              outcome([&] { return TextTo32(text, "id of \"x\""); }))
        << text;
    EXPECT_EQ(outcome([&] { return TextTo16(text, name); }),
              outcome([&] { return TextTo16(text, "id of \"x\""); }))
        << text;
  }
}

TEST(RoundTo16, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(RoundTo16(12.5), 12);
  EXPECT_EQ(RoundTo16(13.5), 14);
  EXPECT_EQ(RoundTo16(-2.5), -2);
  EXPECT_EQ(RoundTo16(102.5), 102);
  EXPECT_EQ(RoundTo16(103.5), 104);
  EXPECT_EQ(RoundTo16(127.6), 128);
  EXPECT_EQ(RoundTo16(32767.4), 32767);
  // A tie between -32768 and -32769; the even one is still in range.
  EXPECT_EQ(RoundTo16(-32768.5), -32768);
}

TEST(RoundTo16, OutsideRangeIsOverflow) {
  // The rounded value decides: 32767.5 is a tie that goes to 32768, and -32768.6 becomes -32769,
  // so both fall outside.
  for (double value : {32767.5, 32768.0, -32768.6, 1e12}) {
    try {
      RoundTo16(value);
      ADD_FAILURE() << value;
    } catch (const LayoutError& error) {
      EXPECT_EQ(error.code(), ErrorCode::kOverflow) << value;
    }
  }
}

TEST(RoundTo32, CoversTheIdRange) {
  EXPECT_EQ(RoundTo32(2147483647.0), 2147483647);
  // Written as a difference because 2147483648 does not fit a 32-bit int before the minus sign is
  // applied to it.
  EXPECT_EQ(RoundTo32(-2147483648.0), -2147483647 - 1);
  EXPECT_EQ(TextTo32("12.5"), 12);
  EXPECT_THROW(RoundTo32(2147483648.0), LayoutError);
  EXPECT_THROW(TextTo32("99999999999"), LayoutError);
}

TEST(CheckedArithmetic, SixteenBitResultsOrOverflow) {
  // The sums reach the limits exactly, and one more fails below. For the product, 1638 * 20 =
  // 32760 still fits while 1639 * 20 = 32780 does not.
  EXPECT_EQ(Add16(32000, 767), 32767);
  EXPECT_EQ(Sub16(-32000, 768), -32768);
  EXPECT_EQ(Mul16(1638, 20), 32760);
  EXPECT_THROW(Add16(32000, 768), LayoutError);
  EXPECT_THROW(Sub16(-32000, 769), LayoutError);
  EXPECT_THROW(Mul16(1639, 20), LayoutError);
}

TEST(DecimalText, PlainForm) {
  EXPECT_EQ(DecimalText(0), "0");
  EXPECT_EQ(DecimalText(-45), "-45");
  EXPECT_EQ(DecimalText(2147483647), "2147483647");
  EXPECT_EQ(PairText(250, -130), "250 -130");
}

// Every digit count, both signs and the ends of the range, as the standard
// library writes them.
TEST(DecimalText, SameAsTheStandardTextForEveryDigitCount) {
  // The smallest value is listed by itself because it has no positive counterpart to negate.
  std::vector<int64_t> values = {std::numeric_limits<int64_t>::min(),
                                 std::numeric_limits<int64_t>::max()};
  // Powers of ten from 1 to 10^18, with their neighbours.
  for (int64_t power = 1;; power *= 10) {
    // Around 100 this gives 99, 100, 101 and 900, so the digit count changes between neighbours.
    // The largest product, 9 * 10^18, still fits in 64 bits.
    for (int64_t value : {power - 1, power, power + 1, 9 * power}) {
      values.push_back(value);
      values.push_back(-value);
    }
    // Leaves before the next multiplication, since 10^19 would overflow int64_t.
    if (power == 1000000000000000000) break;
  }
  for (int64_t value : values) {
    EXPECT_EQ(DecimalText(value), std::to_string(value));
    EXPECT_EQ(PairText(value, 7), std::to_string(value) + " 7");
    EXPECT_EQ(PairText(-7, value), "-7 " + std::to_string(value));
  }
}

TEST(AppendEntry, ListHoldsAtMost32767Entries) {
  // One entry below the limit, so the first append must succeed and the second must fail.
  TextList list(32766, "x");
  AppendEntry(list, "last");
  EXPECT_EQ(EntryCount(list), 32767);
  try {
    AppendEntry(list, "one too many", "SymbolIdList");
    FAIL() << "expected an overflow";
  } catch (const LayoutError& error) {
    EXPECT_EQ(error.code(), ErrorCode::kOverflow);
    // The list name passed by the caller has to appear in the message, so that a reader can tell
    // which list was full.
    EXPECT_NE(std::string(error.what()).find("SymbolIdList"), std::string::npos);
  }
}

}  // namespace
}  // namespace kovdgm
