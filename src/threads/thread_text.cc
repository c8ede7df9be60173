// Reading the entries of a thread text and appending to one.
#include "threads/thread_text.h"

#include "core/layout_error.h"

namespace kovdgm {

std::vector<std::string_view> ThreadEntries(std::string_view threadText) {
  if (threadText.empty() || threadText.front() != '|') {
    ThrowInvalidArgument("thread text \"" + std::string(threadText) +
                         "\" does not start with a bar");
  }
  std::vector<std::string_view> entries;
  // In "|17\2|4|" the first pass takes positions 1 to 4 as "17\2" and the second takes "4"; start
  // then equals the text's length, where find reports npos. Two bars in a row give an empty entry.
  size_t start = 1;
  for (size_t bar = threadText.find('|', start); bar != std::string_view::npos;
       bar = threadText.find('|', start)) {
    entries.push_back(threadText.substr(start, bar - start));
    start = bar + 1;
  }
  return entries;
}

void AppendThreadEntry(std::string& threadText, std::string_view entry) {
  // The check comes before the append, so a text that has no room left is unchanged when the error
  // is thrown.
  RequireThreadRoom(threadText.size(), entry);
  threadText.append(entry).push_back('|');
}

void RequireThreadRoom(size_t length, std::string_view entry) {
  // The added 1 is the closing bar; a text that reaches exactly CanvasLength() still passes.
  if (length + entry.size() + 1 > CanvasLength()) {
    ThrowOverflow("thread text would pass " + std::to_string(CanvasMax()) +
                  " characters at entry \"" +
                  std::string(entry) + "\"");
  }
}

std::string_view EntrySymbolId(std::string_view entry) {
  return entry.substr(0, entry.find(kLaneSeparator));
}

}  // namespace kovdgm
