// Planes, shapes, edges and bounds of a BPMN file's diagram interchange.
#include "bpmn/bpmn_di_reader.h"

#include <string>
#include <string_view>

#include "store/document_error.h"

namespace kovdgm::host {
namespace {

double Number(const BpmnModel& model, const pugi::xml_node& node, const char* attribute,
              const char* text) {
  std::optional<double> value = DecimalNumber(text);
  if (!value) {
    model.Fail(node, std::string("attribute ") + attribute + " is not a decimal number: " +
                         QuotedInput(text));
  }
  return *value;
}

// A waypoint's x and y, found in one pass over its attributes and checked
// in that order.
void CheckPoint(const BpmnModel& model, const pugi::xml_node& point) {
  const char* x = nullptr;
  const char* y = nullptr;
  for (pugi::xml_attribute attribute = point.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    const char* name = attribute.name();
    if (name[0] == '\0' || name[1] != '\0') continue;
    if (name[0] == 'x' && x == nullptr) x = attribute.value();
    if (name[0] == 'y' && y == nullptr) y = attribute.value();
  }
  Number(model, point, "x", x == nullptr ? "" : x);
  Number(model, point, "y", y == nullptr ? "" : y);
}

// The four values are found in one pass over the attributes, then checked
// in the order x, y, width, height.
Box ReadBox(const BpmnModel& model, const pugi::xml_node& bounds) {
  static constexpr const char* kNames[] = {"x", "y", "width", "height"};
  const char* values[] = {"", "", "", ""};
  bool seen[] = {false, false, false, false};
  for (pugi::xml_attribute attribute = bounds.first_attribute(); attribute;
       attribute = attribute.next_attribute()) {
    std::string_view name = attribute.name();
    for (int k = 0; k < 4; ++k) {
      if (!seen[k] && name == kNames[k]) {
        values[k] = attribute.value();
        seen[k] = true;
        break;
      }
    }
  }
  Box box{Number(model, bounds, kNames[0], values[0]), Number(model, bounds, kNames[1], values[1]),
          Number(model, bounds, kNames[2], values[2]), Number(model, bounds, kNames[3], values[3])};
  if (box.width < 0 || box.height < 0) model.Fail(bounds, "negative width or height");
  return box;
}

// The shape's or edge's bounds, label and waypoints, all checked: what the
// writer keeps or moves must be numbers it can read back. One pass over the
// children finds the first bounds (of a shape) and the first label, and
// checks every waypoint (of an edge).
void ReadGeometryOf(const BpmnModel& model, DiItem& di, bool shape) {
  for (pugi::xml_node child = di.node.first_child(); child; child = child.next_sibling()) {
    std::string_view local = LocalName(child.name());
    if (!shape && local == "waypoint") CheckPoint(model, child);
    if (child.type() != pugi::node_element) continue;
    if (shape && !di.bounds_node && local == "Bounds" && model.InNamespace(child, kDcNamespace)) {
      di.bounds_node = child;
    } else if (!di.label_node && local == "BPMNLabel" &&
               model.InNamespace(child, kBpmnDiNamespace)) {
      di.label_node = child;
    }
  }
  if (di.bounds_node) di.bounds = ReadBox(model, di.bounds_node);
  if (!di.label_node) return;
  di.label_bounds_node = model.ChildElement(di.label_node, "Bounds", kDcNamespace);
  if (di.label_bounds_node) di.label = ReadBox(model, di.label_bounds_node);
}

void ReadItems(BpmnModel& model, const pugi::xml_node& plane, int plane_index) {
  size_t items = 0;
  for (pugi::xml_node item = plane.first_child(); item; item = item.next_sibling()) ++items;
  model.di.reserve(model.di.size() + items);
  for (pugi::xml_node item : plane.children()) {
    std::string_view local = LocalName(item.name());
    if ((local != "BPMNShape" && local != "BPMNEdge") || !model.InNamespace(item, kBpmnDiNamespace)) {
      continue;
    }
    model.RecordId(item, true);
    DiItem di;
    di.node = item;
    di.element_id = item.attribute("bpmnElement").value();
    di.plane = plane_index;
    di.edge = local == "BPMNEdge";
    ReadGeometryOf(model, di, !di.edge);
    model.di.push_back(std::move(di));
  }
}

void ReadPlane(BpmnModel& model, const pugi::xml_node& diagram) {
  model.RecordId(diagram, true);
  // A diagram holds one plane.
  pugi::xml_node plane = model.ChildElement(diagram, "BPMNPlane", kBpmnDiNamespace);
  if (!plane) return;
  model.RecordId(plane, true);
  BpmnPlane entry;
  entry.diagram_node = diagram;
  entry.plane_node = plane;
  entry.name = diagram.attribute("name").value();
  const char* root = plane.attribute("bpmnElement").value();
  entry.root = model.FindElement(root);
  if (entry.root < 0) {
    model.Warn(plane, "bpmnElement \"" + std::string(root) +
                          "\" names no element: its shapes are ignored");
  }
  int plane_index = static_cast<int>(model.planes.size());
  model.planes.push_back(entry);
  ReadItems(model, plane, plane_index);
}

}  // namespace

void ReadDiagramInterchange(BpmnModel& model, const pugi::xml_node& root) {
  for (pugi::xml_node child : root.children()) {
    if (LocalName(child.name()) == "BPMNDiagram" && model.InNamespace(child, kBpmnDiNamespace)) {
      ReadPlane(model, child);
    }
  }
  model.shape_at.Reserve(model.di.size());
  for (size_t i = 0; i < model.di.size(); ++i) {
    model.shape_at.Insert(model.di[i].plane, model.di[i].element_id, static_cast<int>(i));
  }
}

}  // namespace kovdgm::host
