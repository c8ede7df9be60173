// Drawings of documents for the quality measure.
#include "document/document_quality.h"

#include "bpmn/bpmn_document.h"
#include "document/model_seed.h"
#include "kovdgm/host_model.h"
#include "quality/drawn_from_store.h"

namespace kovdgm::host {

// Turns documents and layouts into drawings to be measured, and the resulting figures into JSON. A
// JSON document is drawn from its store, a BPMN one from the waypoints and labels in its text; a
// layout of a BPMN document is therefore serialized and parsed again before it is drawn. A diagram
// number that is not found gives an empty drawing, not an error. CheckedDiagramJson builds one
// entry on QualityJson, and CheckReportJson wraps the entries into the printed report.
quality::DrawnDiagram DrawingAsItStands(const DocumentFile& document, int32_t number) {
  const Diagram* diagram = document.store().FindDiagram(number);
  if (diagram == nullptr) return {};
  std::map<int32_t, int32_t> lanes = quality::FiledLanes(*diagram);
  if (document.bpmn() == nullptr) return quality::DrawFromStore(*diagram, lanes);
  const BpmnDrawing drawing = document.bpmn()->Drawing(number);
  // The file's own lanes overwrite the filed ones: with symbol 7 filed in lane 2 but listed in
  // lane 3, 3 stands. Symbols the file does not list keep their filed lane.
  for (const auto& [symbol, lane] : drawing.lanes) lanes[symbol] = lane;
  quality::DrawnDiagram drawn =
      quality::DrawWithRoutes(*diagram, lanes, drawing.waypoints, drawing.labels);
  drawn.groups_not_drawn = drawing.groups_not_drawn;
  return drawn;
}

quality::DrawnDiagram DrawingOfLayout(const Diagram& laid_out, const Diagram& before) {
  // Lanes come from `before`, so a symbol that the layout moved elsewhere is still held to the
  // lane it started in.
  return quality::DrawFromStore(laid_out, quality::FiledLanes(before));
}

quality::DrawnDiagram DrawingOfWrittenLayout(const DocumentFile& document,
                                             const DiagramStore& laid_out, int32_t number) {
  const Diagram* before = document.store().FindDiagram(number);
  const Diagram* after = laid_out.FindDiagram(number);
  if (before == nullptr || after == nullptr) return {};
  // No text is made for JSON: the laid-out diagram is drawn directly, with lanes from the diagram
  // as read.
  if (document.format() == DocumentFormat::kJson) return DrawingOfLayout(*after, *before);
  const DocumentFile written = DocumentFile::Parse(
      document.Serialize(laid_out), "the laid-out document", DocumentFormat::kBpmn);
  return DrawingAsItStands(written, number);
}

nlohmann::ordered_json QualityJson(int32_t number, const std::string& name,
                                   const quality::QualityReport& r) {
  // ordered_json keeps the keys in the order written here, so moving a line changes the reports.
  return {{"number", number},
          {"name", name},
          {"overlapping_symbols", r.overlapping_symbols},
          {"flows_through_symbols", r.flows_through_symbols},
          {"collinear_overlaps", r.collinear_overlaps},
          {"crossings", r.crossings},
          {"sequence_crossings", r.sequence_crossings},
          {"backward_flows", r.backward_flows},
          {"bends", r.bends},
          {"segments_on_borders", r.segments_on_borders},
          {"diagonal_segments", r.diagonal_segments},
          {"overlapped_labels", r.overlapped_labels},
          {"labels_crossed_by_flows", r.labels_crossed_by_flows},
          {"symbols_outside_lane", r.symbols_outside_lane},
          {"groups_not_drawn", r.groups_not_drawn},
          {"width", r.width},
          {"height", r.height},
          {"sequence_flows", r.sequence_flows},
          {"faults", r.HasFaults()}};
}

int SequenceFlowCount(const Diagram& diagram) {
  int flows = 0;
  for (const Symbol& symbol : diagram.symbols) flows += symbol.type == kovdgm::kTypeSequenceConnection ? 1 : 0;
  return flows;
}

bool IsDrawn(const DocumentFile& document, const Diagram& diagram,
             const quality::QualityReport& report) {
  // A BPMN diagram with 4 sequence flows in the store and 0 in the report is not drawn; 1 measured
  // flow is enough, and so is a store that has none to draw.
  return document.format() != DocumentFormat::kBpmn || report.sequence_flows > 0 ||
         SequenceFlowCount(diagram) == 0;
}

nlohmann::ordered_json CheckedDiagramJson(const DocumentFile& document, const Diagram& diagram,
                                          const quality::QualityReport& report) {
  nlohmann::ordered_json entry = QualityJson(diagram.number, diagram.name, report);
  // Both keys are added after the figures, so they follow "faults" in the output.
  entry["drawn"] = IsDrawn(document, diagram, report);
  entry["seed"] = ModelSeed(diagram);
  return entry;
}

std::string CheckReportJson(const std::string& document,
                            const nlohmann::ordered_json& diagrams, int indent) {
  const nlohmann::ordered_json report = {{"path", document}, {"diagrams", diagrams}};
  // Names may hold bytes that are not UTF-8; replace them rather than fail.
  return report.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace kovdgm::host
