#include "update/symbol_writes.h"
#include <pugixml.hpp>
#include "store/memory_host.h"
