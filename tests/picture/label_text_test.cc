// Names made fit for drawing: cleaning to what XML accepts, and the word
// wrap the pictures and the label bounds share.
#include "routes/label_text.h"

#include <gtest/gtest.h>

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
  // 90 units hold 12 characters: "Check the" is the wider line.
  EXPECT_EQ(LabelWidth(WrapLabel("Check the order", 90)), 9 * 7);
}

}  // namespace
}  // namespace kovdgm::host
