// The lists that travel between the steps: ordered texts, at most 32,767
// entries (positions are 16-bit). Searched first to last, first match wins.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kovdgm {

using TextList = std::vector<std::string>;

inline constexpr int32_t kMaxListEntries = 32767;

// Appends at the end; overflow error (naming `list_name`) past 32,767 entries.
void AppendEntry(TextList& list, std::string entry,
                 std::string_view list_name = "list");

// Number of entries as a 16-bit count.
int16_t EntryCount(const TextList& list);

// Removes the first entry equal to `text`; false when there is none.
bool RemoveFirstEqual(TextList& list, std::string_view text);

}  // namespace kovdgm
