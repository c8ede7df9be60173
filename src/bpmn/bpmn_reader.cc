// The BPMN reader: the steps from a file's text to the model and store,
// each in a module of its own.
#include "bpmn/bpmn_reader.h"

#include "bpmn/bpmn_attached_events.h"
#include "bpmn/bpmn_di_reader.h"
#include "bpmn/bpmn_diagrams.h"
#include "bpmn/bpmn_elements.h"
#include "bpmn/bpmn_group_members.h"
#include "bpmn/bpmn_own_pools.h"
#include "bpmn/bpmn_placement.h"
#include "bpmn/bpmn_presentation.h"
#include "bpmn/bpmn_references.h"
#include "bpmn/bpmn_symbols.h"
#include "bpmn/bpmn_xml_input.h"

namespace kovdgm::host {

namespace {

// With `build` false, the steps that only make the store and warnings are
// left out: none of them refuses a text. The model reads `text` where it
// stands; the caller keeps it for as long as the model.
std::unique_ptr<BpmnModel> ReadModel(std::unique_ptr<BpmnModel> model, const std::string& text,
                                     const std::string& source_name, bool build) {
  model->source_name = source_name;
  model->text = text;
  if (build) model->MakeLines();
  model->keep_warnings = build;
  pugi::xml_node root = ParseBpmnXml(*model);
  ReadElements(*model, root);
  ReadDiagramInterchange(*model, root);
  ResolveReferences(*model);
  AssignDiagrams(*model);
  MapSymbols(*model);
  ReadGeometry(*model);
  PlaceMissingShapes(*model);
  AddOwnPools(*model);
  FindFramedSymbols(*model);
  FrameGroupsByCategory(*model);
  SeparateFittedGroups(*model);
  PresentModelGeometry(*model);
  if (!build) return model;
  WarnUnusedDi(*model);
  BuildStore(*model);
  AttachBoundaryEvents(*model);
  return model;
}

}  // namespace

std::unique_ptr<BpmnModel> ReadBpmnModel(std::string text, const std::string& source_name) {
  auto model = std::make_unique<BpmnModel>();
  model->own_text = std::move(text);
  const std::string& kept = model->own_text;
  return ReadModel(std::move(model), kept, source_name, true);
}

void CheckBpmnText(const std::string& text, const std::string& source_name) {
  ReadModel(std::make_unique<BpmnModel>(), text, source_name, false);
}

}  // namespace kovdgm::host
