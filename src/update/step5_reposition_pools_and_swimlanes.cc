// Step 5 of the pass: restacking and resizing pools, then their lanes.
#include "update/step5_reposition_pools_and_swimlanes.h"

#include <optional>
#include <string>

#include "core/host_calls.h"
#include "core/keyed_record.h"
#include "core/layout_error.h"
#include "core/numbers.h"
#include "core/record_keys.h"
#include "core/symbol_writes.h"

namespace kovdgm {
namespace {

// The band at the left of every pool that holds no lane.
inline constexpr Coord kPoolHeaderWidth = 100;

Coord LaneHeight(const std::vector<Coord>& lane_heights, size_t lane) {
  if (lane >= lane_heights.size()) {
    ThrowIndexOutOfRange("lane heights hold no entry for lane " +
                         std::to_string(lane) + " of SwimlaneList");
  }
  return lane_heights[lane];
}

// Opens, sets position and size, closes and saves; false when the item
// cannot be opened (nothing is written then).
bool WriteFrame(HostModel& model, int32_t diagram_id, std::string_view id_text,
                const std::string& position, const std::string& size) {
  int32_t reference = 0;
  if (!OpenSymbolWithId(model, diagram_id, TextTo32(id_text, "symbol id"),
                        reference)) {
    return false;
  }
  SetPropertyQuietly(model, diagram_id, reference, kPropertyPosition, position);
  SetPropertyQuietly(model, diagram_id, reference, kPropertySize, size);
  CloseQuietly(model, diagram_id, reference);
  SaveDiagramQuietly(model, diagram_id);
  return true;
}

// Pass 1. The top of each pool that was written, by PoolList position from
// 0 (nullopt for a pool that could not be opened).
std::vector<std::optional<Coord>> PlacePools(
    HostModel& model, int32_t diagram_id, const TextList& PoolList,
    const TextList& SwimlaneList, Coord frame_width,
    const std::vector<Coord>& lane_heights) {
  std::vector<std::optional<Coord>> tops(PoolList.size());
  Coord running_top = 0;
  for (size_t i = 0; i < PoolList.size(); ++i) {
    const std::string pool_id = KeyValue(kPoolDDID, PoolList[i]);
    Coord height = 0;
    Coord bottom = running_top;
    for (size_t j = 0; j < SwimlaneList.size(); ++j) {
      if (KeyValue(kPoolDDID, SwimlaneList[j]) != pool_id) continue;
      Coord lane_height = LaneHeight(lane_heights, j + 1);
      height = Add16(height, lane_height, "pool height");
      bottom = Add16(bottom, lane_height, "pool bottom");
    }
    if (!WriteFrame(model, diagram_id, pool_id, PairText(frame_width, bottom),
                    PairText(frame_width, height))) {
      continue;
    }
    tops[i] = running_top;
    running_top = bottom;
  }
  return tops;
}

// Pass 2. Lanes of a pool that was not written stay where they are: stacked
// from y = 0 they would lie over the first pool.
void PlaceLanes(HostModel& model, int32_t diagram_id, const TextList& PoolList,
                const TextList& SwimlaneList, Coord total_width,
                Coord frame_width,
                const std::vector<std::optional<Coord>>& pool_tops,
                const std::vector<Coord>& lane_heights) {
  for (size_t i = 0; i < PoolList.size(); ++i) {
    if (!pool_tops[i]) continue;
    const std::string pool_id = KeyValue(kPoolDDID, PoolList[i]);
    Coord lane_top = *pool_tops[i];
    for (size_t j = 0; j < SwimlaneList.size(); ++j) {
      if (KeyValue(kPoolDDID, SwimlaneList[j]) != pool_id) continue;
      Coord lane_height = LaneHeight(lane_heights, j + 1);
      Coord lane_bottom = Add16(lane_top, lane_height, "lane bottom");
      if (WriteFrame(model, diagram_id,
                     KeyValue(kSwimlaneDDID, SwimlaneList[j]),
                     PairText(frame_width, lane_bottom),
                     PairText(total_width, lane_height))) {
        lane_top = lane_bottom;
      }
    }
  }
}

}  // namespace

void RepositionPoolsAndSwimlanes(HostModel& model, int32_t diagram_id,
                                 const TextList& PoolList,
                                 const TextList& SwimlaneList,
                                 Coord total_width,
                                 const std::vector<Coord>& lane_heights) {
  Coord frame_width = Add16(total_width, kPoolHeaderWidth, "pool width");
  std::vector<std::optional<Coord>> pool_tops = PlacePools(
      model, diagram_id, PoolList, SwimlaneList, frame_width, lane_heights);
  PlaceLanes(model, diagram_id, PoolList, SwimlaneList, total_width,
             frame_width, pool_tops, lane_heights);
}

}  // namespace kovdgm
