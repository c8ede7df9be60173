// The shapes of the BPMN notation: events with their rings and trigger
// markers, gateways with theirs, tasks with their kind's icon, sub-process
// markers, data objects, data stores and text annotations, and the line
// style of message flows. Used for symbols whose kind the reader named.
#pragma once

#include <string>
#include <string_view>

#include "routes/connection_routes.h"
#include "store/diagram_store.h"

namespace kovdgm::host {

// A coordinate as SVG writes it: at most one decimal, locale-independent,
// never "-0".
std::string SvgNumber(double value);
void AppendSvgNumber(std::string& out, double value);  // SvgNumber(value) onto `out`

// Appends each of `parts` to `out`: text as it is, numbers (doubles only)
// as SvgNumber writes them; so that an element is written without a
// string for each number.
inline void AppendSvgPart(std::string& out, std::string_view text) { out.append(text); }
inline void AppendSvgPart(std::string& out, double value) { AppendSvgNumber(out, value); }
void AppendSvgPart(std::string& out, char) = delete;  // write "x", not 'x'
void AppendSvgPart(std::string& out, int) = delete;   // say which number: a double
template <typename... Parts>
void AppendSvg(std::string& out, const Parts&... parts) {
  (AppendSvgPart(out, parts), ...);
}

// SVG elements that draw a flow symbol of kind `kind` filling `box` (names
// are not drawn here). Empty for a kind this notation has no shape for, so
// that the caller draws its own.
std::string BpmnShape(const SymbolKind& kind, const SymbolBox& box);

// True when the name of a symbol of this kind is drawn inside its shape
// (tasks, sub-processes, text annotations) rather than under it.
bool BpmnNameInside(const SymbolKind& kind);

// The presentation attributes of a connection's line of this kind, or empty
// when the caller's own style applies. Message flows are dashed, start with
// an open circle and end in an open arrow.
std::string BpmnConnectionStyle(const SymbolKind& kind);

// The <marker> definitions BpmnConnectionStyle refers to.
std::string BpmnMarkerDefinitions();

}  // namespace kovdgm::host
