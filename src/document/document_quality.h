// The quality figures of a document's diagrams: as the document stands (a
// BPMN file's own waypoints and label bounds; for JSON, the routes the
// pictures draw), and of a laid-out diagram drawn afresh.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "document/document_file.h"
#include "quality/drawn_diagram.h"
#include "quality/quality_measure.h"

namespace kovdgm::host {

// Diagram `number` of `document` as the document draws it. A BPMN edge
// without waypoints is left out; lanes are those the file lists its flow
// nodes in, else those their positions fall in.
quality::DrawnDiagram DrawingAsItStands(const DocumentFile& document, int32_t number);

// `laid_out` with fresh routes and label places; each symbol's lane is the
// one it was filed in before the layout (`before`, the same diagram as
// read).
quality::DrawnDiagram DrawingOfLayout(const Diagram& laid_out, const Diagram& before);

// Diagram `number` as `document` would write `laid_out` (its own geometry
// laid out): for BPMN the waypoints and label bounds the writer writes, read
// back; for JSON the router's drawing. Throws DocumentError when the writer
// refuses `laid_out`.
quality::DrawnDiagram DrawingOfWrittenLayout(const DocumentFile& document,
                                             const DiagramStore& laid_out, int32_t number);

// The figures of one diagram as `kovdgm check --json` and the batch report
// give them: keys in this order, which readers of the reports rely on.
nlohmann::ordered_json QualityJson(int32_t number, const std::string& name,
                                   const quality::QualityReport& report);

// Whether `diagram` of `document` has a drawing to measure: false for a BPMN
// diagram whose sequence flows (in `report` as measured) have no waypoints.
bool IsDrawn(const DocumentFile& document, const Diagram& diagram,
             const quality::QualityReport& report);

// One diagram of `kovdgm check --json`: its QualityJson, then "drawn"
// (IsDrawn) and "seed", the seed kovdgm layout lays it out with by default
// (ModelSeed).
nlohmann::ordered_json CheckedDiagramJson(const DocumentFile& document, const Diagram& diagram,
                                          const quality::QualityReport& report);

// The number of sequence flows of `diagram`.
int SequenceFlowCount(const Diagram& diagram);

// The whole report of `kovdgm check --json`: the document's name as shown and
// its diagrams' QualityJson, indented by `indent` (-1: on one line, as
// several documents' reports are printed), with a closing newline.
std::string CheckReportJson(const std::string& document,
                            const nlohmann::ordered_json& diagrams, int indent = 2);

}  // namespace kovdgm::host
