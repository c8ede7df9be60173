// Step 3: the process thread to lay out next, the longest of 100 random
// walks from the start symbols along the connections not yet placed, handed
// over as a ThreadText (with lane numbers in diagrams with lanes).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kovdgm/host_model.h"
#include "core/affiliated_symbols.h"
#include "core/text_list.h"

namespace kovdgm {

// Builds the walk tables from ConnectionList (records "id|origin|destination"),
// traces the thread and, with lanes, tags each entry with its lane's position
// in SwimlaneList (entries whose lane is not found are left out). Sets
// threadText and returns its number of entries.
// Requires: both lists non-empty (invalid-argument error otherwise).
Coord FindLongestProcessThread(const TextList& ConnectionList,
                                 const TextList& StartSymbolList,
                                 bool hasLanes, const TextList& SwimlaneList,
                                 const AffiliatedSymbolLists& affiliated,
                                 RandomSource& random,
                                 std::string& threadText);

// The longest, by text length, of 100 random walks; of equal lengths the
// first found wins. A walk starts at a random entry of StartSymbolList (no
// draw when it has one entry), follows a random outgoing connection (no draw
// at out-degree 1) and ends at a symbol with none or before revisiting a
// symbol. The tables hold n origins and destinations (one per connection)
// and d distinct origins with their out-degrees. Calls random.Reseed() once,
// then random.Next() for each draw. Result without lane numbers.
// Errors: an empty StartSymbolList or tables shorter than n or d (invalid
// argument); a random number outside [0, 1) (index out of range).
// The tables are views: the thread search reads them out of the connection
// records without copying them.
using TextViews = std::vector<std::string_view>;
std::string TraceRandomThreads(const TextList& StartSymbolList, Coord n,
                               const TextViews& origins,
                               const TextViews& destinations, Coord d,
                               const TextViews& distinct_origins,
                               const std::vector<Coord>& out_degrees,
                               RandomSource& random);

// lanes[i] = the LaneIdentity of the first affiliated record of ids[i]
// (lists searched in their order), or "" when there is none, for i below
// count. lanes is resized to count. Lanes are known by identity, not by
// name, so that lanes of one name each keep their own symbols.
void LookUpSymbolLanes(const AffiliatedSymbolLists& affiliated, Coord count,
                       const TextList& ids, TextList& lanes);

// threadText with each entry followed by "\" and p, p being the 1-based
// position of the first SwimlaneList record whose LaneIdentity is lanes[j],
// for the first j below count with ids[j] equal to the entry that finds a
// lane. Entries that find none are left out.
std::string TagThreadWithLaneNumbers(const TextList& SwimlaneList,
                                     const std::string& threadText,
                                     Coord count, const TextList& ids,
                                     const TextList& lanes);

}  // namespace kovdgm
