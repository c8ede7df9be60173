// List upkeep between the run's loops: start symbols still to trace, group
// box ids, placed symbol ids, connections that touch pools or lanes, and the
// column bound that keeps every orphan. Application's private members of the
// same names forward here.
#pragma once

#include <cstdint>
#include <string>

#include "grid/layout_grid.h"
#include "core/text_list.h"

namespace kovdgm {

void PruneStartSymbols(const TextList& ConnectionList,
                       TextList& StartSymbolList, const LayoutGrid& grid,
                       bool& again);
void DropGroupBoxIds(TextList& SymbolIdList, const TextList& GroupBoxList);
void DropPlacedSymbolIds(TextList& SymbolIdList, const LayoutGrid& grid,
                         Coord GridRowBound, Coord GridColumnBound);
void DropPoolAndSwimlaneConnections(TextList& ConnectionList,
                                    const TextList& PoolList,
                                    const TextList& SwimlaneList);
void IsPoolOrSwimlaneId(const std::string& id, const TextList& PoolList,
                        const TextList& SwimlaneList, bool& result);

// After an orphan thread is placed: GridColumnBound, raised where needed so
// that every symbol of the thread stands in some cell of rows 1 to
// GridRowBound and columns 1 to the result. An orphan's symbols have left
// SymbolIdList, so one that a crowded lane band pushed past the bound would
// otherwise be cut off when the grid is trimmed to its bounds. Entries are
// read as ThreadText ("id" or "id\lane").
Coord ExtendColumnBoundToThread(const LayoutGrid& grid, Coord GridRowBound,
                                  Coord GridColumnBound,
                                  const std::string& threadText);

}  // namespace kovdgm
