// Everything one layout run owns: the host model it works on, its flags,
// the lists the steps fill and shrink, and the grid with its two bounds.
#pragma once

#include <cstdint>
#include <string>

#include "grid/layout_grid.h"
#include "kovdgm/host_model.h"
#include "core/affiliated_symbols.h"
#include "core/text_list.h"

namespace kovdgm {

struct RunState {
  HostModel* model = nullptr;
  int32_t diagramId = 0;
  bool hasGroupBoxes = false;
  bool hasLanes = false;
  Coord laneCount = 0;

  TextList ConnectionList;
  TextList StartSymbolList;
  TextList SymbolIdList;
  TextList GroupBoxList;
  TextList EmbeddedSymbolList;
  TextList PoolList;
  TextList SwimlaneList;
  AffiliatedSymbolLists affiliated;

  LayoutGrid grid;
  Coord GridRowBound = 0;
  Coord GridColumnBound = 0;
  std::string threadText;
};

}  // namespace kovdgm
