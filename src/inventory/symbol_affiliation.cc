// Part of step 1: symbols filed under lanes and pools, and synthetic lanes.
#include "inventory/symbol_affiliation.h"

#include <algorithm>
#include <string>

#include "inventory/step1_inventory_existing_swimlanes.h"
#include "inventory/symbol_enumeration.h"
#include "core/host_calls.h"
#include "core/keyed_record.h"
#include "core/numbers.h"
#include "core/record_keys.h"

namespace kovdgm {
namespace {

// Opens the symbol of one SymbolIdList entry and reads the texts that must
// be readable for it to be filed. Only the position is used: filing looks
// at y alone. All four reads are made before their statuses are looked at.
// False when it does not open or a read fails (closed again when it was
// opened).
bool ReadSymbolToFile(HostModel& model, int32_t diagramId,
                      const std::string& id_text, std::string& name,
                      std::string& position) {
  int32_t reference = 0;
  int32_t status = 0;
  model.OpenSymbolById(
      diagramId,
      TextTo32(id_text, [&] { return "symbol id \"" + id_text + "\""; }),
      reference, status);
  if (status != 0) return false;
  std::string type_text, size_text;
  bool read = ReadPropertiesInOrder(
      model, diagramId, reference,
      {{kPropertyName, kNameBufferLength, &name},
       {kPropertyType, kValueBufferLength, &type_text},
       {kPropertyPosition, kValueBufferLength, &position},
       {kPropertySize, kValueBufferLength, &size_text}},
      AfterFailedRead::kReadOn);
  CloseQuietly(model, diagramId, reference);
  return read;
}

// Lanes are tried before pools; the first band in list order wins. A
// symbol filed under a lane carries the lane's name and, next to it, the
// lane's identity (its SwimlaneDDID and PoolDDID), by which the numbering
// finds the lane again: names need not tell lanes apart.
void FileSymbol(const std::string& name, const std::string& id_text,
                int16_t y, const TextList& PoolList,
                const BandIndex& pool_bands, const TextList& SwimlaneList,
                const BandIndex& lane_bands,
                AffiliatedSymbolLists& affiliated) {
  std::string record;
  // Room for the keys and values to come, the lane's number included, so
  // that the record is not moved as it grows.
  record.reserve(name.size() + id_text.size() + 160);
  AppendKeyValue(record, kSymbolName, name);
  AppendKeyValue(record, kSymbolDDID, id_text);
  if (int32_t lane = lane_bands.FirstHolding(y); lane >= 0) {
    const std::string& found = SwimlaneList[lane];
    AppendKeyValue(record, kSwimlaneName, KeyView(kSwimlaneName, found));
    AppendKeyValue(record, kSwimlaneDDID, KeyView(kSwimlaneDDID, found));
    AppendKeyValue(record, kPoolDDID, KeyView(kPoolDDID, found));
    AppendEntry(affiliated.SwimlaneSymbolList, std::move(record),
                "SwimlaneSymbolList");
  } else if (int32_t pool = pool_bands.FirstHolding(y); pool >= 0) {
    const std::string& found = PoolList[pool];
    AppendKeyValue(record, kPoolName, KeyView(kPoolName, found));
    AppendKeyValue(record, kPoolDDID, KeyView(kPoolDDID, found));
    AppendEntry(affiliated.PoolSymbolList, std::move(record),
                "PoolSymbolList");
  } else {
    AppendKeyValue(record, kSwimlaneName, kUnaffiliatedLaneName);
    AppendKeyValue(record, kSwimlaneDDID, kSyntheticLaneDDID);
    AppendKeyValue(record, kPoolDDID, kUnaffiliatedLanePoolDDID);
    AppendEntry(affiliated.UnaffiliatedSymbolList, std::move(record),
                "UnaffiliatedSymbolList");
  }
}

bool PoolHasLane(const TextList& SwimlaneList, const std::string& pool_id) {
  return std::any_of(SwimlaneList.begin(), SwimlaneList.end(),
                     [&](const std::string& lane) {
                       return KeyValue(kPoolDDID, lane) == pool_id;
                     });
}

std::string SyntheticLane(std::string_view name, std::string_view pos_y,
                          std::string_view pool_id) {
  std::string record;
  AppendKeyValue(record, kSwimlaneName, name);
  AppendKeyValue(record, kSwimlaneDDID, kSyntheticLaneDDID);
  AppendKeyValue(record, kSwimlaneOrigPosY, pos_y);
  AppendKeyValue(record, kPoolDDID, pool_id);
  return record;
}

}  // namespace

void AffiliateSymbols(HostModel& model, int32_t diagramId,
                      const TextList& SymbolIdList, const TextList& PoolList,
                      const TextList& SwimlaneList,
                      AffiliatedSymbolLists& affiliated) {
  // Every symbol is filed by the first band holding its y; the bands are
  // read once for all of them.
  const BandIndex lane_bands = BandIndex::OfSwimlanes(SwimlaneList);
  const BandIndex pool_bands = BandIndex::OfPools(PoolList);
  std::string name, position;
  for (const std::string& id_text : SymbolIdList) {
    if (!ReadSymbolToFile(model, diagramId, id_text, name, position)) continue;
    FileSymbol(name, id_text, GetPositionY(position), PoolList, pool_bands,
               SwimlaneList, lane_bands, affiliated);
  }
}

void AddPoolDummySwimlanes(const TextList& PoolList, TextList& SwimlaneList) {
  for (const std::string& pool : PoolList) {
    std::string pool_id = KeyValue(kPoolDDID, pool);
    // Lanes appended for earlier pools count too.
    if (PoolHasLane(SwimlaneList, pool_id)) continue;
    std::string name =
        std::string(kDummyLanePrefix) + KeyValue(kPoolName, pool);
    AppendEntry(SwimlaneList,
                SyntheticLane(name, KeyValue(kPoolOrigPosY, pool), pool_id),
                "SwimlaneList");
  }
}

void AddUnaffiliatedDummySwimlane(const TextList& UnaffiliatedSymbolList,
                                  TextList& SwimlaneList) {
  if (UnaffiliatedSymbolList.empty()) return;
  AppendEntry(SwimlaneList,
              SyntheticLane(kUnaffiliatedLaneName, kUnaffiliatedLanePosY,
                            kUnaffiliatedLanePoolDDID),
              "SwimlaneList");
}

}  // namespace kovdgm
