// Appending to and searching the lists that travel between the steps.
#include "core/text_list.h"

#include <algorithm>

#include "core/layout_error.h"

namespace kovdgm {

// Bounds a list as it grows and searches it by value; a refused append throws before the push, so
// the list stays as it was.
void AppendEntry(TextList& list, std::string entry, std::string_view list_name) {
  if (list.size() >= CanvasLength()) {
    ThrowOverflow(std::string(list_name) + " would hold more than " +
                  std::to_string(CanvasMax()) + " entries");
  }
  list.push_back(std::move(entry));
}

Coord EntryCount(const TextList& list) {
  return static_cast<Coord>(list.size());
}

bool RemoveFirstEqual(TextList& list, std::string_view text) {
  auto it = std::find(list.begin(), list.end(), text);
  if (it == list.end()) return false;
  // Later entries move down one place: removing b from a, b, b leaves a, b.
  list.erase(it);
  return true;
}

}  // namespace kovdgm
