// Names made fit for drawing: cleaned to what XML accepts, wrapped into
// lines by whole characters (names inside shapes) or by their measured width
// (labels outside them); escaping is EscapeXml of xml/xml_text.h.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kovdgm::host {

// Text that XML accepts: each malformed UTF-8 byte (overlong forms,
// surrogates, past U+10FFFF, U+FFFE and U+FFFF) becomes U+FFFD and each
// control character a blank; line feeds stay, since they break lines.
std::string CleanText(std::string_view text);

// Characters (not bytes) of UTF-8 text.
size_t CharacterCount(std::string_view text);

// Greedy word wrap of cleaned text into lines of at most `max_chars`
// characters (1 if 0 is given). Line feeds end lines; runs of blanks
// collapse; a word longer than a line is cut between characters. Empty text
// gives no lines.
std::vector<std::string> WrapText(std::string_view text, size_t max_chars);

// A name cleaned and wrapped, as the viewers wrap it (viewer_line_breaks.h),
// into lines about `width` units wide at the label font (text_width.h),
// wider where that is needed for no word to be cut: a viewer given bounds
// of LabelWidth(lines) draws the very same lines.
std::vector<std::string> WrapLabel(std::string_view name, double width);

// The width of the widest of `lines` at the label font, rounded up to whole
// units with one to spare: the width of their label bounds.
double LabelWidth(const std::vector<std::string>& lines);

}  // namespace kovdgm::host
