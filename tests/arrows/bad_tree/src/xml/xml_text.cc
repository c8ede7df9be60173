#include <string>
#include "core/numbers.h"
