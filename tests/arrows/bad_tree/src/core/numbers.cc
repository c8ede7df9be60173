#include "core/numbers.h"
#include "store/diagram_store.h"
