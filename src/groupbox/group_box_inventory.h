// The group boxes of the diagram and the symbols each of them frames, listed
// before any layout is done; the result tells the run whether group box work
// is due.
#pragma once

#include <cstdint>
#include <string_view>

#include "kovdgm/host_model.h"
#include "core/text_list.h"

namespace kovdgm {

// Appends, in the host's order, one GroupBoxList record per group box (848)
//   |GroupBoxName=..|GroupBoxDDID=..|GroupBoxSizeXY=..|
// and one EmbeddedSymbolList record per pair of a box and a framed symbol of
// an embeddable kind (relation 28, host order)
//   |ParentSymbolDDID=..|ParentSymbolPosXY=..|EmbeddedSymbolName=..
//   |EmbeddedSymbolDDID=..|EmbeddedSymbolPosXY=..|EmbeddedSymbolSizeXY=..|
// with every value as the host returned it. The statuses of a box's own
// reads are not examined: an unreadable value stays the buffer's blanks.
// A framed symbol that does not open or cannot be read is left out.
// Returns true when EmbeddedSymbolList holds at least one record.
bool InventoryGroupBoxes(HostModel& model, int32_t diagramId,
                         TextList& GroupBoxList, TextList& EmbeddedSymbolList);

// True when the text's numeric value, rounded to 32 bits, is 6, 12, 777 or
// 778; overflow error beyond 32 bits.
bool IsEmbeddableSymbolType(std::string_view type_text);

}  // namespace kovdgm
