// The first step of writing a laid-out BPMN diagram: the bounds of every
// drawn element, from the laid-out store and from what follows what.
#pragma once

#include "bpmn/bpmn_model.h"
#include "bpmn/bpmn_written_geometry.h"
#include "store/diagram_store.h"

namespace kovdgm::host {

// The laid-out symbol of `element`. Throws DocumentError when `laid_out`
// lacks it: the store does not belong to the document.
const Symbol& LaidOutSymbol(const BpmnModel& model, const DiagramStore& laid_out,
                            const BpmnElement& element);

// Bounds for every symbol (x = position.x - width, y = position.y -
// height), and for what follows a symbol: content of an expanded
// sub-process keeps its offset inside it (the sub-process grows when its
// content did), a parent lane spans its child lanes with its old margins,
// a boundary event keeps its offset to its activity (an undrawn one sits on
// the activity's bottom edge). A box equal to the one read keeps the file's
// own bounds and is not `moved`.
WrittenGeometry PlaceShapes(const BpmnModel& model, const DiagramStore& laid_out);

}  // namespace kovdgm::host
