// Making Application objects, for the factory and the start-up routine.
#pragma once

#include "kovdgm/kovdgm.h"

namespace kovdgm::capi {

// A new Application object holding one reference.
kovdgm_object* NewApplication();

}  // namespace kovdgm::capi
