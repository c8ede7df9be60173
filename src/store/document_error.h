// The host's one error value for documents: the public DocumentError, under
// the host's name. The command turns it into one line and exit status 3.
#pragma once

#include "kovdgm/document_error.h"

namespace kovdgm::host {

using DocumentError = kovdgm::DocumentError;

}  // namespace kovdgm::host
