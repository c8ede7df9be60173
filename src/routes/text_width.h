// The width of text as the viewers draw it: advance widths of a real sans
// font (DejaVu Sans, measured by scripts/measure_char_widths.py), so that
// label bounds are as wide as the words drawn in them.
#pragma once

#include <string_view>

namespace kovdgm::host {

// The font size of names drawn outside their shapes, in units (pixels at
// 100%): the viewers' default for external labels.
inline constexpr double kLabelFontSize = 11;

// The width of one line of UTF-8 `text` at `font_size`. Characters past
// Latin Extended-A count as wide as the widest Latin letters (CJK and other
// full-width scripts as a whole em), so a label measured here is never
// narrower than its text.
double TextWidth(std::string_view text, double font_size = kLabelFontSize);

}  // namespace kovdgm::host
