// The BPMN reader: the steps from a file's text to the model and store,
// each in a module of its own.
#include "host/bpmn_reader.h"

#include "host/bpmn_di_reader.h"
#include "host/bpmn_diagrams.h"
#include "host/bpmn_elements.h"
#include "host/bpmn_own_pools.h"
#include "host/bpmn_placement.h"
#include "host/bpmn_references.h"
#include "host/bpmn_symbols.h"
#include "host/bpmn_xml_input.h"

namespace kovdgm::host {

std::unique_ptr<BpmnModel> ReadBpmnModel(const std::string& text,
                                         const std::string& source_name) {
  auto model = std::make_unique<BpmnModel>();
  model->source_name = source_name;
  model->text = text;
  model->lines = LineIndex(model->text);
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
  WarnUnusedDi(*model);
  BuildStore(*model);
  return model;
}

}  // namespace kovdgm::host
