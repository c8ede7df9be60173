// Label bounds of events and gateways for the BPMN writer.
#include "bpmn/bpmn_label_boxes.h"

#include <algorithm>
#include <cmath>

#include "bpmn/bpmn_shape_boxes.h"
#include "kovdgm/host_model.h"
#include "routes/label_text.h"
#include "routes/router.h"
#include "routes/viewer_line_breaks.h"

namespace kovdgm::host {
namespace {

constexpr double kLabelGap = 7;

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

}  // namespace

void PlaceLabels(const BpmnModel& model, const LaidOutSymbols& laid_out, WrittenGeometry& geometry) {
  for (size_t i = 0; i < model.elements.size(); ++i) {
    if (!geometry.final_box[i] || model.elements[i].kind == BpmnKind::kConnection) continue;
    geometry.label[i] = LabelBox(model, laid_out, geometry, i);
  }
}

}  // namespace kovdgm::host
