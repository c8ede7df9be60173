// ThreadText, the form in which a thread travels from the thread search and
// the orphan chains to the grid placement: "|e1|e2|...|ek|". With lanes an
// entry is the symbol id, a backslash and the lane number ("17\2").
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/canvas.h"

namespace kovdgm {

inline constexpr char kLaneSeparator = '\\';

// The entries, left to right: the first starts at the second character and
// each ends before the next bar; reading stops where no bar follows, so "|"
// has none. The views point into `threadText`.
// Invalid-argument error when the text does not start with a bar.
std::vector<std::string_view> ThreadEntries(std::string_view threadText);

// Appends `entry` and a closing bar. Overflow error when the text would pass
// the canvas's greatest value of characters (text positions are canvas
// values: 32,767 on the 16-bit canvas).
void AppendThreadEntry(std::string& threadText, std::string_view entry);

// The same overflow error for a text of `length` characters that `entry`
// and its bar would take past that length; nothing when they fit.
void RequireThreadRoom(size_t length, std::string_view entry);

// The symbol id of an entry: the part before its first backslash, or the
// whole entry when it has none.
std::string_view EntrySymbolId(std::string_view entry);

}  // namespace kovdgm
