// What the API's own files see of a Document: the file it came from and
// the store as it stands now. Not installed.
#pragma once

#include <string>

#include "document/document_file.h"
#include "kovdgm/document.h"
#include "store/diagram_store.h"

namespace kovdgm {

struct Document::Impl {
  host::DocumentFile file;
  // The geometry as it stands: as loaded, then as the runs saved it.
  host::DiagramStore current;
  std::string name;
};

class DocumentAccess {
 public:
  static host::DiagramStore& Current(Document& document) {
    return document.impl_->current;
  }
  static const host::DiagramStore& Current(const Document& document) {
    return document.impl_->current;
  }
  static const host::DocumentFile& File(const Document& document) {
    return document.impl_->file;
  }
  static const std::string& Name(const Document& document) {
    return document.impl_->name;
  }
};

// The diagram numbered `number` of `document`, or a DocumentError that
// names the numbers it has.
const host::Diagram& DiagramOf(const Document& document, int32_t number);

}  // namespace kovdgm
