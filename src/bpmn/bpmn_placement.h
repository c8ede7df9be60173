// Geometry for what a BPMN file does not draw: default sizes, and initial
// positions that keep every flow node inside the band of the lane (or pool)
// the file assigns it to, since the layout files symbols by their y alone.
// Also the symbols each group frames.
#pragma once

#include "bpmn/bpmn_model.h"

namespace kovdgm::host {

// The default size of an element drawn for the first time: task 100x80,
// event 36x36, gateway 50x50, data 36x50, annotation 100x30.
Box DefaultSize(const BpmnElement& element);

// Gives every store symbol without `read_box` a box. Pools and lanes that
// are not drawn are stacked below what is drawn, in document order, lanes
// inside their pool; flow nodes go into their lane's band (the first lane of
// their pool when no lane names them), else their pool's, else below the
// drawing. An expanded sub-process that is not drawn is sized to hold its
// content, which is placed inside it. Diagrams are handled in number order,
// so a sub-process has its box before its content is placed.
// Throws DocumentError when a position leaves the host's 32-bit coordinate
// range.
void PlaceMissingShapes(BpmnModel& model);

// Fills `framed` of every group symbol: the symbols of kinds 6, 12, 777,
// 778 and 900 of its diagram whose box lies inside the group's box.
void FindFramedSymbols(BpmnModel& model);

}  // namespace kovdgm::host
