// Names made fit for drawing: cleaning to what XML accepts, and the word
// wrap the pictures and the label bounds share.
#include "routes/label_text.h"
#include "routes/text_width.h"
#include "routes/viewer_line_breaks.h"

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

// The viewers wrap an external label into the width of its bounds, cutting
// a line in proportion to its characters, and cut a word that does not fit
// ("No" drawn as "N" over "o", "alternative" as "alternativ" over "e"): the
// bounds must be such that the viewer draws the label's own lines, whole.
TEST(WrapLabel, GivesBoundsInWhichTheViewerCutsNoWord) {
  const struct {
    std::string name;
    double width;
  } cases[] = {
      {"No", 90},
      {"START", 90},
      {"Check the order", 90},
      {"alternative accepted?", 90},
      {"Application accepted", 90},
      {"checks passed - availability check to be started", 90},
      {"unterzeichneten Arbeitsvertrag erhalten", 90},
      {"Bewerbungs-\ngespr\xC3\xA4" "ch(e) abgesagt", 90},
      {"Arbeitsvertragsunterzeichnungsbest\xC3\xA4tigung", 90},  // wider than 90
      {"Expense reimbursement rejected", 40},
      {"soft\xC2\xADhyphen and  two  blanks", 30},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> lines = WrapLabel(c.name, c.width);
    ASSERT_FALSE(lines.empty()) << c.name;
    const double bounds = LabelWidth(lines);
    EXPECT_EQ(ViewerLines(CleanText(c.name), bounds), lines) << c.name << " in " << bounds;
    EXPECT_FALSE(CutsAWord(CleanText(c.name), lines)) << c.name;
    for (const std::string& line : lines) {
      EXPECT_LE(TextWidth(line), bounds - 1) << c.name << ": " << line;
    }
  }
  EXPECT_TRUE(WrapLabel("", 90).empty());
  EXPECT_EQ(LabelWidth({}), 0);
}

// The lines are the ones the web viewer draws (its text renderer, measured
// in headless Chromium with DejaVu Sans).
TEST(ViewerLines, CutsInProportionToCharactersAsTheViewerDoes) {
  const struct {
    std::string text;
    double width;
    std::vector<std::string> lines;
  } cases[] = {
      {"No", 16, {"No"}},
      {"No", 14, {"N", "o"}},  // 15.2 units wide
      {"alternative accepted?", 61, {"alternativ", "e", "accepted?"}},
      {"Application accepted", 90, {"Application", "accepted"}},
      {"checks passed - availability", 90, {"checks passed", "- availability"}},
      {"soft\xC2\xADhyphen and  two  blanks", 30,
       {"soft-", "hyph", "en", "and", "two", "blan", "ks"}},
      {"two\nlines", 200, {"two", "lines"}},
  };
  for (const auto& c : cases) EXPECT_EQ(ViewerLines(c.text, c.width), c.lines) << c.text;
  EXPECT_TRUE(CutsAWord("alternative accepted?", {"alternativ", "e", "accepted?"}));
  EXPECT_FALSE(CutsAWord("well-known name", {"well-", "known name"}));
}

}  // namespace
}  // namespace kovdgm::host
