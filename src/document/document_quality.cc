// Drawings of documents for the quality measure.
#include "document/document_quality.h"

#include "bpmn/bpmn_document.h"
#include "quality/drawn_from_store.h"

namespace kovdgm::host {

quality::DrawnDiagram DrawingAsItStands(const DocumentFile& document, int32_t number) {
  const Diagram* diagram = document.store().FindDiagram(number);
  if (diagram == nullptr) return {};
  std::map<int32_t, int32_t> lanes = quality::FiledLanes(*diagram);
  if (document.bpmn() == nullptr) return quality::DrawFromStore(*diagram, lanes);
  const BpmnDrawing drawing = document.bpmn()->Drawing(number);
  for (const auto& [symbol, lane] : drawing.lanes) lanes[symbol] = lane;
  return quality::DrawWithRoutes(*diagram, lanes, drawing.waypoints, drawing.labels);
}

quality::DrawnDiagram DrawingOfLayout(const Diagram& laid_out, const Diagram& before) {
  return quality::DrawFromStore(laid_out, quality::FiledLanes(before));
}

quality::DrawnDiagram DrawingOfWrittenLayout(const DocumentFile& document,
                                             const DiagramStore& laid_out, int32_t number) {
  const Diagram* before = document.store().FindDiagram(number);
  const Diagram* after = laid_out.FindDiagram(number);
  if (before == nullptr || after == nullptr) return {};
  if (document.format() == DocumentFormat::kJson) return DrawingOfLayout(*after, *before);
  const DocumentFile written = DocumentFile::Parse(
      document.Serialize(laid_out), "the laid-out document", DocumentFormat::kBpmn);
  return DrawingAsItStands(written, number);
}

}  // namespace kovdgm::host
