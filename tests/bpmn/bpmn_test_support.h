// Small helpers for the BPMN document tests: a definitions element around a
// body, and lookups of store symbols by their text id.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "bpmn/bpmn_document.h"

namespace kovdgm::host::bpmn_testing {

inline std::string Definitions(const std::string& body) {
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<bpmn:definitions xmlns:bpmn="http://www.omg.org/spec/BPMN/20100524/MODEL" xmlns:bpmndi="http://www.omg.org/spec/BPMN/20100524/DI" xmlns:dc="http://www.omg.org/spec/DD/20100524/DC" xmlns:di="http://www.omg.org/spec/DD/20100524/DI" id="Definitions_1">
)" + body + "\n</bpmn:definitions>\n";
}

inline std::string Shape(const std::string& element, int x, int y, int width, int height,
                         const std::string& extra = "") {
  return "<bpmndi:BPMNShape id=\"" + element + "_di\" bpmnElement=\"" + element + "\"" + extra +
         "><dc:Bounds x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) +
         "\" width=\"" + std::to_string(width) + "\" height=\"" + std::to_string(height) +
         "\" /></bpmndi:BPMNShape>\n";
}

inline std::string Plane(const std::string& root, const std::string& shapes) {
  return "<bpmndi:BPMNDiagram id=\"D1\"><bpmndi:BPMNPlane id=\"P1\" bpmnElement=\"" + root +
         "\">\n" + shapes + "</bpmndi:BPMNPlane></bpmndi:BPMNDiagram>";
}

// The symbol of element `id`; fails the test when there is none.
inline const Symbol& SymbolOf(const BpmnDocument& document, const DiagramStore& store,
                              const std::string& id) {
  int32_t symbol_id = document.SymbolId(id);
  for (const Diagram& diagram : store.diagrams()) {
    if (const Symbol* symbol = diagram.FindSymbol(symbol_id)) return *symbol;
  }
  ADD_FAILURE() << "no symbol for " << id;
  static const Symbol kNone;
  return kNone;
}

inline Symbol& MutableSymbolOf(const BpmnDocument& document, DiagramStore& store,
                               const std::string& id) {
  return const_cast<Symbol&>(SymbolOf(document, store, id));
}

// The diagram number holding element `id`, 0 for none.
inline int32_t DiagramOf(const BpmnDocument& document, const std::string& id) {
  int32_t symbol_id = document.SymbolId(id);
  for (const Diagram& diagram : document.store().diagrams()) {
    if (diagram.FindSymbol(symbol_id) != nullptr) return diagram.number;
  }
  return 0;
}

}  // namespace kovdgm::host::bpmn_testing
