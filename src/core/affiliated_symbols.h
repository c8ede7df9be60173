// The three lists that file every placeable symbol under a lane, a pool or
// neither. Filled by the swimlane inventory; read by threads, grid and orphans.
#pragma once

#include "core/text_list.h"

namespace kovdgm {

struct AffiliatedSymbolLists {
  TextList SwimlaneSymbolList;
  TextList PoolSymbolList;
  TextList UnaffiliatedSymbolList;
};

}  // namespace kovdgm
