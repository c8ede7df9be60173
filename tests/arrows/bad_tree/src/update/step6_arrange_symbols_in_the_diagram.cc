#include "groupbox/group_box_grid.h"
#include "../store/diagram_store.h"
