#include "groupbox/group_box_geometry.h"
#include "core/numbers.h"
#include "update/arrangement_helpers.h"
