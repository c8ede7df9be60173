// Label bounds of events and gateways for the BPMN writer.
#include "bpmn/bpmn_label_boxes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "bpmn/bpmn_shape_boxes.h"
#include "kovdgm/host_model.h"
#include "routes/label_text.h"
#include "routes/router.h"
#include "routes/viewer_line_breaks.h"

namespace kovdgm::host {
namespace {

constexpr double kLabelGap = 7;
constexpr double kGroupNameGap = 5;  // between a group's name and its border

// Names the viewers draw below their shape: events, gateways, data objects
// and stores (a text annotation's text is drawn inside it).
bool HasExternalLabel(const BpmnElement& element) {
  return element.type == kTypeStartSymbol || element.type == kTypeEvent ||
         element.type == kTypeGateway || element.kind == BpmnKind::kBoundaryEvent ||
         (element.kind == BpmnKind::kArtifact && element.tag != "textAnnotation");
}

Box DefaultLabelSize(const std::string& name) {
  const std::vector<std::string> lines = WrapLabel(name, kOutsideLabelWidth);
  return Box{0, 0, LabelWidth(lines),
             static_cast<double>(std::max<size_t>(lines.size(), 1)) * kLabelLineHeight};
}

// `label` widened about its centre where the viewer, which breaks the name
// into the label's width, would cut a word of it; as it was otherwise.
Box WideEnoughForWords(const Box& label, const std::string& name) {
  const std::string clean = CleanText(name);
  if (!CutsAWord(clean, ViewerLines(clean, label.width))) return label;
  const std::vector<std::string> lines = WrapLabel(clean, label.width);
  const double width = LabelWidth(lines);
  const double height = static_cast<double>(lines.size()) * kLabelLineHeight;
  return Box{label.center_x() - width / 2, label.y, width, std::max(label.height, height)};
}

// `label` cut to what lies inside `box`: a name drawn inside a shape that
// the layout made smaller stays inside it.
Box Within(const Box& label, const Box& box) {
  const double x0 = std::clamp(label.x, box.x, box.right());
  const double y0 = std::clamp(label.y, box.y, box.bottom());
  const double x1 = std::clamp(label.right(), x0, box.right());
  const double y1 = std::clamp(label.bottom(), y0, box.bottom());
  return Box{x0, y0, x1 - x0, y1 - y0};
}

std::optional<Box> OldLabel(const BpmnModel& model, const BpmnElement& element) {
  if (element.shape < 0) return std::nullopt;
  return model.di[static_cast<size_t>(element.shape)].label;
}

// The box the old label's offset was taken from: the box read, else the
// file's bounds; none for a shape drawn without bounds.
std::optional<Box> LabelBase(const BpmnModel& model, const BpmnElement& element) {
  if (element.read_box) return element.read_box;
  if (element.shape < 0) return std::nullopt;
  return model.di[static_cast<size_t>(element.shape)].bounds;
}

std::optional<Box> LabelBox(const BpmnModel& model, const LaidOutSymbols& laid_out,
                            const WrittenGeometry& geometry, size_t i) {
  const BpmnElement& element = model.elements[i];
  // A fitted group's name is placed once every other label is (NameGroups).
  if (element.kind == BpmnKind::kGroup && element.fitted_group) return std::nullopt;
  if (!HasExternalLabel(element)) {
    // A name drawn inside its shape (tasks, sub-processes, pools) whose
    // file gives it bounds of its own moves with the shape.
    if (!geometry.moved[i] || !geometry.whole[i]) return std::nullopt;
    std::optional<Box> old_label = OldLabel(model, element);
    std::optional<Box> base = LabelBase(model, element);
    if (!old_label || !base) return std::nullopt;
    const Box& box = *geometry.whole[i];
    return Within(Shifted(*old_label, box.x - base->x, box.y - base->y), box);
  }
  (void)laid_out;
  if (!geometry.moved[i]) return std::nullopt;
  // Where the router named it, which is where the pictures draw it.
  if (geometry.placed_label[i]) return geometry.placed_label[i];
  std::optional<Box> old_label = OldLabel(model, element);
  Box size = old_label ? *old_label : DefaultLabelSize(element.name);
  const Box& box = *geometry.whole[i];
  std::optional<Box> base = LabelBase(model, element);
  if (old_label && base) {
    return WideEnoughForWords(Shifted(*old_label, box.x - base->x, box.y - base->y),
                              element.name);
  }
  // A drawn shape without a label of its own is labelled by the viewer.
  if (!old_label && (element.shape >= 0 || element.name.empty())) return std::nullopt;
  return Box{box.center_x() - size.width / 2, box.bottom() + kLabelGap, size.width, size.height};
}

bool Overlap(const Box& a, const Box& b) {
  return std::min(a.right(), b.right()) - std::max(a.x, b.x) > 0 &&
         std::min(a.bottom(), b.bottom()) - std::max(a.y, b.y) > 0;
}

// What the name of a group on `plane` must keep off: the nodes drawn there
// (expanded sub-processes aside, which hold it) and every label, new or
// kept.
std::vector<Box> LabelObstacles(const BpmnModel& model, const WrittenGeometry& geometry,
                                int plane, size_t group) {
  std::vector<Box> obstacles;
  for (size_t k = 0; k < model.elements.size(); ++k) {
    const BpmnElement& other = model.elements[k];
    if (k == group || other.diagram == 0 || model.PlaneOfDiagram(other.diagram) != plane) {
      continue;
    }
    const bool node = other.kind == BpmnKind::kFlowNode || other.kind == BpmnKind::kBoundaryEvent;
    if (node && geometry.final_box[k] && !other.expanded) {
      obstacles.push_back(*geometry.final_box[k]);
    }
    if (geometry.label[k]) {
      obstacles.push_back(*geometry.label[k]);
    } else if (!geometry.moved[k] && other.shape >= 0 &&
               model.di[static_cast<size_t>(other.shape)].label) {
      obstacles.push_back(*model.di[static_cast<size_t>(other.shape)].label);
    }
  }
  return obstacles;
}

// The name of a fitted group that moved: inside its top, else above it,
// below it or inside its bottom, the first of them clear of every node and
// label; inside its top when none is.
std::optional<Box> GroupName(const BpmnModel& model, const WrittenGeometry& geometry, size_t i) {
  const BpmnElement& group = model.elements[i];
  const std::optional<Box> old_label = OldLabel(model, group);
  if (!geometry.moved[i] || !geometry.whole[i] || !old_label) return std::nullopt;
  const Box& box = *geometry.whole[i];
  const double width = std::min(old_label->width, box.width);
  const double height = old_label->height;
  const double x = box.center_x() - width / 2;
  const std::vector<Box> candidates = {
      {x, box.y + kGroupNameGap, width, height},
      {x, box.y - kGroupNameGap - height, width, height},
      {x, box.bottom() + kGroupNameGap, width, height},
      {x, box.bottom() - kGroupNameGap - height, width, height}};
  const std::vector<Box> obstacles =
      LabelObstacles(model, geometry, model.PlaneOfDiagram(group.diagram), i);
  for (const Box& candidate : candidates) {
    if (std::none_of(obstacles.begin(), obstacles.end(),
                     [&](const Box& o) { return Overlap(candidate, o); })) {
      return candidate;
    }
  }
  return candidates.front();
}

}  // namespace

void PlaceLabels(const BpmnModel& model, const LaidOutSymbols& laid_out, WrittenGeometry& geometry) {
  for (size_t i = 0; i < model.elements.size(); ++i) {
    if (!geometry.final_box[i] || model.elements[i].kind == BpmnKind::kConnection) continue;
    geometry.label[i] = LabelBox(model, laid_out, geometry, i);
  }
  for (size_t i = 0; i < model.elements.size(); ++i) {
    const BpmnElement& element = model.elements[i];
    if (element.kind == BpmnKind::kGroup && element.fitted_group && element.diagram != 0) {
      geometry.label[i] = GroupName(model, geometry, i);
    }
  }
}

}  // namespace kovdgm::host
