#include "host/json_document.h"
