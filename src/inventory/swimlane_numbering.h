// Last part of step 1: pools and lanes ordered and numbered by vertical
// position, and each filed symbol told the number of its lane.
#pragma once

#include "core/affiliated_symbols.h"
#include "core/text_list.h"

namespace kovdgm {

// Orders PoolList by PoolOrigPosY (rounded on the canvas), records with equal
// positions keeping their order, and appends "PoolNumber=n|" to each, n
// being its new position from 1. An out-of-range position is an overflow.
void NumberPools(TextList& PoolList);

// The same for SwimlaneList by SwimlaneOrigPosY, appending
// "SwimlaneNumber=n|": afterwards every lane's number is its position.
void NumberSwimlanes(TextList& SwimlaneList);

// Appends to every record of SwimlaneSymbolList and UnaffiliatedSymbolList
// "SwimlaneNumber=n|" of the first lane with the record's SwimlaneName, and
// to every record of PoolSymbolList "SwimlaneName=..|SwimlaneNumber=n|" of
// the first lane with the record's PoolDDID. A record whose lane is not
// found is left as it was. The lists keep their order.
// Requires: SwimlaneList is numbered (NumberSwimlanes).
void PropagateSwimlaneNumbers(const TextList& SwimlaneList,
                              AffiliatedSymbolLists& affiliated);

}  // namespace kovdgm
