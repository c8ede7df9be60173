// A step of reading a BPMN file: the members of groups that the file does
// not draw, from the category values their elements name.
#pragma once

#include <cstdint>

#include "bpmn/bpmn_model.h"

namespace kovdgm::host {

// A group without drawn bounds frames the laid-out flow nodes and
// artifacts of its diagram that name its category value (a
// categoryValueRef child); it is fitted around them after the layout, as a
// group spanning lanes is. One whose members cannot be known (no element
// names its category value) is named in a warning and left undrawn.
// Run after MapSymbols and ReadGeometry.
void FrameGroupsByCategory(BpmnModel& model);

// How many groups of diagram `number` have members that cannot be known.
int GroupsNotDrawn(const BpmnModel& model, int32_t number);

}  // namespace kovdgm::host
