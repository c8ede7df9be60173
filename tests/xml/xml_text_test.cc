// Tests of the byte-level helpers for XML text: line numbers of offsets and
// the reading of decimal numbers.
#include "xml/xml_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace kovdgm::host {
namespace {

TEST(LineIndex, LinesAndColumnsOfOffsets) {
  const std::string text = "ab\n\ncd\nef";
  LineIndex lines(text);
  const struct {
    size_t offset;
    int line;
    int column;
  } cases[] = {{0, 1, 1}, {2, 1, 3}, {3, 2, 1}, {4, 3, 1}, {6, 3, 3}, {7, 4, 1}, {8, 4, 2},
               {9, 4, 3}};
  for (const auto& c : cases) {
    EXPECT_EQ(lines.LineOf(c.offset), c.line) << c.offset;
    EXPECT_EQ(lines.ColumnOf(c.offset), c.column) << c.offset;
  }
  EXPECT_EQ(LineIndex("").LineOf(0), 1);
  EXPECT_EQ(LineIndex("\n").LineOf(1), 2);
}

// The value strtod gives, for texts DecimalNumber accepts.
double Strtod(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

void ExpectSameAsStrtod(const std::string& text) {
  std::optional<double> value = DecimalNumber(text);
  // Stops this helper before an empty optional is dereferenced; the caller's loop goes on with its
  // next text.
  ASSERT_TRUE(value.has_value()) << text;
  double expected = Strtod(text);
  EXPECT_EQ(*value, expected) << text;
  // Zeros of either sign compare equal, so only the sign bit tells "-0" from "0".
  EXPECT_EQ(std::signbit(*value), std::signbit(expected)) << text;
  // The form for the parser's NUL-terminated values reads the same.
  std::optional<double> from_c_string = DecimalNumber(text.c_str());
  ASSERT_TRUE(from_c_string.has_value()) << text;
  EXPECT_EQ(*from_c_string, expected) << text;
  EXPECT_EQ(std::signbit(*from_c_string), std::signbit(expected)) << text;
}

TEST(DecimalNumber, ValuesAreThoseOfStrtodToTheLastBit) {
  // Several texts sit on rounding edges: 9007199254740993 is 2^53 + 1, halfway between two
  // doubles, and rounds to the even one, 9007199254740992.
  const char* texts[] = {
      "0", "-0", "+0", "0.0", "-0.0", "00012", "12.", ".5", "-.5", "1.25", "0.1", "0.3",
      "123.456", "-7.75", "1e22", "1e23", "1e-22", "1e-23", "4.35", "2.675", "1.005",
      "123456789012345", "1234567890123456", "12345678901234567890", "0.000000000000000000001",
      "9007199254740993", "9007199254740992.5", "1.7976931348623157e308", "4.9e-324", "2.2250738585072014e-308",
      "1E5", "1e+5", "1.5e-3", "100e-2", "0.000001e6", "  42  ", "\t3.5\n", "1e0000000000000000000003",
      "3.14159265358979", "0.30000000000000004", "17870", "-32768", "32767.99"};
  for (const char* text : texts) ExpectSameAsStrtod(text);
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::string text = std::to_string(random() % 100000000000ULL);
    // The point may fall before the first digit or after the last, giving forms like ".123" and
    // "123.".
    int point = static_cast<int>(random() % (text.size() + 1));
    text.insert(static_cast<size_t>(point), ".");
    // About a third get an exponent, from -30 to 29.
    if (random() % 3 == 0) text += "e" + std::to_string(static_cast<int>(random() % 60) - 30);
    if (random() % 2 == 0) text = "-" + text;
    ExpectSameAsStrtod(text);
  }
  // Whole numbers of up to 17 digits, with leading zeros and signs.
  for (int i = 0; i < 20000; ++i) {
    std::string text = std::to_string(random() % 100000000000000000ULL);
    // Keeps a random-length prefix, since nearly all the numbers drawn have 16 or 17 digits:
    // "48213" with remainder 2 becomes "482".
    text = text.substr(0, 1 + static_cast<size_t>(random() % text.size()));
    if (random() % 5 == 0) text = "0" + text;
    if (random() % 2 == 0) text = (random() % 4 == 0 ? "+" : "-") + text;
    ExpectSameAsStrtod(text);
  }
}

TEST(DecimalNumber, TextsThatAreNoDecimalNumberAreRefused) {
  // Stricter than strtod, which reads "0x10", "inf" and "NaN" and takes the 1 of "1,5". Values
  // beyond the largest double, about 1.8e308, are refused rather than returned as infinity; the
  // last exponent would not even fit in 64 bits.
  const char* texts[] = {"", " ", "-", "+", ".", "e5", "1e", "1e+", "0x10", "inf", "NaN", "1,5",
                         "1.2.3", "--1", "1 2", "1e400", "-1e400", "1e99999999999999999999"};
  for (const char* text : texts) {
    EXPECT_FALSE(DecimalNumber(text).has_value()) << text;
    EXPECT_FALSE(DecimalNumber(std::string_view(text)).has_value()) << text;
  }
  // Small enough to be zero, not refused.
  ExpectSameAsStrtod("1e-400");
}

}  // namespace
}  // namespace kovdgm::host
