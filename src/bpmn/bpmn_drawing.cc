// Reading back the drawing of one diagram from the model's DI nodes.
#include <cstdlib>

#include "bpmn/bpmn_document.h"
#include "bpmn/bpmn_group_members.h"
#include "bpmn/bpmn_model.h"

namespace kovdgm::host {
namespace {

// A missing attribute reads as an empty string, which strtod turns into 0, so nothing is thrown
// here.
double Attribute(const pugi::xml_node& node, const char* name) {
  return std::strtod(node.attribute(name).value(), nullptr);
}

}  // namespace

BpmnDrawing BpmnDocument::Drawing(int32_t number) const {
  const BpmnModel& model = *model_;
  BpmnDrawing drawing;
  for (const BpmnElement& element : model.elements) {
    if (element.diagram != number || element.store_id == 0) continue;
    // The lane is taken before the shape test, so an element the file does not draw still gets its
    // lane.
    if (element.lane >= 0) {
      const int32_t lane = model.elements[static_cast<size_t>(element.lane)].store_id;
      if (lane != 0) drawing.lanes[element.store_id] = lane;
    }
    if (element.shape < 0) continue;
    const pugi::xml_node item = model.di[static_cast<size_t>(element.shape)].node;
    if (element.kind == BpmnKind::kConnection) {
      std::vector<RoutePoint> points;
      for (pugi::xml_node child : item.children()) {
        if (LocalName(child.name()) == "waypoint" && model.InNamespace(child, kDiNamespace)) {
          points.push_back({Attribute(child, "x"), Attribute(child, "y")});
        }
      }
      // A connection with fewer than two points gets no entry at all, rather than an empty route.
      if (points.size() >= 2) drawing.waypoints[element.store_id] = std::move(points);
    }
    // This test comes after the waypoints, so an unnamed connection keeps its route and goes
    // without a label only.
    if (element.name.empty()) continue;
    pugi::xml_node label = model.ChildElement(item, "BPMNLabel", kBpmnDiNamespace);
    pugi::xml_node bounds = label ? model.ChildElement(label, "Bounds", kDcNamespace) : pugi::xml_node();
    if (!bounds) continue;
    const double x = Attribute(bounds, "x"), y = Attribute(bounds, "y");
    const double width = Attribute(bounds, "width"), height = Attribute(bounds, "height");
    if (width > 0 && height > 0) {
      // A corner and a size become two corners: x 100, y 50, width 80, height 20 gives 100, 50,
      // 180, 70.
      drawing.labels[element.store_id] = SymbolBox{x, y, x + width, y + height};
    }
  }
  drawing.groups_not_drawn = GroupsNotDrawn(model, number);
  return drawing;
}

}  // namespace kovdgm::host
