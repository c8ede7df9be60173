// Which store diagram each element of a read BPMN file belongs to: one
// diagram for each plane that draws a collaboration, process or
// sub-process, then one for each expanded sub-process.
#pragma once

#include "bpmn/bpmn_model.h"

namespace kovdgm::host {

// Fills `model.diagrams`, numbered from 1 in plane order and then for
// expanded sub-processes in document order, the `diagram` of every element
// in a drawn container and `expanded` of sub-processes. A file with no
// plane that draws anything gets planes to be made (null nodes) for each
// collaboration and each process no participant draws. What stays out
// (a second plane for one container, a collapsed sub-process with content,
// a process drawn nowhere) is named in a warning.
void AssignDiagrams(BpmnModel& model);

}  // namespace kovdgm::host
