// The BPMN writer: the steps from a laid-out store to the file's new text,
// each in a module of its own.
#include "bpmn/bpmn_writer.h"

#include "bpmn/bpmn_di_edits.h"
#include "bpmn/bpmn_edge_routes.h"
#include "bpmn/bpmn_label_boxes.h"
#include "bpmn/bpmn_pool_spacing.h"
#include "bpmn/bpmn_shape_boxes.h"

namespace kovdgm::host {

std::string WriteBpmnText(const BpmnModel& model, const DiagramStore& laid_out) {
  // The symbols of the store by diagram and id, found once for both steps
  // that look them up.
  const LaidOutSymbols symbols(laid_out);
  WrittenGeometry geometry = PlaceShapes(model, symbols);
  SpacePools(model, geometry);
  RouteChangedEdges(model, geometry);
  PlaceLabels(model, symbols, geometry);
  return WriteDiEdits(model, geometry);
}

}  // namespace kovdgm::host
