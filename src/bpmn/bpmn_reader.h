// Reading a BPMN 2.0 file into a BpmnModel and the diagram store it feeds:
// type codes, the id map, lanes, planes and expanded sub-processes.
#pragma once

#include <memory>
#include <string>

#include "bpmn/bpmn_model.h"

namespace kovdgm::host {

// Parses `text` (UTF-8 BPMN 2.0 XML). No DTD and no external entity is ever
// loaded; a DOCTYPE is refused. Throws DocumentError naming `source_name`,
// the line and the element for a file that is not XML, not BPMN, has
// duplicate ids or refers to ids that do not exist; what it only ignores
// (DI for unknown elements, lanes naming unknown nodes, flows without an
// end ...) it lists in the model's warnings.
// The model keeps `text`, which the writer edits.
std::unique_ptr<BpmnModel> ReadBpmnModel(std::string text, const std::string& source_name);

// Runs every step of ReadBpmnModel that can refuse `text` and throws the
// DocumentError it would; only the store and the warnings, which refuse
// nothing, are not made. For the check of a text about to be saved.
void CheckBpmnText(const std::string& text, const std::string& source_name);

}  // namespace kovdgm::host
