#include "api/document.h"
#include "store/memory_host.h"
#include "kovdgm/kovdgm.h"
