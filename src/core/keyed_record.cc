// Keyed records and the small text formats between the steps.
#include "core/keyed_record.h"

#include <algorithm>

#include "core/layout_error.h"
#include "core/numbers.h"
#include "core/record_keys.h"

namespace kovdgm {

// "|KEY=" is looked for as a whole: at each bar in turn, the first one
// followed by the key and an equals sign, which is where a search for the
// whole pattern stops too.
bool FindKeyValue(std::string_view key, std::string_view record,
                  std::string_view& value) {
  // Cleared first, so that a false return leaves an empty view even when the caller hands in one
  // already used.
  value = {};
  // The character after the bar that every match starts with.
  const char first = key.empty() ? '=' : key.front();
  for (size_t bar = record.find('|'); bar != std::string_view::npos;
       bar = record.find('|', bar + 1)) {
    // For key "A" in "|A=1|" the bar is at 0 and start is 1; the 4 characters left exceed the
    // key's 1, so the sign can be read at index 2. The check below keeps both index reads inside
    // the record.
    size_t start = bar + 1;
    // Later bars leave even less room for the key and its sign.
    if (record.size() - start <= key.size()) break;
    if (record[start] != first || record[start + key.size()] != '=' ||
        record.compare(start, key.size(), key) != 0) {
      continue;
    }
    start += key.size() + 1;
    size_t end = record.find('|', start);
    // No bar is left after this point, so a later match is impossible and the search can end here.
    if (end == std::string_view::npos) return false;
    if (end > CanvasLength()) {
      ThrowOverflow("key " + std::string(key) + " lies beyond character " +
                    std::to_string(CanvasMax()) + " of its record");
    }
    value = record.substr(start, end - start);
    return true;
  }
  return false;
}

bool GetKeyValue(std::string_view key, std::string_view record,
                 std::string& value) {
  // The copy is made on failure too, which empties whatever the caller's string held.
  std::string_view found;
  bool closed = FindKeyValue(key, record, found);
  value.assign(found);
  return closed;
}

std::string KeyValue(std::string_view key, std::string_view record) {
  return std::string(KeyView(key, record));
}

// The found flag is dropped: an absent key, an unclosed value and an empty value all give the same
// empty view.
std::string_view KeyView(std::string_view key, std::string_view record) {
  std::string_view value;
  FindKeyValue(key, record, value);
  return value;
}

void AppendKeyValue(std::string& record, std::string_view key,
                    std::string_view value) {
  if (record.empty()) record.push_back('|');
  // The 2 stands for the equals sign and the closing bar. Adding B with "x|y" to "|A=1|" needs 5 +
  // 1 + 3 + 2 = 11 characters, the length of "|A=1|B=x/y|".
  if (record.size() + key.size() + value.size() + 2 > CanvasLength()) {
    ThrowOverflow("record would pass " + std::to_string(CanvasMax()) +
                  " characters at key " + std::string(key));
  }
  size_t value_start = record.size() + key.size() + 1;
  record.append(key).append("=").append(value).push_back('|');
  // Only the value is rewritten, from value_start up to but not including the closing bar just
  // added. The key goes in as given, so it must hold no bar itself.
  std::replace(record.begin() + value_start, record.end() - 1, '|', '/');
}

std::string LaneIdentity(std::string_view record) {
  std::string identity;
  AssignLaneIdentity(record, identity);
  return identity;
}

// Both views point into the record, so `identity` must not be the string that holds it: it is
// cleared before they are copied. The blank keeps lane 1 in pool 23 ("1 23") apart from lane 12 in
// pool 3 ("12 3").
void AssignLaneIdentity(std::string_view record, std::string& identity) {
  std::string_view lane = KeyView(kSwimlaneDDID, record);
  std::string_view pool = KeyView(kPoolDDID, record);
  identity.clear();
  identity.reserve(lane.size() + 1 + pool.size());
  identity.append(lane).append(" ").append(pool);
}

void SplitNumberPair(std::string_view text, Coord& first, Coord& second) {
  size_t blank = text.find(' ');
  if (blank == std::string_view::npos) return;
  // Stored before the second number is read, so an overflow in the second leaves `first` already
  // changed.
  first = TextTo16(text.substr(0, blank), "first number of a pair");
  second = TextTo16(text.substr(blank + 1), "second number of a pair");
}

Coord GetPositionY(std::string_view text) {
  Coord x = 0;
  Coord y = 0;
  SplitNumberPair(text, x, y);
  return y;
}

Coord GetSizeHeight(std::string_view text) {
  Coord width = 0;
  Coord height = 0;
  SplitNumberPair(text, width, height);
  return height;
}

void SplitThreeFields(std::string_view text, std::string_view& head,
                      std::string_view& middle, std::string_view& tail) {
  size_t a = text.find('|');
  // A missing first bar is carried over into b, so the one test below covers both cases. For
  // "a|b|c|d" the bars are at 1 and 3, and the tail is "c|d".
  size_t b = a == std::string_view::npos ? a : text.find('|', a + 1);
  if (b == std::string_view::npos) {
    ThrowInvalidArgument("connection record \"" + std::string(text) +
                         "\" holds fewer than two bars");
  }
  head = text.substr(0, a);
  middle = text.substr(a + 1, b - a - 1);
  tail = text.substr(b + 1);
}

void SplitThreeFields(std::string_view text, std::string& head,
                      std::string& middle, std::string& tail) {
  std::string_view head_view, middle_view, tail_view;
  SplitThreeFields(text, head_view, middle_view, tail_view);
  head.assign(head_view);
  middle.assign(middle_view);
  tail.assign(tail_view);
}

}  // namespace kovdgm
