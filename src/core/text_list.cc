// Appending to and searching the lists that travel between the steps.
#include "core/text_list.h"

#include <algorithm>

#include "core/layout_error.h"

namespace kovdgm {

// Grows, counts and trims the lists; AppendEntry checks the limit before adding, so a full list
// stays unchanged and EntryCount's 16-bit cast fits lists grown through it.
void AppendEntry(TextList& list, std::string entry, std::string_view list_name) {
  if (list.size() >= static_cast<size_t>(kMaxListEntries)) {
    ThrowOverflow(std::string(list_name) + " would hold more than 32767 entries");
  }
  list.push_back(std::move(entry));
}

int16_t EntryCount(const TextList& list) {
  return static_cast<int16_t>(list.size());
}

bool RemoveFirstEqual(TextList& list, std::string_view text) {
  auto it = std::find(list.begin(), list.end(), text);
  if (it == list.end()) return false;
  // Later entries move down one position, so indexes kept past this one go stale.
  list.erase(it);
  return true;
}

}  // namespace kovdgm
