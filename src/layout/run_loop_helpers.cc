#include "layout/run_loop_helpers.h"
