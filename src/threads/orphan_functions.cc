// Orphans: symbols no thread reached, chained into further threads.
#include "threads/orphan_functions.h"

#include <deque>
#include <functional>

#include "core/keyed_record.h"
#include "core/layout_error.h"
#include "core/record_keys.h"
#include "threads/thread_text.h"

namespace kovdgm {
namespace {

enum class ConnectionEnd { kOrigin, kDestination };

struct ConnectionEnds {
  std::string origin;
  std::string destination;
};

ConnectionEnds SplitConnection(const std::string& record) {
  ConnectionEnds ends;
  std::string connection_id;
  SplitThreeFields(record, connection_id, ends.origin, ends.destination);
  return ends;
}

// Removes the first record whose `end` equals `id` and hands back the ends of
// that connection in `taken`; false when no record matches.
bool TakeConnection(TextList& ConnectionList, ConnectionEnd end,
                    const std::string& id, ConnectionEnds& taken) {
  for (size_t i = 0; i < ConnectionList.size(); ++i) {
    ConnectionEnds ends = SplitConnection(ConnectionList[i]);
    const std::string& match =
        end == ConnectionEnd::kOrigin ? ends.origin : ends.destination;
    if (match != id) continue;
    ConnectionList.erase(ConnectionList.begin() + i);
    taken = std::move(ends);
    return true;
  }
  return false;
}

void RequireRoom(const std::deque<std::string>& chain, const std::string& id) {
  if (chain.size() >= static_cast<size_t>(kMaxOrphanChain)) {
    ThrowIndexOutOfRange("orphan chain would pass 100 entries at symbol \"" +
                         id + "\"");
  }
}

// Steps 2 to 4: the first connection, then forward, then backward.
std::deque<std::string> ChainFromConnections(TextList& ConnectionList) {
  ConnectionEnds first = SplitConnection(ConnectionList.front());
  ConnectionList.erase(ConnectionList.begin());
  std::deque<std::string> chain{first.origin, first.destination};
  ConnectionEnds next;
  while (TakeConnection(ConnectionList, ConnectionEnd::kOrigin, chain.back(),
                        next)) {
    RequireRoom(chain, next.destination);
    chain.push_back(std::move(next.destination));
  }
  while (TakeConnection(ConnectionList, ConnectionEnd::kDestination,
                        chain.front(), next)) {
    RequireRoom(chain, next.origin);
    chain.push_front(std::move(next.origin));
  }
  return chain;
}

std::string ChainText(const std::deque<std::string>& chain, bool hasLanes,
                      const AffiliatedSymbolLists& affiliated) {
  std::string text = "|";
  for (const std::string& id : chain) {
    if (!hasLanes) {
      AppendThreadEntry(text, id);
      continue;
    }
    AppendThreadEntry(text, id + kLaneSeparator +
                                FindSymbolSwimlaneNumber(id, affiliated));
  }
  return text;
}

}  // namespace

Coord BuildOrphanThread(TextList& SymbolIdList, TextList& ConnectionList,
                          bool hasLanes,
                          const AffiliatedSymbolLists& affiliated,
                          std::string& threadText) {
  std::deque<std::string> chain;
  if (!ConnectionList.empty()) {
    chain = ChainFromConnections(ConnectionList);
  } else if (!SymbolIdList.empty()) {
    chain.push_back(SymbolIdList.front());
  } else {
    ThrowInvalidArgument(
        "no unplaced symbol and no connection left to build an orphan "
        "thread from");
  }
  threadText = ChainText(chain, hasLanes, affiliated);
  RemoveThreadSymbols(SymbolIdList, threadText);
  return static_cast<Coord>(chain.size());
}

void RemoveThreadSymbols(TextList& SymbolIdList,
                         const std::string& threadText) {
  for (std::string_view entry : ThreadEntries(threadText)) {
    RemoveFirstEqual(SymbolIdList, EntrySymbolId(entry));
  }
}

namespace {

// Whether `record` is one of the list's entries (std::less orders any two
// pointers).
bool Holds(const TextList& list, const std::string* record) {
  std::less<const std::string*> before;
  return !list.empty() && !before(record, list.data()) &&
         before(record, list.data() + list.size());
}

}  // namespace

// The first record of the id across the three lists answers from its own
// list, which the lists before it do not hold the id in, unless its number
// is empty and a later list is still to be asked; then the lists are
// searched in turn as they stand.
std::string FindSymbolSwimlaneNumber(std::string_view id,
                                     const AffiliatedSymbolLists& affiliated) {
  const std::string* first = affiliated.FindFirstRecord(id);
  if (first == nullptr) return std::string();
  std::string_view number = KeyView(kSwimlaneNumber, *first);
  if (!number.empty() || Holds(affiliated.UnaffiliatedSymbolList, first)) {
    return std::string(number);
  }
  return SearchSymbolSwimlaneNumber(id, affiliated);
}

std::string SearchSymbolSwimlaneNumber(
    std::string_view id, const AffiliatedSymbolLists& affiliated) {
  std::string number = SwimlaneNumberInList(id, affiliated.SwimlaneSymbolList);
  if (number.empty()) number = SwimlaneNumberInList(id, affiliated.PoolSymbolList);
  if (number.empty()) {
    number = SwimlaneNumberInList(id, affiliated.UnaffiliatedSymbolList);
  }
  return number;
}

std::string SwimlaneNumberInList(std::string_view id, const TextList& list) {
  for (const std::string& record : list) {
    if (KeyView(kSymbolDDID, record) == id) {
      return KeyValue(kSwimlaneNumber, record);
    }
  }
  return std::string();
}

}  // namespace kovdgm
