// A BPMN 2.0 document as the host keeps it: the diagrams the layout sees,
// read from the file, and the file's own text, into which the laid-out
// geometry is written back without changing anything but its DI.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bpmn/bpmn_drawing.h"
#include "store/diagram_store.h"

namespace kovdgm::host {

struct BpmnModel;

// Reading maps the file onto the store: participants drawn as pools (779),
// their lanes (780; lane sets nested in lanes give their innermost lanes,
// in document order), flow nodes (12 start events; 6 activities and
// sub-processes; 777 other events; 778 gateways), data and annotations
// (900), sequence flows, message flows and associations (781, 782, 783),
// and drawn groups (848, framing the flow nodes inside their shape). Every
// mapped element is numbered 1, 2, 3 ... in document order. Diagram 1 is
// the first plane (the collaboration or the single process), further planes
// follow, then every expanded sub-process, in document order, as a diagram
// of its own. Boundary events are not symbols: they follow their activity,
// and a flow from one is given to the layout as a flow from the activity.
// Undrawn elements get default sizes and a first position inside the band
// of their lane. Lanes that no participant drawn in their diagram holds are
// given a pool of the host's own (779, named after their process, else
// "Lanes", enclosing them, numbered after every element): it has no element
// in the file, and the writer writes nothing for it.
class BpmnDocument {
 public:
  // Throws DocumentError (file, line, element, what is wrong) for a text
  // that is not XML, not BPMN, has duplicate ids or refers to missing ids.
  // The document keeps `xml_text` (moved in where the caller has no use for
  // it) to write the laid-out geometry into.
  static BpmnDocument Parse(std::string xml_text, const std::string& source_name);
  // Throws the DocumentError Parse would for `xml_text`, and makes nothing
  // of a text it accepts: the check of a text about to be saved.
  static void Check(const std::string& xml_text, const std::string& source_name);
  // Parse of a file's whole content; DocumentError when it cannot be read.
  static BpmnDocument Load(const std::string& path);

  // The diagrams as read, with the geometry the layout starts from.
  const DiagramStore& store() const;
  // What was ignored or left as it is, one line each, with line numbers.
  const std::vector<std::string>& warnings() const;

  // The document's text with the geometry of `laid_out` (the store as read,
  // then laid out) in its DI. Shapes and edges that did not move, and all
  // non-DI content, are kept byte for byte. Throws DocumentError when
  // `laid_out` lacks a diagram or symbol of the document.
  std::string Write(const DiagramStore& laid_out) const;

  // `laid_out` as Write draws it, for pictures: shapes where it writes
  // them, pools apart, and the groups it fits after the layout added as
  // group boxes (see WrittenStore). Throws DocumentError as Write does.
  DiagramStore WrittenStore(const DiagramStore& laid_out) const;

  // The text id of a store symbol, empty when no element has that id (an
  // own pool has none).
  std::string ElementId(int32_t symbol_id) const;
  // The store id of a text id, 0 when the element is not a symbol.
  int32_t SymbolId(const std::string& element_id) const;

  // The store ids of the symbols that an association of the file names,
  // whether or not the layout was given that association (one whose other
  // end is drawn in another diagram is not).
  std::set<int32_t> AssociatedSymbols() const;

  // The file's own drawing of diagram `number`, as read (not laid out).
  BpmnDrawing Drawing(int32_t number) const;

 private:
  explicit BpmnDocument(std::shared_ptr<const BpmnModel> model);
  std::shared_ptr<const BpmnModel> model_;
};

}  // namespace kovdgm::host
