// The walk over a BPMN file's process model: every element with an id of
// the BPMN namespace becomes a BpmnElement, with its kind and type code.
#pragma once

#include <string_view>

#include <pugixml.hpp>

#include "bpmn/bpmn_model.h"

namespace kovdgm::host {

// Fills `model.elements` and `all_ids` from the children
// of `root`, in document order, with each element's container (the
// collaboration, process or sub-process holding it) and owner (the flow
// node a data association belongs to). Extension elements and other
// namespaces are not entered. Throws DocumentError for a duplicate id or
// nesting too deep to walk.
void ReadElements(BpmnModel& model, const pugi::xml_node& root);

// subProcess, transaction and adHocSubProcess: activities that hold a
// process of their own.
bool IsSubProcessTag(std::string_view tag);

}  // namespace kovdgm::host
