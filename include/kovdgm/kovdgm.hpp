// The public C++ API of the layout component and its host in one include:
// documents (JSON or BPMN), layout, pictures, quality figures, and the
// component's Application with the host interfaces for programs with a
// model of their own. The C ABI is in kovdgm/kovdgm.h.
#pragma once

#include "kovdgm/application.h"
#include "kovdgm/document.h"
#include "kovdgm/document_error.h"
#include "kovdgm/errors.h"
#include "kovdgm/export.h"
#include "kovdgm/host_model.h"
#include "kovdgm/layout.h"
#include "kovdgm/picture.h"
#include "kovdgm/quality.h"
