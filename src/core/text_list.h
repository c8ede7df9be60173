// The lists that travel between the steps: ordered texts, at most as many
// entries as the canvas's greatest value (32,767 on the 16-bit canvas:
// positions in a list are canvas values). Searched first to last, first
// match wins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/canvas.h"

namespace kovdgm {

using TextList = std::vector<std::string>;

// Appends at the end; overflow error (naming `list_name`) past the canvas's
// greatest value of entries.
void AppendEntry(TextList& list, std::string entry,
                 std::string_view list_name = "list");

// Number of entries as a canvas count.
Coord EntryCount(const TextList& list);

// Removes the first entry equal to `text`; false when there is none.
bool RemoveFirstEqual(TextList& list, std::string_view text);

}  // namespace kovdgm
