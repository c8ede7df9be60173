#include "host/memory_host.h"
