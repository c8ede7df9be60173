// Step 1 of the layout pass: the pools and swimlanes as they stand before
// the layout, and its driver, which files the symbols under them and numbers
// them by vertical position.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kovdgm/host_model.h"
#include "core/affiliated_symbols.h"
#include "core/text_list.h"

namespace kovdgm {

// Runs the whole step on lists the caller has emptied: InventoryPools,
// InventorySwimlanes, AffiliateSymbols, AddPoolDummySwimlanes,
// AddUnaffiliatedDummySwimlane, NumberPools, NumberSwimlanes and
// PropagateSwimlaneNumbers, in that order. Returns the number of lanes in
// SwimlaneList, synthetic ones included.
Coord InventoryExistingSwimlanes(HostModel& model, int32_t diagramId,
                                   const TextList& SymbolIdList,
                                   TextList& PoolList, TextList& SwimlaneList,
                                   AffiliatedSymbolLists& affiliated);

// Appends one record per pool (type 779) in host order:
// |PoolName=..|PoolDDID=..|PoolOrigPosY=..|PoolHeight=..| with name and id
// as the host returned them and y and height in decimal. A pool that does
// not open, or one of whose four properties cannot be read, gets no record.
// A y or height outside the canvas is an overflow error.
void InventoryPools(HostModel& model, int32_t diagramId, TextList& PoolList);

// Appends one record per swimlane (type 780) that lies in a pool:
// |SwimlaneName=..|SwimlaneDDID=..|SwimlaneOrigPosY=..|SwimlaneOrigHeight=..
// |PoolDDID=..| with the pool id (relation 29, first item only) in decimal.
// Lanes that do not open, cannot be read or lie in no pool are skipped.
void InventorySwimlanes(HostModel& model, int32_t diagramId,
                        TextList& SwimlaneList);

// The first lane, in list order, whose band (OrigPosY - OrigHeight to
// OrigPosY, both ends included) holds y. `lane_name` is overwritten for
// every record examined, so it is meaningful only after true; on an empty
// list it keeps its value. A band below -32,768 is an overflow error.
bool FindSwimlaneAtY(const TextList& SwimlaneList, Coord y,
                     std::string& lane_name);

// The record of that lane, or nullptr: what a symbol filed under the lane
// carries of it (its name and its identity).
const std::string* FindSwimlaneRecordAtY(const TextList& SwimlaneList,
                                         Coord y);

// The same over PoolList, by PoolOrigPosY and PoolHeight; fills the pool's
// name and id.
bool FindPoolAtY(const TextList& PoolList, Coord y, std::string& pool_name,
                 std::string& pool_id);

// The bands of a SwimlaneList or PoolList read once, for filing many
// symbols: FirstHolding(y) is the position of the record that
// FindSwimlaneRecordAtY (FindPoolAtY) finds, or -1, and raises the same
// error where that search meets a record whose band cannot be read. The
// list must outlive the index and stay as it was.
class BandIndex {
 public:
  static BandIndex OfSwimlanes(const TextList& SwimlaneList);
  static BandIndex OfPools(const TextList& PoolList);

  int32_t FirstHolding(Coord y) const;

 private:
  struct Band {
    bool readable = false;
    Coord low = 0;
    Coord high = 0;
  };
  BandIndex(const TextList& list, std::string_view y_key,
            std::string_view height_key, std::string_view name_key);

  const TextList& list_;
  std::string_view y_key_;
  std::string_view height_key_;
  std::string_view name_key_;
  std::vector<Band> bands_;
};

}  // namespace kovdgm
