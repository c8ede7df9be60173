// The first step of writing a laid-out BPMN diagram: the bounds of every
// drawn element, from the laid-out store and from what follows what.
#pragma once

#include <cstdint>
#include <vector>

#include "bpmn/bpmn_model.h"
#include "bpmn/bpmn_written_geometry.h"
#include "store/diagram_store.h"

namespace kovdgm::host {

// The symbols of a laid-out store by diagram and id, looked up by binary
// search in one sorted list (a document of many symbols asks once for
// each). Where a diagram holds an id twice, its first symbol is the one
// found, as a scan would.
class LaidOutSymbols {
 public:
  explicit LaidOutSymbols(const DiagramStore& laid_out);
  // nullptr when the store has no such symbol in that diagram.
  const Symbol* Find(int32_t diagram, int32_t id) const;

 private:
  struct Entry {
    int64_t key;  // diagram number and symbol id
    const Symbol* symbol;
  };
  std::vector<Entry> by_key_;  // by key; of equal keys, in store order
};

// The laid-out symbol of `element`. Throws DocumentError when `laid_out`
// lacks it: the store does not belong to the document.
const Symbol& LaidOutSymbol(const BpmnModel& model, const LaidOutSymbols& laid_out,
                            const BpmnElement& element);

// Bounds for every symbol (x = position.x - width, y = position.y -
// height), and for what follows a symbol: content of an expanded
// sub-process keeps its offset inside it (the sub-process grows when its
// content did), a parent lane spans its child lanes with its old margins,
// a boundary event keeps its offset to its activity (an undrawn one sits on
// the activity's bottom edge). A box equal to the one read keeps the file's
// own bounds and is not `moved`.
WrittenGeometry PlaceShapes(const BpmnModel& model, const LaidOutSymbols& laid_out);

}  // namespace kovdgm::host
