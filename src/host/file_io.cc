#include "host/file_io.h"
