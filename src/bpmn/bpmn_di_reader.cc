// Planes, shapes, edges and bounds of a BPMN file's diagram interchange.
#include "bpmn/bpmn_di_reader.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace kovdgm::host {
namespace {

double Number(const BpmnModel& model, const pugi::xml_node& node, const char* attribute) {
  std::string text = node.attribute(attribute).value();
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end == nullptr || *end != '\0' || !std::isfinite(value)) {
    model.Fail(node, std::string("attribute ") + attribute + " is not a number: \"" + text + "\"");
  }
  return value;
}

std::optional<Box> ReadBounds(const BpmnModel& model, const pugi::xml_node& shape) {
  pugi::xml_node bounds = ChildElement(shape, "Bounds", kDcNamespace);
  if (!bounds) return std::nullopt;
  Box box{Number(model, bounds, "x"), Number(model, bounds, "y"), Number(model, bounds, "width"),
          Number(model, bounds, "height")};
  if (box.width < 0 || box.height < 0) model.Fail(bounds, "negative width or height");
  return box;
}

void ReadItems(BpmnModel& model, const pugi::xml_node& plane, int plane_index) {
  for (pugi::xml_node item : plane.children()) {
    std::string local = LocalName(item.name());
    if ((local != "BPMNShape" && local != "BPMNEdge") || NamespaceOf(item) != kBpmnDiNamespace) {
      continue;
    }
    model.RecordId(item, true);
    DiItem di;
    di.node = item;
    di.element_id = item.attribute("bpmnElement").value();
    di.plane = plane_index;
    if (local == "BPMNShape") di.bounds = ReadBounds(model, item);
    model.di.push_back(di);
  }
}

void ReadPlane(BpmnModel& model, const pugi::xml_node& diagram) {
  model.RecordId(diagram, true);
  // A diagram holds one plane.
  pugi::xml_node plane = ChildElement(diagram, "BPMNPlane", kBpmnDiNamespace);
  if (!plane) return;
  model.RecordId(plane, true);
  BpmnPlane entry;
  entry.diagram_node = diagram;
  entry.plane_node = plane;
  entry.name = diagram.attribute("name").value();
  std::string root = plane.attribute("bpmnElement").value();
  entry.root = model.FindElement(root);
  if (entry.root < 0) {
    model.Warn(plane, "bpmnElement \"" + root + "\" names no element: its shapes are ignored");
  }
  int plane_index = static_cast<int>(model.planes.size());
  model.planes.push_back(entry);
  ReadItems(model, plane, plane_index);
}

}  // namespace

void ReadDiagramInterchange(BpmnModel& model, const pugi::xml_node& root) {
  for (pugi::xml_node child : root.children()) {
    if (LocalName(child.name()) == "BPMNDiagram" && NamespaceOf(child) == kBpmnDiNamespace) {
      ReadPlane(model, child);
    }
  }
  for (size_t i = 0; i < model.di.size(); ++i) {
    model.shape_at.emplace(std::make_pair(model.di[i].plane, model.di[i].element_id),
                           static_cast<int>(i));
  }
}

}  // namespace kovdgm::host
