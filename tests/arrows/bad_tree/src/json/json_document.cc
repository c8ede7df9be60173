#include "picture/svg_renderer.h"
#include "store/diagram_store.h"
