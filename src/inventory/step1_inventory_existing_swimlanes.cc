// Step 1 of the layout pass: pools and swimlanes before the layout, and the
// driver of the whole step.
#include "inventory/step1_inventory_existing_swimlanes.h"

#include <limits>
#include <string_view>

#include "inventory/swimlane_numbering.h"
#include "inventory/symbol_affiliation.h"
#include "inventory/symbol_enumeration.h"
#include "core/host_calls.h"
#include "core/keyed_record.h"
#include "core/numbers.h"
#include "core/record_keys.h"

namespace kovdgm {
namespace {

// Opens one pool or lane and reads its four texts. False (and the symbol
// closed again when it was opened) when the open or a read fails; on true
// the symbol is still open and `reference` names it.
bool OpenAndRead(HostModel& model, int32_t diagramId, int32_t handle,
                 int32_t& reference, SymbolTexts& texts) {
  if (!OpenSymbolByHandle(model, diagramId, handle, reference)) return false;
  if (ReadSymbolTexts(model, diagramId, reference, texts)) return true;
  CloseQuietly(model, diagramId, reference);
  return false;
}

void ListPool(HostModel& model, int32_t diagramId, int32_t handle,
              TextList& PoolList) {
  int32_t reference = 0;
  SymbolTexts pool;
  if (!OpenAndRead(model, diagramId, handle, reference, pool)) return;
  CloseQuietly(model, diagramId, reference);
  std::string record;
  AppendKeyValue(record, kPoolName, pool.name);
  AppendKeyValue(record, kPoolDDID, pool.id);
  AppendKeyValue(record, kPoolOrigPosY,
                 DecimalText(GetPositionY(pool.position)));
  AppendKeyValue(record, kPoolHeight, DecimalText(GetSizeHeight(pool.size)));
  AppendEntry(PoolList, std::move(record), "PoolList");
}

void ListSwimlane(HostModel& model, int32_t diagramId, int32_t handle,
                  TextList& SwimlaneList) {
  int32_t reference = 0;
  SymbolTexts lane;
  if (!OpenAndRead(model, diagramId, handle, reference, lane)) return;
  int32_t lane_id = TextTo32(lane.id, "id of swimlane \"" + lane.name + "\"");
  // Only the first pool counts; a lane in no pool takes no part in the
  // layout of lanes.
  int32_t in_no_pool = 0;
  int32_t pool_id =
      FirstRelated(model, kRelationPoolOfSwimlane, lane_id, in_no_pool);
  CloseQuietly(model, diagramId, reference);
  if (in_no_pool != 0) return;
  std::string record;
  AppendKeyValue(record, kSwimlaneName, lane.name);
  AppendKeyValue(record, kSwimlaneDDID, lane.id);
  AppendKeyValue(record, kSwimlaneOrigPosY,
                 DecimalText(GetPositionY(lane.position)));
  AppendKeyValue(record, kSwimlaneOrigHeight,
                 DecimalText(GetSizeHeight(lane.size)));
  AppendKeyValue(record, kPoolDDID, DecimalText(pool_id));
  AppendEntry(SwimlaneList, std::move(record), "SwimlaneList");
}

// The record's band: from its y value minus its height to its y value.
// Overflow error (naming the record by `name`) when a value or the lower
// edge lies outside the canvas.
void ReadBand(std::string_view record, std::string_view y_key,
              std::string_view height_key, std::string_view name,
              Coord& low, Coord& high) {
  std::string where = " of \"" + std::string(name) + "\"";
  high = TextTo16(KeyView(y_key, record), std::string(y_key) + where);
  Coord height =
      TextTo16(KeyView(height_key, record), std::string(height_key) + where);
  low = Sub16(high, height, "lower edge of the band" + where);
}

// The band read without raising an error: false where ReadBand raises one.
bool TryReadBand(std::string_view record, std::string_view y_key,
                 std::string_view height_key, Coord& low, Coord& high) {
  Coord height = 0;
  if (!RoundsInto16(NumericValue(KeyView(y_key, record)), high) ||
      !RoundsInto16(NumericValue(KeyView(height_key, record)), height)) {
    return false;
  }
  int64_t lower = int64_t{high} - height;
  if (!FitsCanvas(lower)) return false;
  low = static_cast<Coord>(lower);
  return true;
}

// True when y lies in the record's band, both ends included.
bool BandHolds(std::string_view record, std::string_view y_key,
               std::string_view height_key, std::string_view name,
               Coord y) {
  Coord low = 0;
  Coord high = 0;
  ReadBand(record, y_key, height_key, name, low, high);
  return low <= y && y <= high;
}

}  // namespace

Coord InventoryExistingSwimlanes(HostModel& model, int32_t diagramId,
                                   const TextList& SymbolIdList,
                                   TextList& PoolList, TextList& SwimlaneList,
                                   AffiliatedSymbolLists& affiliated) {
  InventoryPools(model, diagramId, PoolList);
  InventorySwimlanes(model, diagramId, SwimlaneList);
  AffiliateSymbols(model, diagramId, SymbolIdList, PoolList, SwimlaneList,
                   affiliated);
  AddPoolDummySwimlanes(PoolList, SwimlaneList);
  AddUnaffiliatedDummySwimlane(affiliated.UnaffiliatedSymbolList,
                               SwimlaneList);
  NumberPools(PoolList);
  NumberSwimlanes(SwimlaneList);
  PropagateSwimlaneNumbers(SwimlaneList, affiliated);
  return EntryCount(SwimlaneList);
}

void InventoryPools(HostModel& model, int32_t diagramId, TextList& PoolList) {
  ForEachSymbol(model, diagramId, kTypePool, [&](int32_t handle) {
    ListPool(model, diagramId, handle, PoolList);
  });
}

void InventorySwimlanes(HostModel& model, int32_t diagramId,
                        TextList& SwimlaneList) {
  ForEachSymbol(model, diagramId, kTypeSwimlane, [&](int32_t handle) {
    ListSwimlane(model, diagramId, handle, SwimlaneList);
  });
}

bool FindSwimlaneAtY(const TextList& SwimlaneList, Coord y,
                     std::string& lane_name) {
  for (const std::string& record : SwimlaneList) {
    lane_name = KeyValue(kSwimlaneName, record);
    if (BandHolds(record, kSwimlaneOrigPosY, kSwimlaneOrigHeight, lane_name,
                  y)) {
      return true;
    }
  }
  return false;
}

const std::string* FindSwimlaneRecordAtY(const TextList& SwimlaneList,
                                         Coord y) {
  for (const std::string& record : SwimlaneList) {
    if (BandHolds(record, kSwimlaneOrigPosY, kSwimlaneOrigHeight,
                  KeyValue(kSwimlaneName, record), y)) {
      return &record;
    }
  }
  return nullptr;
}

bool FindPoolAtY(const TextList& PoolList, Coord y, std::string& pool_name,
                 std::string& pool_id) {
  for (const std::string& record : PoolList) {
    pool_name = KeyValue(kPoolName, record);
    pool_id = KeyValue(kPoolDDID, record);
    if (BandHolds(record, kPoolOrigPosY, kPoolHeight, pool_name, y)) {
      return true;
    }
  }
  return false;
}

BandIndex BandIndex::OfSwimlanes(const TextList& SwimlaneList) {
  return BandIndex(SwimlaneList, kSwimlaneOrigPosY, kSwimlaneOrigHeight,
                   kSwimlaneName);
}

BandIndex BandIndex::OfPools(const TextList& PoolList) {
  return BandIndex(PoolList, kPoolOrigPosY, kPoolHeight, kPoolName);
}

BandIndex::BandIndex(const TextList& list, std::string_view y_key,
                     std::string_view height_key, std::string_view name_key)
    : list_(list), y_key_(y_key), height_key_(height_key),
      name_key_(name_key) {
  bands_.reserve(list.size());
  for (const std::string& record : list) {
    Band& band = bands_.emplace_back();
    band.readable =
        TryReadBand(record, y_key, height_key, band.low, band.high);
  }
}

int32_t BandIndex::FirstHolding(Coord y) const {
  for (size_t i = 0; i < bands_.size(); ++i) {
    const Band& band = bands_[i];
    // A band that cannot be read raises its error here, as the search over
    // the texts does.
    bool holds = band.readable
                     ? band.low <= y && y <= band.high
                     : BandHolds(list_[i], y_key_, height_key_,
                                 KeyView(name_key_, list_[i]), y);
    if (holds) return static_cast<int32_t>(i);
  }
  return -1;
}

}  // namespace kovdgm
