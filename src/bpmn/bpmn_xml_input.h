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
// BPMN 2.0 <definitions>. Well-formed includes what the parser itself lets
// pass: text or a second element outside the root, undefined entities,
// character references to no character, '<' in a value, control characters,
// nesting deeper than 1000, and namespaces used other than XML allows
// (prefixes that are no names or are not declared, names with two colons,
// an attribute given twice); those name the element where they can.
pugi::xml_node ParseBpmnXml(BpmnModel& model);

// `value` as UTF-8: converted from ISO-8859-1 when the file is in it.
std::string NameForStore(const BpmnModel& model, const std::string& value);

}  // namespace kovdgm::host
