// Part of step 1: files every symbol to place under the lane or pool its
// vertical position falls in, and completes SwimlaneList with synthetic
// lanes so that every filed symbol has a lane to go to.
#pragma once

#include <cstdint>

#include "kovdgm/host_model.h"
#include "core/affiliated_symbols.h"
#include "core/text_list.h"

namespace kovdgm {

// For each entry of SymbolIdList, in order: opens the symbol by id, reads
// its name (23), type (0), position (2) and size (3), and appends to
//   SwimlaneSymbolList |SymbolName=..|SymbolDDID=..|SwimlaneName=..|
//     when a lane of SwimlaneList holds its y (the first such lane), else to
//   PoolSymbolList |SymbolName=..|SymbolDDID=..|PoolName=..|PoolDDID=..|
//     when a pool holds it, else to
//   UnaffiliatedSymbolList |SymbolName=..|SymbolDDID=..|SwimlaneName=
//     DummyForUnaffiliateds|.
// SymbolDDID is the list entry unchanged. An id that does not open, or a
// symbol with a failing read, is filed nowhere and stays in SymbolIdList.
// Requires: SwimlaneList holds only the real lanes.
void AffiliateSymbols(HostModel& model, int32_t diagramId,
                      const TextList& SymbolIdList, const TextList& PoolList,
                      const TextList& SwimlaneList,
                      AffiliatedSymbolLists& affiliated);

// Appends |SwimlaneName=DummyFor<pool name>|SwimlaneDDID=0|SwimlaneOrigPosY=
// <pool y>|PoolDDID=<pool id>| for every pool that no lane names as its
// pool, in PoolList order. Synthetic lanes carry no SwimlaneOrigHeight.
void AddPoolDummySwimlanes(const TextList& PoolList, TextList& SwimlaneList);

// Appends the catch-all lane |SwimlaneName=DummyForUnaffiliateds|
// SwimlaneDDID=0|SwimlaneOrigPosY=9999|PoolDDID=0| when some symbol lies in
// no lane and no pool; otherwise does nothing.
void AddUnaffiliatedDummySwimlane(const TextList& UnaffiliatedSymbolList,
                                  TextList& SwimlaneList);

}  // namespace kovdgm
