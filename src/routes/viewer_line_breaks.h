// How the viewers break a label's text into lines in the width of its
// bounds: a line too wide is cut, in proportion to its characters, after a
// blank or hyphen that fits, else inside a word. Label bounds are chosen so
// that this cut never falls inside a word.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kovdgm::host {

// The lines the viewers draw `text` (clean, see CleanText) in at `width`
// units, measured with TextWidth at the label font; trimmed, and without
// the empty ones.
std::vector<std::string> ViewerLines(std::string_view text, double width);

// Whether `lines` cut a word of `text`: a word (between blanks or line
// feeds) that is not one of the lines' words, where a line ending in a
// hyphen joins the next.
bool CutsAWord(std::string_view text, const std::vector<std::string>& lines);

}  // namespace kovdgm::host
