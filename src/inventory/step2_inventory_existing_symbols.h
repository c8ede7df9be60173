// Step 2 of the layout pass: the connections, the start symbols and the ids
// of every symbol to place, and the gate that ends the pass when there is
// nothing to lay out.
#pragma once

#include <cstdint>

#include "kovdgm/host_model.h"
#include "core/text_list.h"

namespace kovdgm {

// Lists the diagram's connections, start symbols and placeable symbols.
//
// ConnectionList is cleared, then filled with one record
// "connection id|origin id|destination id" per connection whose two ends
// differ, by connection type 782, 781, 783 and host order within a type;
// the connection id is the host's property-42 text, the two ends plain
// decimal. Repeated (origin, destination) pairs are then removed.
// StartSymbolList is cleared once ConnectionList is known to be non-empty
// and holds field 2 of every record whose origin has type 12 (a start
// symbol with three outgoing connections stands in it three times).
// SymbolIdList is cleared only when both lists are non-empty and receives
// the property-42 text of every symbol that IsLayoutSymbolType accepts.
//
// Returns false after one warning box (text 45238 without a connection,
// 45239 without a start symbol; title 45237; OK with exclamation icon),
// leaving the lists not yet reached as the caller passed them. A failing
// host call propagates; a position in a list past the canvas's
// greatest value (32,767 on 16 bits) is an overflow.
bool InventoryExistingSymbols(HostModel& model, int32_t diagramId,
                              HostStringTable& strings,
                              MessageBox& message_box, TextList& SymbolIdList,
                              TextList& ConnectionList,
                              TextList& StartSymbolList);

// Keeps the first record of every (origin, destination) pair, compared as
// exact text; the connection id takes no part. Order is kept. An empty list
// stays empty.
void RemoveDuplicateConnections(TextList& ConnectionList);

// False for pools, swimlanes and the three connection kinds (779 to 783),
// true for every other type code.
bool IsLayoutSymbolType(int32_t type_code);

}  // namespace kovdgm
