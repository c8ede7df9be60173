// The first step of reading a BPMN file: its encoding, the XML parse and
// the root check, and the conversion of names for the store.
#pragma once

#include <string>

#include <pugixml.hpp>

#include "bpmn/bpmn_model.h"

namespace kovdgm::host {

// Parses `model.text` into `model.xml` and returns the <definitions> root.
// UTF-8 (with or without a byte order mark) and ISO-8859-1 are read (the
// latter sets `model.latin1`); a DOCTYPE is refused, so no DTD and no
// external entity is ever loaded. Throws DocumentError with the line for
// another encoding, text that is not well-formed XML, or a root that is not
// BPMN 2.0 <definitions>.
pugi::xml_node ParseBpmnXml(BpmnModel& model);

// `value` as UTF-8: converted from ISO-8859-1 when the file is in it.
std::string NameForStore(const BpmnModel& model, const std::string& value);

}  // namespace kovdgm::host
