// Part of step 1: symbols filed under lanes and pools, and synthetic lanes.
#include "inventory/symbol_affiliation.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

// The values a filed symbol copies from its lane or pool record, found
// once per record rather than once per symbol.
struct FilingKeys {
  std::string_view name;
  std::string_view id;
  std::string_view pool_id;
};

std::vector<FilingKeys> KeysOf(const TextList& records,
                               std::string_view name_key,
                               std::string_view id_key) {
  std::vector<FilingKeys> keys;
  keys.reserve(records.size());
  for (const std::string& record : records) {
    keys.push_back(FilingKeys{KeyView(name_key, record),
                              KeyView(id_key, record),
                              KeyView(kPoolDDID, record)});
  }
  return keys;
}

// Lanes are tried before pools; the first band in list order wins. A
// symbol filed under a lane carries the lane's name and, next to it, the
// lane's identity (its SwimlaneDDID and PoolDDID), by which the numbering
// finds the lane again: names need not tell lanes apart.
void FileSymbol(const std::string& name, const std::string& id_text,
                Coord y, const std::vector<FilingKeys>& pool_keys,
                const BandIndex& pool_bands,
                const std::vector<FilingKeys>& lane_keys,
                const BandIndex& lane_bands,
                AffiliatedSymbolLists& affiliated) {
  std::string record;
  // Room for the keys and values to come, the lane's number included, so
  // that the record is not moved as it grows.
  record.reserve(name.size() + id_text.size() + 160);
  AppendKeyValue(record, kSymbolName, name);
  AppendKeyValue(record, kSymbolDDID, id_text);
  if (int32_t lane = lane_bands.FirstHolding(y); lane >= 0) {
    const FilingKeys& found = lane_keys[lane];
    AppendKeyValue(record, kSwimlaneName, found.name);
    AppendKeyValue(record, kSwimlaneDDID, found.id);
    AppendKeyValue(record, kPoolDDID, found.pool_id);
    AppendEntry(affiliated.SwimlaneSymbolList, std::move(record),
                "SwimlaneSymbolList");
  } else if (int32_t pool = pool_bands.FirstHolding(y); pool >= 0) {
    const FilingKeys& found = pool_keys[pool];
    AppendKeyValue(record, kPoolName, found.name);
    AppendKeyValue(record, kPoolDDID, found.id);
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
  const std::vector<FilingKeys> lane_keys =
      KeysOf(SwimlaneList, kSwimlaneName, kSwimlaneDDID);
  const std::vector<FilingKeys> pool_keys =
      KeysOf(PoolList, kPoolName, kPoolDDID);
  std::string name, position;
  for (const std::string& id_text : SymbolIdList) {
    if (!ReadSymbolToFile(model, diagramId, id_text, name, position)) continue;
    FileSymbol(name, id_text, GetPositionY(position), pool_keys, pool_bands,
               lane_keys, lane_bands, affiliated);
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
