// Names made fit for drawing: cleaning to what XML accepts, and the word
// wrap the pictures and the label bounds share.
#include "routes/label_text.h"
#include "routes/text_width.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kovdgm::host {
namespace {

TEST(CleanText, KeepsPlainTextAndMendsWhatXmlRefuses) {
  const struct {
    std::string text;
    std::string clean;
  } cases[] = {
      {"", ""},
      {"Check order", "Check order"},
      {"two\nlines", "two\nlines"},                  // line feeds stay
      {"tab\there\r", "tab here "},                  // other controls become blanks
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},  // valid UTF-8 stays
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},            // a stray byte becomes U+FFFD
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},      // an overlong form, byte by byte
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
      {"x\xEF\xBF\xBEy", "x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDy"},  // nor is U+FFFE
      {"end\xE2\x82", "end\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut off at the end
      {"\x7F" "del", "\x7F" "del"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanText(c.text), c.clean) << c.text;
}

TEST(WrapText, FillsLinesByCharactersAndCutsLongWords) {
  const struct {
    std::string text;
    size_t width;
    std::vector<std::string> lines;
  } cases[] = {
      {"", 10, {}},
      {"Check the order", 20, {"Check the order"}},
      {"Check the order", 9, {"Check the", "order"}},
      {"Check the order", 8, {"Check", "the", "order"}},
      {"  many   blanks  here ", 20, {"many blanks here"}},
      {"first\nsecond line", 20, {"first", "second line"}},
      {"a\n\nb", 5, {"a", "b"}},
      {"Supercalifragilistic", 8, {"Supercal", "ifragili", "stic"}},
      {"ab Supercalifragilistic cd", 8, {"ab", "Supercal", "ifragili", "stic cd"}},
      {"\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9", 6, {"\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9"}},
      {"\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9", 6, {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9\xC3\xA9"}},
      {"\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 2, {"\xC3\xA9\xC3\xA9", "\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
      {"abc", 0, {"a", "b", "c"}},  // a width of 0 counts as 1
  };
  for (const auto& c : cases) EXPECT_EQ(WrapText(c.text, c.width), c.lines) << c.text;
  EXPECT_EQ(CharacterCount("\xC3\xA9t\xC3\xA9"), 3u);
}

TEST(TextWidth, MeasuresWithTheFontsOwnWidths) {
  // DejaVu Sans at 11 units: "i" 3.06, "W" 10.88, a blank 3.50.
  EXPECT_NEAR(TextWidth("i"), 3.06, 0.01);
  EXPECT_NEAR(TextWidth("W"), 10.88, 0.01);
  EXPECT_NEAR(TextWidth("i W"), 3.06 + 3.50 + 10.88, 0.02);
  EXPECT_NEAR(TextWidth("W", 22), 2 * TextWidth("W"), 1e-9);
  EXPECT_GT(TextWidth("START"), 5 * 7) << "capitals are wider than the old 7-unit average";
  EXPECT_NEAR(TextWidth("\xC3\xA9"), TextWidth("e"), 0.01);  // Latin-1 from the table
  EXPECT_NEAR(TextWidth("\xE6\x97\xA5"), 11, 1e-9);        // a CJK character: one em
  EXPECT_GE(TextWidth("\xD0\x96"), TextWidth("W") * 0.9);   // past the table: wide
  EXPECT_GT(TextWidth("\xFF"), 0);                          // a malformed byte still counts
  EXPECT_EQ(TextWidth(""), 0);
}

// The viewers wrap an external label into the width of its bounds and break
// a word that does not fit ("No" drawn as "N" over "o"): the bounds must hold
// the widest word, and lines must be the ones the viewer makes.
TEST(WrapLabel, KeepsWordsWholeAndLinesWithinTheWidth) {
  const struct {
    std::string name;
    double width;
  } cases[] = {
      {"No", 90},
      {"START", 90},
      {"Check the order", 90},
      {"payment method invalid", 90},
      {"checks passed - availability check to be started", 90},
      {"unterzeichneten Arbeitsvertrag erhalten", 90},
      {"Arbeitsvertragsunterzeichnungsbest\xC3\xA4tigung", 90},  // wider than 90
      {"two\nlines here", 90},
      {"Expense reimbursement rejected", 40},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = WrapLabel(c.name, c.width);
    ASSERT_FALSE(lines.empty()) << c.name;
    const double bounds = LabelWidth(lines);
    std::vector<std::string> words = WrapText(c.name, 1000);
    std::string joined;
    for (size_t i = 0; i < lines.size(); ++i) {
      EXPECT_LE(TextWidth(lines[i]), bounds - 1) << c.name << ": line " << lines[i];
      const bool one_word = lines[i].find(' ') == std::string::npos;
      EXPECT_TRUE(one_word || TextWidth(lines[i]) <= c.width) << c.name << ": " << lines[i];
      // Greedy, as the viewer: the next line's first word did not fit.
      if (i + 1 < lines.size() && c.name.find('\n') == std::string::npos) {
        const std::string next_word = lines[i + 1].substr(0, lines[i + 1].find(' '));
        EXPECT_GT(TextWidth(lines[i] + " " + next_word), c.width) << c.name;
      }
      joined += (i > 0 ? " " : "") + lines[i];
    }
    std::string flat = c.name;
    std::replace(flat.begin(), flat.end(), '\n', ' ');
    EXPECT_EQ(joined, flat) << "no word cut or lost";
  }
  EXPECT_TRUE(WrapLabel("", 90).empty());
  EXPECT_EQ(LabelWidth({}), 0);
}

}  // namespace
}  // namespace kovdgm::host
