#include "store/diagram_store.h"
#include "bpmn/bpmn_model.h"
#include "routes/router.h"
