// Orphans: symbols that no thread from a start symbol reached, chained along
// the remaining connections into further threads (ThreadText) that the grid
// placement lays out like any other thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/affiliated_symbols.h"
#include "core/text_list.h"

namespace kovdgm {

inline constexpr Coord kMaxOrphanChain = 100;

// The next orphan thread. Without connections: the first id of SymbolIdList
// alone. Otherwise the first connection, extended forward (a connection from
// the chain's last symbol) and then backward (one into its first symbol) as
// long as ConnectionList has one; every connection used is removed. Entries
// are not checked against the grid, so a placed symbol can join and a cycle
// closes on its first symbol (|1|2|1|). With lanes each entry carries
// "\" and FindSymbolSwimlaneNumber. Sets threadText, removes its ids from
// SymbolIdList (RemoveThreadSymbols) and returns the entry count.
// Errors: a chain that would pass 100 entries (index out of range); an empty
// SymbolIdList when no connection is left (invalid argument).
Coord BuildOrphanThread(TextList& SymbolIdList, TextList& ConnectionList,
                          bool hasLanes,
                          const AffiliatedSymbolLists& affiliated,
                          std::string& threadText);

// For each entry of the thread (its part before the first backslash),
// removes the first equal item of SymbolIdList, if any.
void RemoveThreadSymbols(TextList& SymbolIdList, const std::string& threadText);

// SwimlaneNumberInList on SwimlaneSymbolList, then on PoolSymbolList when
// that gave "", then on UnaffiliatedSymbolList; the last answer stands.
// Answered from the lists' index of first records where that gives the
// same (SearchSymbolSwimlaneNumber is the search itself).
std::string FindSymbolSwimlaneNumber(std::string_view id,
                                     const AffiliatedSymbolLists& affiliated);
std::string SearchSymbolSwimlaneNumber(std::string_view id,
                                       const AffiliatedSymbolLists& affiliated);

// The SwimlaneNumber value of the first record of `list` whose SymbolDDID
// equals `id`, or "" when none does.
std::string SwimlaneNumberInList(std::string_view id, const TextList& list);

}  // namespace kovdgm
