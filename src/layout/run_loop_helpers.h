// List upkeep between the run's loops: start symbols still to trace, group
// box ids, placed symbol ids, and connections that touch pools or lanes.
// Application's private members of the same names forward here.
#pragma once

#include <cstdint>
#include <string>

#include "grid/layout_grid.h"
#include "layout/text_list.h"

namespace kovdgm {

void PruneStartSymbols(const TextList& ConnectionList,
                       TextList& StartSymbolList, const LayoutGrid& grid,
                       bool& again);
void DropGroupBoxIds(TextList& SymbolIdList, const TextList& GroupBoxList);
void DropPlacedSymbolIds(TextList& SymbolIdList, const LayoutGrid& grid,
                         int16_t GridRowBound, int16_t GridColumnBound);
void DropPoolAndSwimlaneConnections(TextList& ConnectionList,
                                    const TextList& PoolList,
                                    const TextList& SwimlaneList);
void IsPoolOrSwimlaneId(const std::string& id, const TextList& PoolList,
                        const TextList& SwimlaneList, bool& result);

}  // namespace kovdgm
